// Resuming a back-test after the day records saved for its decision (the table of code A048): the run
// continues on the trading date after the last saved day with the holdings, money, indexes, running
// maximum and recorded-index window that day left. Caller's thread, through the query runner.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// Whether the wizard asks to continue the saved records: opened from its saved copy, no setting edited
// since, and the user did not choose to recompute.
bool ResumeRequested(const BacktestRunInputs& inputs);

// Restores `state` from the saved day records of inputs.DecisionId and moves the check and adjust dates
// past the last saved day. Returns false, leaving the state as it was, when the decision has no saved
// row; then the run starts fresh. `saved_rows` receives the number of saved rows so the caller can
// shorten its progress bar.
bool Sub_ResumeFromSavedRecords(BacktestRunState& state, const BacktestRunInputs& inputs, int& saved_rows);

}  // namespace qv::backtest
