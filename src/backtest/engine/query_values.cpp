// Single values of the engine's statements (see query_values.h).
#include "backtest/engine/query_values.h"

#include "foundation/query_runner.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {

// Null and empty count as 0, so a missing price or sum looks like zero to callers.
double NumberOf(const vb::Variant& value) {
    if (vb::IsNull(value) || vb::IsEmpty(value)) return 0;
    if (value.IsString()) return vb::Val(vb::Trim(value.Str()));
    return vb::CDbl(value);
}

std::vector<double> FirstRowNumbers(std::string_view sql, std::string_view tag, long count) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, tag);
    // The vector is filled with zeros first, so callers get `count` elements even without a row.
    // If the row has fewer columns than asked for, none are read and all stay 0.
    std::vector<double> numbers(static_cast<std::size_t>(count), 0.0);
    if (rows && rows->State() == ado::adStateOpen && !rows->Eof() && rows->Fields().Count() >= count) {
        for (long i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = NumberOf(rows->Fields(i).Value());
    }
    foundation::Sub_CloseRecordset(rows);
    return numbers;
}

double FirstNumber(std::string_view sql, std::string_view tag) {
    // A result of 0 can mean a real zero or no row at all.
    return FirstRowNumbers(sql, tag, 1).front();
}

bool TableHasColumn(const std::string& table, const std::string& column) {
    if (column.empty()) return false;
    ado::RecordsetPtr rows = foundation::FunRs_Execute("select top 1 * from " + table, "錯誤''：");
    // The columns are known without a row, so an empty table can still be checked.
    const bool found = rows && rows->State() == ado::adStateOpen && rows->FieldIndex(column) >= 0;
    foundation::Sub_CloseRecordset(rows);
    return found;
}

void FailQuery(const std::string& description) {
    // This sets the same flag that is tested after a statement, so a refused setting reads as a
    // failed query.
    foundation::QueryRunner().QueryOk = false;
    foundation::QueryRunner().LastQueryError = description;
}

}  // namespace qv::backtest
