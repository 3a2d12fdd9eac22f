// Portfolio daily returns on hand-made quotes: equal-weight long, short and both sides, the market-value
// weights, the open-price rule and the benchmark index.
#include <algorithm>

#include "backtest/engine/backtest_run.h"
#include "backtest/engine/daily_returns.h"
#include "backtest/engine/rebalancing.h"
#include "engine_database.h"
#include "foundation/failed_queries.h"
#include "platform/ado/connection.h"
#include "platform/sqlite/statement_tally.h"
#include "sampledb/sample_database.h"

namespace qv::backtest::testing {
namespace {

constexpr const char* kDay1 = "20240603";
constexpr const char* kDay2 = "20240604";
constexpr const char* kDay3 = "20240605";

class DailyReturns : public EngineDatabase {
protected:
    DailyReturns() {
        // 1101 gains 10 % on day 2, 2330 loses 5 %; the index gains 1 % and then falls back.
        Put({{"TWA00", kDay1, 1000, 1000, 0},
             {"TWA00", kDay2, 1000, 1010, 1},
             {"TWA00", kDay3, 1010, 999.99, -0.99},
             {"1101", kDay1, 10, 10, 0},
             {"1101", kDay2, 10, 11, 10, 1, 1000, 30},
             {"2330", kDay1, 20, 20, 0},
             {"2330", kDay2, 20, 19, -5, 1, 1000, 10},
             {"1101", kDay3, 11, 11, 0},
             {"2330", kDay3, 19, 19, 0}});
    }

    // Day 1 of a fresh run: the signals are traded and the day's figures computed.
    void FirstDay(BacktestRunState& state, const BacktestRunInputs& inputs, const RebalanceSignals& signals) {
        CopyPreviousDay(state);
        Sub_RebalancePortfolio(state, inputs, signals, kDay1, "B", kDay2);
        CountHoldings(state);
        Sub_UpdateDailyReturns(state, inputs, 0, kDay1, kDay1, 0, 0, "", false, "B");
    }

    // Day 2, not a check day: the holdings are carried and the day's figures computed.
    void SecondDay(BacktestRunState& state, const BacktestRunInputs& inputs) {
        const std::int16_t long_count = state.LongHoldingsCount;
        const std::int16_t short_count = state.ShortHoldingsCount;
        CopyPreviousDay(state);
        state.LongCarriedOver = state.LongHoldings;
        state.ShortCarriedOver = state.ShortHoldings;
        state.Bought = state.Sold = state.Covered = state.Shorted = "";
        CountHoldings(state);
        Sub_UpdateDailyReturns(state, inputs, 1, kDay2, kDay1, long_count, short_count, kDay1, false, "B");
    }

    // A day of a book without holdings, on which only the benchmark moves: `day` follows `last` (empty on
    // the first day of a fresh run, index 0).
    static void BenchmarkOnlyDay(BacktestRunState& state, const BacktestRunInputs& inputs, std::int16_t index,
                                 const std::string& day, const std::string& last) {
        Sub_UpdateDailyReturns(state, inputs, index, day, kDay1, 0, 0, last, false, "B");
    }

    static void CountHoldings(BacktestRunState& state) {
        state.LongHoldingsCount = static_cast<std::int16_t>(
            state.LongHoldings.empty() ? 0 : 1 + std::count(state.LongHoldings.begin(), state.LongHoldings.end(), ','));
        state.ShortHoldingsCount = static_cast<std::int16_t>(
            state.ShortHoldings.empty() ? 0
                                        : 1 + std::count(state.ShortHoldings.begin(), state.ShortHoldings.end(), ','));
    }
};

TEST_F(DailyReturns, EqualWeightLongBookPaysTheCostOnTheFirstDayAndEarnsTheAverageOnTheNext) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    RebalanceSignals signals;
    signals.Buy = "'1101','2330'";
    FirstDay(state, inputs, signals);
    EXPECT_EQ(state.LongHoldings, "'1101','2330'");
    EXPECT_EQ(state.BoughtCount, 2);
    // Half of two buys over two holdings: 50 % turnover; cost (0.3 + 2 × 0.1) × 50 / 100 = 0.25 %.
    EXPECT_FLOAT_EQ(state.Turnover, 50);
    EXPECT_FLOAT_EQ(state.TransactionCost, 0.25f);
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, -0.25f);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 99.75f);
    EXPECT_FLOAT_EQ(state.BenchmarkIndex, 100);
    EXPECT_FLOAT_EQ(state.LastBenchmarkValue, 1000);

    SecondDay(state, inputs);
    // (10 − 5) / 2 = 2.5 %; 99.75 × 1.025 = 102.24375 → 102.24.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, 2.5f);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 102.24f);
    EXPECT_FLOAT_EQ(state.PortfolioIndexGain, 2.49f);
    EXPECT_FLOAT_EQ(state.Turnover, 0);
    EXPECT_FLOAT_EQ(state.BenchmarkDayChange, 1);
    EXPECT_FLOAT_EQ(state.BenchmarkIndex, 101);
}

