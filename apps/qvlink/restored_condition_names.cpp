// The names on the restored strategy-group buttons.
#include "restored_condition_names.h"

#include <string>

#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"

namespace qv::app {
namespace {

// The name of saved condition `id`, or `id` when it has no header or no name.
std::string ConditionName(const std::string& id) {
    ado::RecordsetPtr header = foundation::FunRs_Execute(
        "select 條件名稱 from sysclece where 條件編號='" + foundation::SqlTextValue(id) + "'", "錯誤'backtest'：");
    std::string name;
    if (foundation::QueryRunner().QueryOk && header && !header->Eof()) {
        name = vb::Trim(catalogue::TextValue(header->Fields("條件名稱").Value()));
    }
    foundation::Sub_CloseRecordset(header);
    return name.empty() ? id : name;
}

void ShowName(ui::CommandButton& button, const std::string& condition_id) {
    if (button.ToolTipText.empty() && !condition_id.empty()) button.ToolTipText = ConditionName(condition_id);
}

}  // namespace

void ShowRestoredConditionNames(wizard::Frm歷史報酬分析精靈& wizard) {
    wizard::StrategyGroupPages& pages = wizard.Groups();
    for (wizard::StrategyGroupSide* side : {&pages.Long, &pages.Short}) {
        for (std::size_t row = 0; row < side->Check啟用.size(); ++row) {
            const wizard::StrategyGroup group = side->Groups.Row(row);
            ShowName(side->Cmd事件設定[row], group.EventConditionId);
            ShowName(side->Cmd買進條件設定[row], group.BuyConditionId);
            ShowName(side->Cmd賣出條件設定[row], group.SellConditionId);
        }
    }
}

}  // namespace qv::app
