#include "backtest/report/hedge_analysis_launch.h"

#include "backtest/engine/decision_record.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/system/thread_state.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"

namespace qv::backtest {

HedgeLaunchState& HedgeLaunch() {
    return ThreadState<HedgeLaunchState>();
}

bool Sub_LaunchHedgeAnalysis(const HedgeLaunchInputs& inputs) {
    conditions::GSub_SetSampleSource("Q", "");
    HedgeLaunchState& launch = HedgeLaunch();
    launch.HedgeLaunchMode = 2;
    std::string count_source;
    const bool ran = !inputs.ScratchDayTable.empty() && inputs.ScratchDayTable != inputs.SavedDayTable;
    if (ran && inputs.RecomputeAnswer == 6) {
        launch = {"2", "", inputs.ScratchDayTable, 2};
        count_source = inputs.ScratchDayTable;
    } else if (ran) {
        launch = {"3", "", UnionRecordSource(inputs.SavedDayTable, inputs.DecisionId, inputs.ScratchDayTable), 2};
        count_source = launch.HedgeRecordSource;
    } else {
        launch = {"1", inputs.DecisionId, "", 2};
        count_source = "(select * from " + catalogue::FunStr_TableDefViewName("A048") + " where 代號 = '" +
                       foundation::SqlTextValue(inputs.DecisionId) + "') [資料來源]";
    }
    auto counted = foundation::FunRs_Execute("select count(*) as [資料筆數] from " + count_source, "錯誤'587'：");
    const bool any = foundation::QueryRunner().QueryOk && counted && !counted->Eof() &&
                     vb::Val(vb::TextOf(counted->Fields("資料筆數").Value())) != 0;
    if (!any) ui::MsgBox("分析報表內並未有資料存在,請重新計算！", ui::kExclamation, "");
    foundation::Sub_CloseRecordset(counted);
    return any;
}

}  // namespace qv::backtest
