// The return and risk statistics of a decision over its day records: aggregates the database computes
// over the records, the arithmetic done here (annualisation, Beta, Alpha, Sharpe, tracking error,
// information ratio), and the month and loss-span figures read back from the monthly analysis's
// scratch tables. Values are Single unless noted; a statistic whose query gives no row or whose guard
// fails stays 0 (texts empty). Caller's thread, on the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::backtest {

struct ReturnStatistics {
    std::int32_t trading_days = 0;
    std::string first_date, last_date;  // yyyymmdd
    std::int32_t calendar_days = 0;     // first to last date, both counted
    float average_portfolio_change = 0, average_market_change = 0, market_variance = 0;
    float average_portfolio_cumulative = 0;
    std::int32_t active_days = 0;  // days with a buy, cover, sale or short sale
    float average_long_count = 0, average_short_count = 0;
    float maximum_drawdown = 0, worst_20_day = 0, worst_200_day = 0;
    float average_20_day = 0, average_200_day = 0;
    float average_long_ratio = 0, average_short_ratio = 0;
    float total_turnover = 0, total_cost = 0, annual_turnover = 0, annual_cost = 0;
    float market_cumulative = 0, portfolio_cumulative = 0;
    // Extremes of the cumulative return and of its excess over the market, "v% (yyyy/mm/dd)".
    std::string highest_return_text, lowest_return_text, best_relative_text, worst_relative_text;
    float market_volatility = 0, portfolio_volatility = 0;
    float portfolio_annualised = 0, market_annualised = 0;
    float beta = 0;
    float risk_free_cumulative = 0, risk_free_annualised = 0, last_rate = 0;
    float alpha = 0, sharpe = 0, tracking_error = 0, information_ratio = 0;
    float excess_return = 0;
    float monthly_average = 0, monthly_deviation = 0;
    std::int16_t months = 0, months_beating_market = 0;
    float top5_loss = 0, top5_loss_days = 0;
    float largest_loss = 0;
    std::int16_t largest_loss_days = 0;
    float longest_loss = 0;
    std::int16_t longest_loss_days = 0;
    float managed_account_index = 0, robust_risk_return_index = 0, robust_sharpe = 0;
    std::string elapsed_seconds;
    std::string price_rule_text;  // "隔日開盤價" or "當日收盤價"
};

// ((1 + cumulative / 100) ^ (365 / calendar days) − 1) × 100: a cumulative return in percent compounded
// to a year of calendar days.
double AnnualisedReturn(double cumulative_percent, std::int32_t calendar_days);

// Fills the statistics of the day records of `source` (a table expression that can follow FROM): the
// counts and aggregates, returns, extremes, volatilities, annualised returns, Beta, the risk-free rate,
// Alpha, Sharpe, tracking error, information ratio and excess return.
void ReadDayRecordStatistics(const std::string& source, ReturnStatistics& statistics);

// Fills the month and loss-span figures from the monthly analysis's scratch tables, and the three
// robust indices from `regression_return` (the annualised trend return, summary element 29).
void ReadMonthAndSpanStatistics(double regression_return, ReturnStatistics& statistics);

}  // namespace qv::backtest
