// The holding ratios of a recorded back-test day: each side's ratio from its fixed value or from its
// market-level conditions, capped by the side's single-stock limit. Caller's thread; the conditions are
// screened through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// `ratio` capped at holdings × cap (computed in floating point) when the cap switch is on; a switched-on
// cap with no holdings gives 0.
std::int16_t Fun_CapRatioBySingleStockLimit(bool cap_on, std::int16_t cap, std::int16_t holdings_count,
                                            std::int16_t ratio);

// Sets the holding ratio of each side 操作方式 uses on `date` (both computed before either is capped);
// a side not used keeps its ratio.
void Sub_SetHoldingRatios(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date);

}  // namespace qv::backtest
