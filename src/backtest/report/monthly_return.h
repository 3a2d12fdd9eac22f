// The monthly return analysis of a decision's day records: one walk in date order gives the compounded
// return of each calendar month and its excess over the market, the decline spans of the cumulative
// return (from the day before a fall until the level is regained) and the annualised least-squares
// trend of the cumulative return (summary element 29). Months and closed spans go into two scratch
// tables of the call. Caller's thread, on the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backtest/records/decision_summary_values.h"
#include "qvlink/recordset.h"

namespace qv::backtest {

// Suffixes of the two scratch tables of the analysis.
inline constexpr const char* kMonthlyReturnSuffix = "每月報酬分析";
inline constexpr const char* kLossSpanSuffix = "延伸報酬資料";

// One calendar month: portfolio return (percent) and its excess over the market (percentage points),
// both rounded to two decimals.
struct MonthReturnRow {
    std::string 年月;
    float 投資組合報酬率 = 0;
    float 相對大盤報酬率 = 0;
};

// One decline span of the portfolio's cumulative return (percent).
struct DeclineSpan {
    std::string 起跌日;  // the last day at the starting level
    float 起跌價 = 0;    // the level to regain
    std::string 止跌日;  // the day it was regained; empty while the span is open
    float 止跌價 = 0;
    float 期間最大 = 9000000000.0F;  // lowest level seen while open
    std::int32_t 交易日 = 0;         // trading days counted while open
};

// value × (percent ÷ 100 + 1), in single precision.
float FunSng_ApplyPercent(float value, float percent);

// The calendar months of a walk over day records in date order: each day's portfolio and market changes
// compound into factors from 100 that close when the month (first six characters of the date) changes.
class MonthlyCompounding {
public:
    void AddDay(const std::string& day, float portfolio_change, float market_change);
    // Closes the open month and gives every month in date order (none when no day was added).
    std::vector<MonthReturnRow> Finish();

private:
    void CloseMonth();

    std::vector<MonthReturnRow> months_;
    std::string month_;
    bool any_day_ = false;
    float portfolio_factor_ = 100.0F;
    float market_factor_ = 100.0F;
};

// Updates every open span for the day: deepens it, counts the day, and closes it when `cumulative`
// is back at its starting level.
void Sub_UpdateOpenSpans(const std::string& day, float cumulative, std::vector<DeclineSpan>& spans);

// The depth of a span in percent of the starting wealth (levels taken on a base of 100).
float SpanDepthPercent(const DeclineSpan& span);

// Rebuilds the span table and writes one row per closed span. Raises when the table cannot be written.
void Sub_CreateExtendedReturnTemp(const std::vector<DeclineSpan>& spans);

// Rebuilds the month table and writes one row per month. Raises when the table cannot be written.
void Sub_CreateMonthlyReturnTemp(const std::vector<MonthReturnRow>& months);

// Walks `day_records` (every day record of the analysed source, ordered by 日期) from its first row to
// its end and rebuilds both tables; sets element 29 of `summary` when the trend is defined.
// `trading_days` and `mean_cumulative` are the count of records and the average cumulative return over
// the same source. Any error ends the analysis at once, leaving what it had not rebuilt as it was.
// The result is always the empty text.
std::string FunStr_MonthlyReturn(ado::Recordset& day_records, std::int32_t trading_days, float mean_cumulative,
                                 DecisionSummaryValues& summary);

}  // namespace qv::backtest
