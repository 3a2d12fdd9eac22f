// The prompter and the wizard state of the save tests.
#include "backtest/records/decision_records_database.h"

#include "backtest/records/decision_save.h"

namespace qv::backtest::testing {

// Sets up what a save test needs: a scripted prompter that stands in for the dialogs while the
// fixture lives, and wizard states to save. NewDecision fills a state in memory, and
// StoredDecision saves such a state and then marks it as opened from the stored decision. The
// prompter is global, so the destructor must take it out again.
DecisionRecordsDatabase::DecisionRecordsDatabase() : prompter_(std::make_shared<ui::ScriptedPrompter>()) {
    ui::SetPrompter(prompter_);
}

DecisionRecordsDatabase::~DecisionRecordsDatabase() {
    ui::SetPrompter(nullptr);
}

DecisionSaveState DecisionRecordsDatabase::NewDecision() {
    DecisionSaveState state;
    state.mode_letter = "B";
    state.sample_table_code = "B001";
    state.sample_table_name = "上市股票";
    state.saved_day_table = "sysa048";
    state.turnover_cost_text = "0.3";
    state.brokerage_fee_text = "0.1425";
    BacktestSettingsRecord& r = state.settings;
    r.操作方式 = "作多";
    r.期間起 = "20240603";
    r.期間迄 = "20240621";
    r.買賣條件計算週期方式 = "交易日";
    r.買賣條件計算週期 = "日";
    r.作多選股原則 = "隨機";
    r.買進條件編號 = "S00103";
    r.買進條件哪一面 = "3";
    r.賣出條件編號 = "S00104";
    r.賣出條件哪一面 = "4";
    r.報告內容 = "報告";
    return state;
}

DecisionSaveState DecisionRecordsDatabase::StoredDecision(const std::string& name, const std::string& scope,
                                                          const std::string& owner, bool bold, int colour) {
    DecisionSaveState state = NewDecision();
    EXPECT_TRUE(Fun_SaveDecisionUnderCode(state, name, scope, owner, {}, bold, colour, true));
    state.opened_from_saved = true;
    // The save has just put the new number into saved_condition_number; taking it as decision_id
    // makes a later save treat the decision as an existing one.
    state.decision_id = state.saved_condition_number;
    state.decision_name = name;
    state.opened_scope = scope;
    state.opened_bold = bold;
    state.opened_colour = colour;
    return state;
}

}  // namespace qv::backtest::testing
