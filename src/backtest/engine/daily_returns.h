// The day's figures of a back-test on a recorded day: the benchmark's day change and index, the
// portfolio's day change from its members' quotes (or from its total value in money mode), the day's
// turnover and transaction cost, and the portfolio index. Caller's thread, statements through the query
// runner's shared connection; a failed statement counts as one without rows.
#pragma once

#include <cstdint>
#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// The benchmark's close on `date`; 0 when there is no row.
float Fun_BenchmarkValue(const BacktestRunInputs& inputs, const std::string& date);

// The benchmark's day change column on `date`; 0 when there is no row.
float Fun_BenchmarkFieldValue(const BacktestRunInputs& inputs, const std::string& date);

// The average day change (percent) of `codes` on `date`: members held through by their change column,
// `bought` (bought at the day's open) by close ÷ open − 1, `sold` (sold at the open) by open ÷ previous
// close − 1; "''" stands for none. Weighted by 總市值(億) of `last_return_date` when the portfolio
// return rule is "2". 0 when nothing comes back.
float Fun_PortfolioAverageReturn(const BacktestRunInputs& inputs, const std::string& codes, const std::string& date,
                                 const std::string& last_return_date, const std::string& bought,
                                 const std::string& sold);

// Writes the member SELECT of the run's last average that was read straight from the quotes into the
// average's scratch table, as Fun_PortfolioAverageReturn writes it; QueryOk and LastQueryError stay as
// they were. Nothing when the last average wrote it itself.
void Sub_SaveUnsavedReturnMembers(BacktestRunState& state);

// Updates the benchmark, the portfolio day change, turnover, cost and portfolio index of `state` for
// `date`. `day_index` 0 starts a fresh run's indexes; the previous counts are the holdings counts of the
// last recorded day; `mode_letter` is "B" or "V". An equal-weight average of members held through alone
// reads their SELECT straight from the quotes and leaves it in `state` for Sub_SaveUnsavedReturnMembers.
void Sub_UpdateDailyReturns(BacktestRunState& state, const BacktestRunInputs& inputs, std::int16_t day_index,
                            const std::string& date, const std::string& check_date, std::int16_t previous_long_count,
                            std::int16_t previous_short_count, const std::string& last_return_date, bool daily_checks,
                            const std::string& mode_letter);

}  // namespace qv::backtest
