// The opened mark of background calculations.
#include "conditions/background_marks.h"

#include "foundation/query_runner.h"
#include "foundation/sql_text.h"

namespace qv::conditions {

void GSub_MarkBkConditionOpened(const std::string& condition_id) {
    auto recordset = foundation::FunRs_Execute(
        "Update sysBkCount SET 已開啟=1 WHERE 條件編號='" + foundation::SqlTextValue(condition_id) + "'",
        "錯誤'527_2'：更新條件狀態時發生例外");
    foundation::Sub_CloseRecordset(recordset);
}

}  // namespace qv::conditions
