// One day's rebalancing of a back-test: nets the day's entry and exit signals, orders the candidates of a
// capped side, adds the forced exits (take-profit, stop-loss, holding period, delisted, lending
// suspended), closes positions, opens new ones (one by one under the cap in return mode, through the
// position sizing in money mode) and records the day's trades in the run state. Caller's thread.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// The day's signals and forced exits, as code lists ("''" in money mode stands for no candidate).
struct RebalanceSignals {
    std::string Buy, Sell, Cover, Short;
    std::string TakeProfit, StopLoss, Delisted;
    std::string LongHoldingDays, ShortHoldingDays;
    std::string LendingSuspended;
};

// Rebalances the holdings of `state` on `date`. `mode_letter` is "B", "V" or empty as the day loop
// passes it; `next_date` is the trading date after `date`, where trades at the open are priced.
void Sub_RebalancePortfolio(BacktestRunState& state, const BacktestRunInputs& inputs, const RebalanceSignals& signals,
                            const std::string& date, const std::string& mode_letter, const std::string& next_date);

}  // namespace qv::backtest
