/*
 * Looks up one decision's queue row, copies its columns into a BackgroundStatus as text with Null
 * read as empty, and reports a computed decision as opened once the recordset is closed.
 */
#include "backtest/records/background_status.h"

#include "catalogue/well_known_views.h"
#include "conditions/background_marks.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "foundation/ui_helpers.h"
#include "platform/vb/conversions.h"

namespace qv::backtest {

BackgroundStatus Fun_QueryBackgroundStatus(const std::string& decision_id) {
    BackgroundStatus status;
    auto rows = foundation::FunRs_Execute(
        "SELECT A.[條件編號] ,B.條件名稱 ,[狀態] ,[排入時間],C.哪一面 FROM sysBkCount as A Inner join sysclece as B "
        "on A.條件編號 =B.條件編號 Inner join " +
            catalogue::Views().View_A036 + " as C on A.條件編號=C.條件編號 WHERE A.條件編號='" +
            foundation::SqlTextValue(decision_id) + "'",
        "錯誤'527_2'：查詢條件狀態時發生例外");
    // Only a null recordset counts as failure here; a query that finds no row goes on and returns
    // the empty status.
    if (!rows) {
        foundation::GSub_ShowErrorAndEnd("程式發生錯誤，即將關閉");
        return status;
    }
    if (!rows->Eof()) {
        auto text = [&](const char* field) {
            const vb::Variant& value = rows->Fields(field).Value();
            return vb::IsNull(value) ? std::string() : vb::TextOf(value);
        };
        // Filled by position, so the order must follow the members of BackgroundStatus, not the
        // SELECT.
        status = {text("條件編號"), text("狀態"), text("排入時間"), text("哪一面"), text("條件名稱")};
    }
    foundation::Sub_CloseRecordset(rows);
    if (status.狀態 == "1") conditions::GSub_MarkBkConditionOpened(decision_id);
    return status;
}

}  // namespace qv::backtest
