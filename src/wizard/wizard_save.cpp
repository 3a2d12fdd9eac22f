// The wizard's saves of its decision and of its last run's results.
#include "wizard/wizard_save.h"

#include "backtest/records/decision_save.h"
#include "backtest/records/results_save.h"
#include "platform/ui/prompter.h"
#include "wizard/analysis_wizard.h"
#include "wizard/backtest_inputs.h"
#include "wizard/wizard_client_options.h"
#include "wizard/wizard_computation.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {

backtest::DecisionSaveState FunRec_ReadDecisionSaveState(Frm歷史報酬分析精靈& wizard) {
    const WizardFormVariables& variables = wizard.Variables();
    SampleOptionsPage& options = wizard.Options();
    const WizardRunResult& run = LastWizardRun();
    backtest::DecisionSaveState state;
    state.opened_from_saved = variables.OpenedSaved == -1;
    state.decision_id = variables.OpenedConditionId;
    state.decision_name = variables.OpenedName;
    state.opened_scope = variables.OpenedScope;
    state.import_pending = variables.OpenedTemporary == -1;
    state.opened_bold = variables.OpenedBold != 0;
    state.opened_colour = variables.OpenedColor;
    state.owner_computer_name = wizard.UserScopeComputerName();
    state.mode_letter = variables.ModeLetter;
    state.sample_table_code = variables.SampleTable;
    state.sample_table_name = options.Combo選擇代號表名稱.Text();
    state.caption = wizard.Caption;
    state.saved_condition_number = variables.CurrentConditionId;
    state.saved_day_table = variables.DayRecordTable;
    state.scratch_day_table = variables.NewDayRecordTable;
    // Before any run the decision counts as computed from the start.
    state.recompute_answer = variables.RecomputeAnswer == 0 ? 6 : variables.RecomputeAnswer;
    state.settings_changed = wizard.Public().SettingsChanged != 0;
    state.make_copies = wizard.Check建立複本().Value() != 0;
    state.turnover_cost_text = options.Txt計算週轉一次交易成本.Text();
    state.brokerage_fee_text = options.Txt交易手續費.Text();
    state.exclude_one_price = static_cast<std::int16_t>(options.Check是否排除一價到底的股票.Value());
    state.save_decision_records = ClientOptionsOfWizard().SaveDecisionRecords == 1;
    state.details_stored = run.DetailsStored;
    state.settings = FunRec_ReadBacktestSettings(wizard, variables.OpenedConditionId);
    state.summary = run.Summary;
    return state;
}

void Sub_KeepSaveOutcome(Frm歷史報酬分析精靈& wizard, const backtest::DecisionSaveState& state) {
    WizardFormVariables& variables = wizard.Variables();
    variables.CurrentConditionId = state.saved_condition_number;
    variables.OpenedConditionId = state.decision_id;
    variables.NewDayRecordTable = state.scratch_day_table;
    WizardRunResult& run = LastWizardRun();
    run.DetailsStored = state.details_stored;
    run.Summary = state.summary;
    run.ReportText = state.settings.報告內容;
    wizard.Txt歷史報酬分析報告().SetText(state.settings.報告內容);
}

bool Fun_SaveWizardDecision(Frm歷史報酬分析精靈& wizard) {
    wizard.Cycle().Sub_ReadAnalysisPeriod();
    backtest::DecisionSaveState state = FunRec_ReadDecisionSaveState(wizard);
    const bool was_enabled = wizard.Enabled;
    wizard.Enabled = false;
    const bool saved = backtest::Fun_SaveDecision(state);
    wizard.Enabled = was_enabled;
    Sub_KeepSaveOutcome(wizard, state);
    if (saved) backtest::Sub_DeleteDecisionRecords(state, false);
    return saved;
}

void Sub_SaveWizardSettings(Frm歷史報酬分析精靈& wizard) {
    wizard.Enabled = false;
    if (Fun_SaveWizardDecision(wizard)) ui::MsgBox("儲存成功！", ui::kInformation, Opening().AppTitle);
    wizard.Enabled = true;
}

void Sub_SaveWizardResults(Frm歷史報酬分析精靈& wizard) {
    backtest::DecisionSaveState state = FunRec_ReadDecisionSaveState(wizard);
    wizard.Enabled = false;
    const bool stored = backtest::Sub_儲存決策報酬及個股操作明細(state);
    Sub_KeepSaveOutcome(wizard, state);
    if (stored) wizard.Cmd下一步().Enabled = false;
    wizard.Enabled = true;
}

}  // namespace qv::wizard
