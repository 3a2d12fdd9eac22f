// The analysis wizard's saves: the decision alone (the period page's save button and the queueing of a
// background computation) and the decision with the results of the last run (Next on the report page).
// The save procedures of the back-test work on a plain save state; these functions fill it from the
// wizard's controls, variables and last run, and take back what the save changed, so that a later save
// or export works on the saved decision. User-interface thread only.
#pragma once

#include "backtest/records/decision_save_state.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// The save state of the wizard as it stands: the opened decision, the user's choices and texts, the
// settings row with the report text, and the tables, answers and summary of the last run.
backtest::DecisionSaveState FunRec_ReadDecisionSaveState(Frm歷史報酬分析精靈& wizard);

// Takes back what a save changed: the saved number, the decision id, the run's day table (the saved
// table once the results are stored), the details-stored flag, the report text and its summary.
void Sub_KeepSaveOutcome(Frm歷史報酬分析精靈& wizard, const backtest::DecisionSaveState& state);

// Reads the period, saves the decision (the wizard disabled meanwhile) and, when it was stored, deletes
// the opened decision's day records that its changed settings made stale. True when it was stored;
// `CurrentConditionId` then holds its number.
bool Fun_SaveWizardDecision(Frm歷史報酬分析精靈& wizard);

// The period page's save button: the decision alone, then "儲存成功！" when it was stored.
void Sub_SaveWizardSettings(Frm歷史報酬分析精靈& wizard);

// Next on the report page: the decision, its summary row, and the day records and trade details of the
// last run. Once they are stored, Next is disabled: the results are saved.
void Sub_SaveWizardResults(Frm歷史報酬分析精靈& wizard);

}  // namespace qv::wizard
