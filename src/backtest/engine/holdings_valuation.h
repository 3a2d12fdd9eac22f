// Money-mode bookkeeping around a day's rebalancing: the day's cash dividends, stock dividends and
// capital reductions applied to the inventory and the cash, and the valuation of the inventory at the
// day's close into the account values of the run state. Caller's thread, statements through the query
// runner's shared connection.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// Applies the events of `date` from the ex-rights table `ex_rights_table` (code M014) and the
// capital-reduction table to the inventory: whole 張 to the positions, dividends and fractions of a 張 to
// the cash row and to the run's cash.
void Sub_ApplyExRightsDividends(BacktestRunState& state, const std::string& ex_rights_table, const std::string& date);

// Values the inventory at the close of `date` (a code without a quote that day at its latest earlier
// close) and updates total value, cash, unrealised gain and short market value. Money mode only.
void Sub_ComputeHoldingsValue(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date);

}  // namespace qv::backtest
