// The order in which a capped side takes its candidates: by a column of the sample's daily quotes, or at
// random. Caller's thread; the ranking runs through the query runner's shared connection.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// The codes of `codes` that have a quote row on `date` with a value in `column`, ordered by that value
// ("Desc" descending, anything else ascending), as a code list; empty when none. A column the quote
// table lacks fails like a query: QueryOk False and the empty list.
std::string FunStr_RankCodesByField(const BacktestRunInputs& inputs, const std::string& codes, const std::string& date,
                                    const std::string& column, const std::string& order);

// The distinct items of `codes` in random order. Each draw comes from the run's seed when the inputs
// carry one (so a run repeats exactly), otherwise from a generator seeded from the clock.
std::string FunStr_ShuffleCodes(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& codes);

}  // namespace qv::backtest
