// The values a back-test run reads besides its settings row: the sample's quote fields, the benchmark,
// the mode letter, the resume answers and the wizard values that have no column. Filled by the wizard,
// read by the day loop and its steps. Plain structs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backtest/records/backtest_settings_record.h"
#include "screening/strategy_groups.h"

namespace qv::backtest {

// The sample's daily quotes, derived by the wizard from the decision's sample.
struct SampleQuoteFields {
    std::string QuoteTable;  // the view of the sample's daily close table
    std::string CodeColumn = "股票代號";
    std::string IndexStock;  // empty: every date of the quote table is a trading date
    std::string ChangeColumn = "漲幅(%)";
    std::string StopPriceTable = "sysdbasereQuote";  // the quote table when the decision has its own sample
    std::string StopCodeColumn = "股票代號";
    std::string CloseColumn = "收盤價";
};

// The benchmark: the market index and its daily table.
struct BenchmarkFields {
    std::string MarketCode = "TWA00";
    std::string DailyTableCode = "M061";  // catalogue code; the table name comes from the catalogue
    std::string CodeColumn = "股票代號";
    std::string ChangeColumn = "漲幅(%)";
    std::string CloseColumn = "收盤價";
};

struct BacktestRunInputs {
    BacktestSettingsRecord Settings;
    // The strategy groups screened on each check day, and the market-level rows of both holding-ratio grids
    // (their rule text and prefer-met flag are taken from the settings).
    screening::StrategySettings Strategies;
    screening::HoldingRatioRule LongRatioRule, ShortRatioRule;
    std::string ModeLetter = "B";  // "B" return back-test, "V" money simulation
    std::string PeriodEnd;         // the end date picked for the run (yyyymmdd)
    SampleQuoteFields Sample;
    BenchmarkFields Benchmark;
    // The weekday boxes of calendar rule "1", index 0 = Monday; true = ticked.
    std::vector<bool> WeekdayBoxes;
    std::int16_t AdjustSpecifiedDays = 0;  // the inventory cycle's specified day count
    bool LongSingleStockCapOn = false, ShortSingleStockCapOn = false;
    // Resume: the decision, its saved day table (code A048) and the wizard's answers.
    std::string DecisionId;
    std::string SavedDayTable;
    bool OpenedFromSaved = false;
    std::int16_t SettingsChanged = 0;  // -1 after any edit
    std::int16_t RecomputeAnswer = 6;  // 6 recompute from the start, 7 continue after the saved records
    // The random selection principle draws from this seed when set (a repeatable run), else from the clock.
    std::optional<std::uint64_t> ShuffleSeed;
};

}  // namespace qv::backtest
