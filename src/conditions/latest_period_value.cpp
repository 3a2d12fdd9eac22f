// The latest period value not after a limit.
#include "conditions/latest_period_value.h"

#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::conditions {

std::string FunStr_LatestValueNotAfter(const std::string& column, const std::string& table, const std::string& limit) {
    std::string sql = "select top 1 " + column + " from " + table;
    if (!limit.empty()) sql += " where " + column + "<='" + foundation::SqlTextValue(limit) + "' ";
    sql += " order by " + column + " desc";
    auto recordset = foundation::FunRs_ExecuteKept(sql, "錯誤'13'：");
    std::string result = limit;
    if (foundation::QueryRunner().QueryOk && recordset && recordset->State() == ado::adStateOpen && !recordset->Eof())
        result = vb::Trim(vb::TextOf(recordset->Fields(0L).Value()));
    foundation::Sub_CloseRecordset(recordset);
    return result;
}

}  // namespace qv::conditions
