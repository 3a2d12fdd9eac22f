// Saving a decision as a saved condition: its settings row, main row and header row, overwritten in
// place for the owner's decisions (this computer's, or the one the wizard runs for), saved under a new
// number for new, system and foreign ones, accepted for a pending import, and repeated for the copies of a
// new decision. Questions go through the thread's prompter; statements through the query runner's shared
// connection. Caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "backtest/records/decision_save_state.h"

namespace qv::backtest {

// The save flow. True when the decision was stored under a condition number (the last save of the flow
// decides); false when the user cancelled, the import was accepted instead, or the rows could not be
// written.
bool Fun_SaveDecision(DecisionSaveState& state);

// Stores the settings row, then the main row and the header row, under `condition_id` (a new number
// when empty) for `scope` ("\使用者" when empty) and `user` (this computer when empty); the saved number
// takes the number. The style is stored when `apply_style` is set. False, after "儲存失敗，您未選取內容！",
// when the settings row cannot be written.
bool Fun_SaveDecisionUnderCode(DecisionSaveState& state, const std::string& name, std::string scope, std::string user,
                               std::string condition_id, bool bold, std::int32_t colour, bool apply_style);

// Deletes the saved day records of the opened decision when `force` is set, or when its settings were
// changed and it was saved again under its own number; a decision saved under a new number keeps the
// opened decision's records.
void Sub_DeleteDecisionRecords(const DecisionSaveState& state, bool force);

// Saves the decision, then stores the run's day records under the saved number and reports "儲存成功！".
void Sub_SaveDecisionRecordsAs(DecisionSaveState& state);

}  // namespace qv::backtest
