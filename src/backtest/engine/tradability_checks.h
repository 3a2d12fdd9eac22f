// The checks on what can be traded on a day: holdings without a quote row (delisted), signal codes
// without a tradable quote (one price all day, or no quote), and codes whose short selling is suspended
// in the margin table. Caller's thread, statements through the query runner's shared connection; a
// failed statement counts as one without rows.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"

namespace qv::backtest {

// The codes of `codes` without a row in the sample's quote table on `date`, in list order.
void Sub_ListCodesWithoutQuote(const BacktestRunInputs& inputs, const std::string& date, const std::string& codes,
                               std::string& result);

// The held codes without a quote row on `date`, by 操作方式; nothing while 目前已下市列入回測 is off.
void Sub_CheckDelisted(const BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                       std::string& delisted);

// `codes` reduced to the codes with a quote row on `date` (kind "無交易價") that also moved during the
// day (kind "一價到底"), in the order the rows come back.
void Sub_FilterUntradable(const BacktestRunInputs& inputs, const std::string& date, std::string& codes,
                          const std::string& kind);

// Filters the buy and short signals, the working copies of the holdings and both stop lists to the codes
// tradable on the trading date (the next trading date under the open-price rule). The sell and cover
// signals are left as they are: a signal for a code that cannot be traded finds no tradable holding.
void Sub_ExcludeUntradableCodes(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                                const std::string& next_date, std::string& buy, std::string& short_list,
                                std::string& take_profit, std::string& stop_loss);

// With `kind` "停券" the codes of `codes` whose short selling was suspended on the latest margin date
// before `date`; with any other kind the codes that may be shorted. Empty for an empty `codes`.
void Sub_ListLendingSuspended(const std::string& kind, const std::string& date, const std::string& codes,
                              std::string& result);

}  // namespace qv::backtest
