// The values of one report row and their store: the row of a period and an index code is opened with a
// keyset cursor and optimistic locking, added with its key when missing, given every value in order and
// updated. Caller's thread; runs on the query runner's shared connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvlink/variant.h"

namespace qv::indexes {

struct ReportValue {
    std::string_view column;
    vb::Variant value;
};
using ReportValues = std::vector<ReportValue>;

struct ReportRowKey {
    std::string table;          // the report table
    std::string period_column;  // 年月, 年季 or 日期
    std::string period;
    std::string code;  // the index code, written to 代號
};

// Opens the row through `select_sql` (tag `tag`), adds it with the key when the select finds none, sets
// the values and updates it. False when the open failed: nothing is stored then.
bool FunBool_StoreReportRow(const std::string& select_sql, std::string_view tag, const ReportRowKey& key,
                            const ReportValues& values);

}  // namespace qv::indexes
