// The indicator pass of an index's daily series: for every newly appended day, in ascending order, the
// twenty indicator columns computed from the rows already stored and written with one UPDATE, so the
// next day reads what the day before wrote; and the SELECT over the series that a compilation returns.
// Caller's thread; it yields through the progress bar's steps.
#pragma once

#include <string>
#include <vector>

#include "indexes/index_compile_def.h"
#include "indexes/market_days.h"
#include "indexes/stored_series.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// The indicator values of one index day; the numbers keep the previous day's value when the step that
// computes them raised.
struct IndicatorValues {
    float k = 0, d = 0, week_k = 0, week_d = 0;
    std::string week_change, month_change, turnover_share, excess_change;  // "" or "null" when missing
    float rsi = 0, week_rsi = 0, dif = 0, macd = 0, beta = 0, deviation = 0;
    float up10 = 0, down10 = 0, week_up10 = 0, week_down10 = 0, ema12 = 0, ema26 = 0;
};

// Computes the values of `day` from the rows stored up to it. True when a step raised (and was skipped).
bool ComputeIndicators(const IndexCompileDef& def, const std::string& table, const std::string& day,
                       IndicatorValues& values);
// The same from `series` and `market`, the rows of the series table and of the market indices the pass keeps.
bool ComputeIndicators(const IndexCompileDef& def, const StoredSeries& series, const MarketDays& market,
                       const std::string& day, IndicatorValues& values);

// The UPDATE that writes the values into the day's row; a missing text leaves its column out.
std::string IndicatorUpdateText(const std::string& table, const std::string& day, const std::string& code,
                                const IndicatorValues& values);

// Computes and writes the indicators of `dates` (ascending) in `table`. False when an UPDATE failed
// (the later days stay without indicators); an error raised by the K or D calculators, or by the
// columns' statements, leaves the pass.
bool IndicatorPass(const IndexCompileDef& def, const std::string& table, const std::vector<std::string>& dates,
                   ui::ProgressBar& bar, ui::Control& label);

// The SELECT of the index's series: every row between the dates when both are given, else the newest
// `row_count` rows, newest first.
std::string IndexSeriesSelect(const IndexCompileDef& def, const std::string& table, const std::string& from_date,
                              const std::string& to_date, int row_count);

}  // namespace qv::indexes
