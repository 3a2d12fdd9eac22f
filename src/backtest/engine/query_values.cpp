// Single values of the engine's statements (see query_values.h).
#include "backtest/engine/query_values.h"

#include "foundation/query_runner.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {

double NumberOf(const vb::Variant& value) {
    if (vb::IsNull(value) || vb::IsEmpty(value)) return 0;
    if (value.IsString()) return vb::Val(vb::Trim(value.Str()));
    return vb::CDbl(value);
}

double FirstNumber(std::string_view sql, std::string_view tag) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, tag);
    double number = 0;
    if (rows && rows->State() == ado::adStateOpen && !rows->Eof() && rows->Fields().Count() > 0) {
        number = NumberOf(rows->Fields(0L).Value());
    }
    foundation::Sub_CloseRecordset(rows);
    return number;
}

bool TableHasColumn(const std::string& table, const std::string& column) {
    if (column.empty()) return false;
    ado::RecordsetPtr rows = foundation::FunRs_Execute("select top 1 * from " + table, "錯誤''：");
    const bool found = rows && rows->State() == ado::adStateOpen && rows->FieldIndex(column) >= 0;
    foundation::Sub_CloseRecordset(rows);
    return found;
}

void FailQuery(const std::string& description) {
    foundation::QueryRunner().QueryOk = false;
    foundation::QueryRunner().LastQueryError = description;
}

}  // namespace qv::backtest
