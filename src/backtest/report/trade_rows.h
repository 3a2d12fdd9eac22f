// One trade of a back-test as the per-stock scratch table holds it, and the arithmetic both trade
// derivations share: the stock's name, its prices on or before a date, its highest and lowest close
// while held, the return and the return relative to the market, the holding days and the INSERT of the
// row. Caller's thread, on the query runner's shared connection; the export state must be set for the
// decision's sample.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qv::backtest {

// Suffix of the per-user scratch table of the trades.
inline constexpr const char* kTradeDetailSuffix = "暫存決策報酬分析表_個股操作明細";

// One trade: prices, high and low are number texts or "Null"; the marker is "1" for a re-derived saved
// trade and "Null" for a new one.
struct TradeRow {
    std::string code, name, side;  // side "作多" or "作空"
    std::string entry_date, exit_date;
    std::int16_t holding_days = 0;
    std::string entry_price = "Null", exit_price = "Null";
    float return_percent = 0;
    std::optional<float> relative_return;  // none when the market's change has no value
    std::string high = "Null", low = "Null";
    std::string marker = "Null";
};

// Drops and creates the trade scratch table; its bracketed name, or the empty text when that failed.
std::string Sub_CreateStockDetailTemp();

// The close of `code` on or before `date` (the open under price rule "2") as a number text; empty when
// there is none or the query failed.
std::string FunStr_CloseOnOrBefore(const std::string& code, const std::string& date, const std::string& price_rule);

// The highest and the lowest close of `code` from `first` to `last`; both empty when there is none.
std::array<std::string, 2> FunAry_PeriodHighLowClose(const std::string& code, const std::string& first,
                                                     const std::string& last);

// Fills the name, high and low, return, relative return and holding days of a trade whose code, side,
// dates, prices and marker are set. `market_change` is the market's change in percent over the trade's
// dates; none leaves the relative return without a value.
void CompleteTrade(TradeRow& trade, const std::string& sample_code, std::optional<float> market_change);

// Inserts the trade into `table`; false when the statement failed.
bool InsertTrade(const std::string& table, const TradeRow& trade);

}  // namespace qv::backtest
