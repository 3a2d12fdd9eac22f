/*
 * Runs one statement, copies its first row out before the recordset is closed, and turns database
 * values into plain rounded numbers.
 */
#include "backtest/report/report_queries.h"

#include "foundation/query_runner.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::backtest {

std::optional<std::vector<vb::Variant>> QueryFirstRow(std::string_view sql, std::string_view tag) {
    ado::RecordsetPtr recordset = foundation::FunRs_Execute(sql, tag);
    // The order of the tests matters: a null recordset has no state, and ADO raises an error when
    // Eof is asked of a closed one.
    if (!foundation::QueryRunner().QueryOk || !recordset || recordset->State() == ado::adStateClosed ||
        recordset->Eof()) {
        foundation::Sub_CloseRecordset(recordset);
        return std::nullopt;
    }
    std::vector<vb::Variant> row;
    const long count = recordset->Fields().Count();
    for (long i = 0; i < count; ++i) row.push_back(recordset->Fields(i).Value());
    foundation::Sub_CloseRecordset(recordset);
    return row;
}

double NumberOrZero(const vb::Variant& value) {
    return value.IsNull() || value.IsEmpty() ? 0.0 : vb::CDbl(value);
}

float RoundedSingle(double value, int digits) {
    // Rounding comes before the narrowing: 0.125 to two digits gives 0.12, 0.375 gives 0.38.
    return static_cast<float>(vb::Round(value, digits));
}

}  // namespace qv::backtest