TEST_F(DailyReturns, EqualWeightShortBookGainsWhatTheMembersLose) {
    BacktestRunInputs inputs = ReturnInputs("作空");
    BacktestRunState state;
    RebalanceSignals signals;
    signals.Short = "'1101','2330'";
    FirstDay(state, inputs, signals);
    EXPECT_EQ(state.ShortHoldings, "'1101','2330'");
    EXPECT_EQ(state.Shorted, "'1101','2330'");
    EXPECT_FLOAT_EQ(state.Turnover, 50);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 99.75f);

    SecondDay(state, inputs);
    // The members rise 2.5 % on average: the short book loses 2.5 %; 99.75 × 0.975 = 97.25625 → 97.26.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, -2.5f);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 97.26f);
}

TEST_F(DailyReturns, BothSidesWeightEachSideByItsHoldingRatio) {
    BacktestRunInputs inputs = ReturnInputs("多空雙向");
    inputs.Settings.多空雙向使用的進出策略分離 = 1;
    BacktestRunState state;
    RebalanceSignals signals;
    signals.Buy = "'1101'";
    signals.Short = "'2330'";
    FirstDay(state, inputs, signals);
    EXPECT_EQ(state.LongHoldings, "'1101'");
    EXPECT_EQ(state.ShortHoldings, "'2330'");
    // Each side turns over 50 %; both together 0.5 × 0.5 + 0.5 × 0.5 = 50 %.
    EXPECT_FLOAT_EQ(state.Turnover, 50);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 99.75f);

    state.LongHoldingRatio = 60;
    state.ShortHoldingRatio = 40;
    SecondDay(state, inputs);
    // Long 10 %, short −(−5 %) = 5 %: 60 × 10 / 100 + 40 × 5 / 100 = 8 %; 99.75 × 1.08 = 107.73.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, 8);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 107.73f);
}

TEST_F(DailyReturns, OpenPriceRuleEarnsTodaysOpenToCloseOnYesterdaysBuysAndOpenOverPreviousCloseOnSales) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Settings.買賣價位取用原則 = "2";
    // 1101 bought on day 1 earns 11 / 10 − 1 = 10 % on day 2; 2330 sold on day 1 earns its day-2 open over
    // its day-1 close: 20 / (19 / 0.95) − 1 = 0 %.
    EXPECT_FLOAT_EQ(Fun_PortfolioAverageReturn(inputs, "''", kDay2, kDay1, "'1101'", "'2330'"), 5);
    // Held through, a member earns its change column.
    EXPECT_FLOAT_EQ(Fun_PortfolioAverageReturn(inputs, "'2330'", kDay2, kDay1, "''", "''"), -5);
    EXPECT_FLOAT_EQ(Fun_PortfolioAverageReturn(inputs, "'9999'", kDay2, kDay1, "''", "''"), 0);
}

TEST_F(DailyReturns, BothSidesUnderTheOpenPriceRuleTakeYesterdaysTradesAtTodaysOpen) {
    BacktestRunInputs inputs = ReturnInputs("多空雙向");
    inputs.Settings.買賣價位取用原則 = "2";
    BacktestRunState state;
    state.Previous.Bought = "'1101'";
    state.Previous.Shorted = "'2330'";
    Sub_UpdateDailyReturns(state, inputs, 1, kDay2, kDay1, 0, 0, kDay1, false, "B");
    // 1101 bought at the open earns 11 / 10 − 1 = 10 %; 2330 shorted at the open 19 / 20 − 1 = −5 %,
    // a gain of 5 % for the short side.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, 15);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 115);
}

