// The latest period value not after a limit.
#include "conditions/latest_period_value.h"

#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ado/provider.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::conditions {

std::string FunStr_LatestValueNotAfter(const std::string& column, const std::string& table, const std::string& limit) {
    std::string sql = "select top 1 " + column + " from " + table;
    if (!limit.empty()) sql += " where " + column + "<='" + foundation::SqlTextValue(limit) + "' ";
    sql += " order by " + column + " desc";
    // Only the first value is read: the rows as the engine keeps them serve, without a recordset.
    const std::shared_ptr<const ado::ResultSet> read = foundation::FunRows_ReadKept(sql, "錯誤'13'：");
    if (!foundation::QueryRunner().QueryOk || !read || !read->has_rows || read->rows.empty()) return limit;
    return vb::Trim(vb::TextOf(read->rows.front().front()));
}

}  // namespace qv::conditions
