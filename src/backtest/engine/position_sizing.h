// Money-mode position sizing: merges the held positions of the inventory table with the day's entry
// candidates, gives every position its target number of 張 by the decision's weight method, settles
// the positions the rebalancing marked as sold, and rewrites the inventory (one transaction) with the
// new cash. The allocation is computed by the database in one batch. Caller's thread, through the query
// runner's shared connection.
#pragma once

#include <array>
#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// The sold positions (庫存類別 0) of the inventory valued at `price_column` of `pricing_date`: element 0
// the items 'code'|-張 each followed by a comma, element 1 their value.
std::array<std::string, 2> Fun_SoldPositionValues(const BacktestRunInputs& inputs, const std::string& pricing_date,
                                                  const std::string& price_column);

// The sizing of one day. Result elements: 0 codes bought, 1 codes reduced, 2 張 bought, 3 張 sold, 4 and
// 5 their counts, 6 codes held after, 7 張 held after, 8 adjustment buys, 9 adjustment sells, 10 cash
// after, 11 equity after the day's costs, 12 amount bought, 13 amount sold. `candidates` "''" stands
// for none. A weight method other than "1" to "4", or a score column that the score table lacks, sizes
// nothing: QueryOk turns False and every element stays empty.
std::array<std::string, 14> Fun_AdjustPositionLots(BacktestRunState& state, const BacktestRunInputs& inputs,
                                                   const std::string& candidates, const std::string& date,
                                                   const std::string& next_date);

}  // namespace qv::backtest