TEST_F(DailyReturns, MarketValueRuleWeightsByTheLastReturnDatesValue) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Settings.投資組合的漲幅計算原則 = "2";
    // Day-2 market values 30 and 10: (10 × 30 − 5 × 10) / 40 = 6.25 %.
    EXPECT_FLOAT_EQ(Fun_PortfolioAverageReturn(inputs, "'1101','2330'", kDay3, kDay2, "''", "''"), 0);
    Run("UPDATE sysdbasere SET [漲幅(%)] = 10 WHERE 股票代號 = '1101' AND 日期 = '20240605' "
        "UPDATE sysdbasere SET [漲幅(%)] = -5 WHERE 股票代號 = '2330' AND 日期 = '20240605'");
    EXPECT_FLOAT_EQ(Fun_PortfolioAverageReturn(inputs, "'1101','2330'", kDay3, kDay2, "''", "''"), 6.25f);
    // Without market values on the last return date the average is 0.
    EXPECT_FLOAT_EQ(Fun_PortfolioAverageReturn(inputs, "'1101','2330'", kDay3, "20240101", "''", "''"), 0);
}

// Another program holding the write lock does not hold up a day whose return comes from the members it
// held through: their equal-weight average only reads the quotes.
TEST_F(DailyReturns, HeldMembersEarnTheirAverageWhileAnotherProgramWrites) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    state.Previous.LongHoldings = "'1101','2330'";
    auto writer = ado::Connection::Create();
    writer->Open(sampledb::EmbeddedConnectionString(DatabaseFolder()));
    writer->Run("BEGIN TRANSACTION UPDATE sysdbasere SET 成交量 = 成交量 WHERE 股票代號 = 'TWA00'");
    foundation::ForgetFailedQueries();
    Sub_UpdateDailyReturns(state, inputs, 1, kDay2, kDay1, 2, 0, kDay1, false, "B");
    const bool failed = foundation::FirstFailedQuery().has_value();
    writer->Run("ROLLBACK");
    writer->Close();
    EXPECT_FALSE(failed);
    // (10 − 5) / 2 = 2.5 %.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, 2.5f);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 102.5f);
}

// The benchmark's day change and close are two columns of one row: a day reads the row once.
TEST_F(DailyReturns, BenchmarkCloseAndChangeComeFromOneReadOfTheIndexRow) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    BenchmarkOnlyDay(state, inputs, 0, kDay1, "");
    sqlite::StatementTally& tally = sqlite::Statements();
    tally = {};
    tally.keep_texts = true;
    BenchmarkOnlyDay(state, inputs, 1, kDay2, kDay1);
    const auto reads =
        std::count_if(tally.executed_texts.begin(), tally.executed_texts.end(),
                      [](const std::string& sql) { return sql.find("\"sysdbasere\"") != std::string::npos; });
    tally = {};
    EXPECT_EQ(reads, 1);
    EXPECT_FLOAT_EQ(state.BenchmarkDayChange, 1);
    EXPECT_FLOAT_EQ(state.BenchmarkIndex, 101);
    EXPECT_FLOAT_EQ(state.LastBenchmarkValue, 1010);
}

// A change column the index table lacks fails its statement, which counts as one without rows: the day
// change is 0 while the index still follows the closes.
TEST_F(DailyReturns, BenchmarkWithoutItsChangeColumnStillFollowsItsCloses) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Benchmark.ChangeColumn = "無此欄位";
    BacktestRunState state;
    BenchmarkOnlyDay(state, inputs, 0, kDay1, "");
    BenchmarkOnlyDay(state, inputs, 1, kDay2, kDay1);
    EXPECT_FLOAT_EQ(state.BenchmarkDayChange, 0);
    EXPECT_FLOAT_EQ(state.BenchmarkIndex, 101);
    EXPECT_FLOAT_EQ(state.LastBenchmarkValue, 1010);
}

TEST_F(DailyReturns, BenchmarkHolidayKeepsTheIndexAndTheNextDayMeasuresFromTheLastClose) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    Sub_UpdateDailyReturns(state, inputs, 0, kDay1, kDay1, 0, 0, "", false, "B");
    Run("DELETE FROM sysdbasere WHERE 股票代號 = 'TWA00' AND 日期 = '20240604'");
    Sub_UpdateDailyReturns(state, inputs, 1, kDay2, kDay1, 0, 0, kDay1, false, "B");
    EXPECT_FLOAT_EQ(state.BenchmarkDayChange, 0);
    EXPECT_FLOAT_EQ(state.BenchmarkIndex, 100);
    Sub_UpdateDailyReturns(state, inputs, 2, kDay3, kDay1, 0, 0, kDay2, false, "B");
    // 999.99 against the last known close 1000: 99.999 → 100.
    EXPECT_FLOAT_EQ(state.BenchmarkIndex, 100);
    EXPECT_FLOAT_EQ(state.BenchmarkDayChange, -0.99f);
    EXPECT_FLOAT_EQ(state.LastBenchmarkValue, 999.99f);
}

}  // namespace
}  // namespace qv::backtest::testing
