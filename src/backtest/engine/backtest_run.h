// The back-test run: replays a decision day by day over its period. On each trading day it screens the
// strategy groups on check days, runs the position checks, rebalances, values the holdings and, on
// recorded days, computes the returns and appends the day record to the run's scratch table, showing
// each recorded day in the progress window. A run can continue the day records saved for its decision.
// Caller's thread; yields to the message loop between steps, where the progress window's cancel button
// can be clicked.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// Runs the back-test of `inputs` into `state` (replaced at the start of every run that finds a first
// trading date). Returns "EOF" when the sample has no trading date on or after 期間起; the date being
// processed when the run was cancelled, or when a query or a screening failed (then QueryOk is false:
// that day neither rebalances nor records); otherwise the last date whose returns were computed. The
// scratch table and `state` stay filled for the report and the save.
std::string FunStr_RunBacktest(BacktestRunState& state, const BacktestRunInputs& inputs);

// What the day loop does before each rebalancing: the end of the last day (holdings, holding dates, the
// carried-over and trade lists, cash, total and short market value) becomes the previous day.
void CopyPreviousDay(BacktestRunState& state);

}  // namespace qv::backtest
