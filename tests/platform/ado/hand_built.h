// Recordsets built by hand from columns and rows, for the tests that need no database.
#pragma once

#include <memory>
#include <vector>

#include "platform/ado/recordset_rows.h"
#include "support/error_number.h"

namespace qv::ado::testing {

inline ColumnInfo Column(std::string name, int type, long size = 0) {
    ColumnInfo column;
    column.name = std::move(name);
    column.type = type;
    column.defined_size = size;
    return column;
}

inline RecordsetPtr HandBuilt(std::vector<ColumnInfo> columns, std::vector<std::vector<vb::Variant>> rows,
                              int lock_type = adLockBatchOptimistic, std::vector<ResultSet> rest = {}) {
    ResultSet result;
    result.has_rows = true;
    result.columns = std::move(columns);
    result.rows = std::move(rows);
    auto recordset = std::make_shared<Recordset>();
    RecordsetAccess::Attach(*recordset, std::move(result), std::move(rest), nullptr, "", adOpenKeyset, lock_type);
    return recordset;
}

using qv::testing::ErrorNumberOf;

}  // namespace qv::ado::testing
