// The checks that close held positions before a rebalancing: take-profit and stop-loss measured from the
// entry price, and holding periods counted in trading days, calendar days or months. They read the
// holding-date lists ('code'|yyyymmdd items) and rewrite them without empty items. Caller's thread,
// statements through the query runner's shared connection; a failed statement counts as one without rows.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// One side's positions of `holding_dates` that reached a threshold on `date`; `direction` +1 long, -1
// short. `cleaned` receives the list without empty items.
void Sub_CheckStopLossTakeProfit(const BacktestRunInputs& inputs, const std::string& date,
                                 const std::string& holding_dates, std::string& take_profit, std::string& stop_loss,
                                 std::string& cleaned, int direction);

// Both sides by 操作方式; nothing while both stops are off (the outputs keep their values).
void Sub_CheckStopsBothSides(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                             std::string& take_profit, std::string& stop_loss);

// One side's positions whose holding period falls due on `date`; `unit` "1" trading days, "2" calendar.
void Sub_CheckHoldingDays(const BacktestRunInputs& inputs, const std::string& date, const std::string& holding_dates,
                          std::string& due, std::string& cleaned, const std::string& unit,
                          const std::string& last_return_date);

// Both sides by 操作方式; nothing while 是否設定個股持有天數 is off.
void Sub_CheckHoldingDaysBothSides(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                                   const std::string& unit, std::string& long_due, std::string& short_due,
                                   const std::string& last_return_date);

}  // namespace qv::backtest
