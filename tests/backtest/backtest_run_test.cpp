// The back-test run over the hand-made fortnight: a fresh equal-weight long run worked out by hand, a
// period after the data, a cancel in the middle, a failed screening, and a resume that continues exactly
// where the saved records end.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "backtest/engine/backtest_run.h"
#include "backtest/engine/decision_record.h"
#include "backtest/engine/holding_ratios.h"
#include "backtest_database.h"
#include "foundation/query_runner.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/ui/message_loop.h"
#include "windows/backtest_progress_window.h"
#include "windows/window_globals.h"

namespace qv::backtest {
namespace {

class BacktestRun : public testing::BacktestDatabase {
protected:
    ~BacktestRun() override { ui::SetYieldHook({}); }

    // Day, holdings, buys, day change and cumulative return of the portfolio and the benchmark.
    std::vector<std::vector<std::string>> Records(const std::string& source) {
        return Rows(
            "select 日期, 作多持股, 買進, [投資組合單日漲跌幅(%)], [投資組合累計報酬率(%)], "
            "[大盤累計報酬率(%)] from " +
            source + " order by 日期");
    }
    // Every column of the fixed list, row by row.
    std::vector<std::vector<std::string>> AllColumns(const std::string& source) {
        return Rows(fmt::format("select {} from {} order by 日期", DecisionRecordColumnList, source));
    }
    // Runs `inputs` to 20240612 and stores those day records under the decision id S1, as the save would
    // copy them; returns the inputs that continue decision S1 after them.
    BacktestRunInputs SavedFirstPartOf(const BacktestRunInputs& inputs) {
        BacktestRunInputs first_part = inputs;
        first_part.PeriodEnd = "20240612";
        BacktestRunState part;
        EXPECT_EQ(FunStr_RunBacktest(part, first_part), "20240612");
        Run(fmt::format("INSERT INTO sysa048 (代號, {0}) SELECT 'S1', {0} FROM {1}", DecisionRecordColumnList,
                        part.ScratchTableName));
        BacktestRunInputs resumed = inputs;
        resumed.DecisionId = "S1";
        resumed.OpenedFromSaved = true;
        resumed.RecomputeAnswer = 7;
        return resumed;
    }
    // Runs `action` once, at the first yield after the progress window shows `day`.
    void OnceShown(const std::string& day, std::function<void()> action) {
        auto done = std::make_shared<bool>(false);
        ui::SetYieldHook([day, action, done] {
            if (*done || windows::Frm進度顯示表單::Default().Label日期().Caption() != day) return;
            *done = true;
            action();
        });
    }
};

TEST_F(BacktestRun, EqualWeightLongRunFollowsTheHandWorkedIndex) {
    BacktestRunState state;
    const BacktestRunInputs inputs = FixtureInputs();
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    const auto records = Records(state.ScratchTableName);
    ASSERT_EQ(records.size(), 14u);
    // 0603: 2317 closes at 100, not above it: only 2330 is bought; the first day sets both indexes to 100.
    EXPECT_EQ(records[0], (std::vector<std::string>{"20240603", "'2330'", "'2330'", "0", "0", "0"}));
    // 0604: 2330 800 -> 808 (+1 %), the index 101; the market 20000 -> 20200.
    EXPECT_EQ(records[1], (std::vector<std::string>{"20240604", "'2330'", "", "1", "1", "1"}));
    // 0605: 2330 808 -> 800 (-0.99 %) gives 101 × 0.9901 = 100.00; 2317 closes at 101 and is bought.
    EXPECT_EQ(records[2], (std::vector<std::string>{"20240605", "'2330','2317'", "'2317'", "-0.99", "0", "0.5"}));
    // 0606: 2330 +2 %, 2317 101 -> 102 (+0.990099 %): the average 1.495 rounds to 1.5, index 101.50.
    EXPECT_EQ(records[3], (std::vector<std::string>{"20240606", "'2330','2317'", "", "1.5", "1.5", "1.5"}));
    // 0607: 2330 816 -> 824 (+0.980392 %), 2317 102 -> 100 (-1.960784 %): -0.49, index 101.00.
    EXPECT_EQ(records[4], (std::vector<std::string>{"20240607", "'2330','2317'", "", "-0.49", "1", "2"}));
    // The progress window shows the last recorded day.
    EXPECT_EQ(windows::Frm進度顯示表單::Default().Label日期().Caption(), "20240621");
}

// The portfolio average's scratch table is left as the last average of the run wrote it: the members
// held into the last recorded day with that day's change.
TEST_F(BacktestRun, AverageScratchTableHoldsTheLastDaysMembersAfterTheRun) {
    BacktestRunState state;
    EXPECT_EQ(FunStr_RunBacktest(state, FixtureInputs()), "20240621");
    const std::string held = Value("select 作多持股 from " + state.ScratchTableName + " where 日期 = '20240620'");
    ASSERT_NE(held, "NULL");
    const auto members = Rows("select 股票代號, [漲幅(%)] from sysdbasere where 日期 = '20240621' and 股票代號 in (" +
                              held + ") order by 1");
    ASSERT_FALSE(members.empty());
    EXPECT_EQ(Rows("select 股票代號, [漲幅(%)] from [PC01_temp2024/06/28 20:00:00組合報酬率表] order by 1"), members);
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
}

TEST_F(BacktestRun, OnlyCheckDaysAreRecordedUnlessReturnsAreComputedDaily) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.買賣條件計算週期 = "週";
    BacktestRunState state;
    // Check days five trading days apart; with three days left the last of them is the next check day.
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    EXPECT_EQ(Rows("select 日期 from " + state.ScratchTableName + " order by 日期"),
              (std::vector<std::vector<std::string>>{{"20240603"}, {"20240611"}, {"20240618"}, {"20240621"}}));
    // The result is the last recorded day, not the period's end.
    inputs.PeriodEnd = "20240620";
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240618");
    inputs.PeriodEnd = "20240621";
    inputs.Settings.是否逐日計算報酬 = true;
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    EXPECT_EQ(Value("select count(*) from " + state.ScratchTableName), "14");
    // A day recorded only for its returns has no signal or trade columns.
    EXPECT_EQ(Rows("select 符合買進, 買進, 作多持股 from " + state.ScratchTableName + " where 日期 = '20240604'")[0],
              (std::vector<std::string>{"NULL", "NULL", "'2330'"}));
}

TEST_F(BacktestRun, TradingAtTheNextOpenLeavesOutTheLastDateWithoutANextOne) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.買賣價位取用原則 = "2";
    BacktestRunState state;
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240620");
    EXPECT_EQ(Value("select max(日期) from " + state.ScratchTableName), "20240620");
    inputs.PeriodEnd = "20240619";
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240618");
}

TEST_F(BacktestRun, DailyStopChecksSellBetweenCheckDays) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.買賣條件計算週期 = "週";
    inputs.Settings.是否逐日計算報酬 = true;
    inputs.Settings.是否設定停利 = 1;
    inputs.Settings.停利幅度 = 2;
    // 2330, bought at 800 on 0603, closes at 816 (+2 %) on 0606: between the check days 0603 and 0611.
    inputs.Settings.是否逐日檢查停損停利 = 1;
    BacktestRunState state;
    ASSERT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    const std::string day_0606 = " from " + state.ScratchTableName + " where 日期 = '20240606'";
    EXPECT_EQ(Rows("select 符合停利, 賣出, 作多持股" + day_0606)[0],
              (std::vector<std::string>{"'2330'", "'2330'", ""}));
    // Checked on check days only, the same gain waits for 0611 (820, +2.5 %).
    inputs.Settings.是否逐日檢查停損停利 = 0;
    ASSERT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    EXPECT_EQ(Rows("select 作多持股" + day_0606)[0][0], "'2330'");
    EXPECT_EQ(Rows("select 符合停利, 賣出 from " + state.ScratchTableName + " where 日期 = '20240611'")[0],
              (std::vector<std::string>{"'2330'", "'2330'"}));
}

TEST_F(BacktestRun, FixedHoldingRatioCappedBySingleStockLimitScalesTheNextDaysChange) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.是否設定持股比例 = true;
    inputs.Settings.設定持股比例方式 = "2";
    inputs.Settings.作多符合持股比例 = "50";
    inputs.PeriodEnd = "20240604";
    BacktestRunState state;
    ASSERT_EQ(FunStr_RunBacktest(state, inputs), "20240604");
    // The ratio set on 0603 weighs 2330's +1 % of 0604.
    const std::string columns = "select [作多持股比例(%)], [投資組合單日漲跌幅(%)] from ";
    EXPECT_EQ(Rows(columns + state.ScratchTableName + " order by 日期"),
              (std::vector<std::vector<std::string>>{{"50", "0"}, {"50", "0.5"}}));
    // A cap of 20 % a stock with one stock held.
    inputs.LongSingleStockCapOn = true;
    inputs.Settings.作多設定單一個股持股上限值 = 20;
    ASSERT_EQ(FunStr_RunBacktest(state, inputs), "20240604");
    EXPECT_EQ(Rows(columns + state.ScratchTableName + " order by 日期"),
              (std::vector<std::vector<std::string>>{{"20", "0"}, {"20", "0.2"}}));
}

TEST_F(BacktestRun, PeriodAfterTheDataGivesEofAndNoScratchTable) {
    BacktestRunState state;
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.期間起 = "20240701";
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "EOF");
    EXPECT_EQ(Value("select count(*) from sysobjects where name = 'PC01_temp2024/06/28 20:00:00暫存決策報酬分析表'"),
              "0");
}

TEST_F(BacktestRun, CancelLetsTheDayFinishAndRecordThenReturnsItsDate) {
    BacktestRunState state;
    const BacktestRunInputs inputs = FixtureInputs();
    // The click lands while the third day shows its figures, the last step of that day.
    OnceShown("20240605", [] { windows::Frm進度顯示表單::Default().Cmd取消().Click(); });
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240605");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    const auto records = Records(state.ScratchTableName);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.back()[0], "20240605");
    EXPECT_EQ(windows::Globals().BacktestCancelRequested, 0);
    // The next run starts with the flag down and runs to the end.
    ui::SetYieldHook({});
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
}

TEST_F(BacktestRun, FailedScreeningStopsTheRunBeforeTheDayRebalancesOrRecords) {
    BacktestRunState state;
    const BacktestRunInputs inputs = FixtureInputs();
    // The quotes the buy condition reads go away after the third day: the fourth day's screening fails.
    OnceShown("20240605", [this] { Run("DROP TABLE sysdbase"); });
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240606");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Value("select max(日期) from " + state.ScratchTableName), "20240605");
    // The holdings are those the third day left: nothing was rebalanced on the fourth.
    EXPECT_EQ(state.LongHoldings, "'2330','2317'");
}

TEST_F(BacktestRun, FailedCalendarQueryAfterADayEndsTheRunOnThatDay) {
    BacktestRunState state;
    const BacktestRunInputs inputs = FixtureInputs();
    // The quotes go away while the third day shows its figures: its next check date cannot be read.
    OnceShown("20240605", [this] { Run("DROP TABLE sysdbasere"); });
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240605");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Value("select max(日期) from " + state.ScratchTableName), "20240605");
}

TEST_F(BacktestRun, ResumeContinuesExactlyWhereTheSavedRecordsEnd) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.買賣條件計算週期 = "週";
    inputs.Settings.是否逐日計算報酬 = true;
    inputs.Settings.週轉一次交易成本 = 0.3f;
    inputs.Settings.交易手續費 = 0.1425f;
    BacktestRunState whole;
    ASSERT_EQ(FunStr_RunBacktest(whole, inputs), "20240621");
    // The costs of the trading days are in the index the second part builds on.
    ASSERT_NE(Value("select sum([交易成本(%)]) from " + whole.ScratchTableName + " where 日期 > '20240612'"), "0");
    const auto uninterrupted = AllColumns(whole.ScratchTableName);

    BacktestRunInputs resumed = SavedFirstPartOf(inputs);
    BacktestRunState rest;
    ASSERT_EQ(FunStr_RunBacktest(rest, resumed), "20240621");
    EXPECT_EQ(Value("select min(日期) from " + rest.ScratchTableName), "20240613");
    EXPECT_EQ(AllColumns(UnionRecordSource(inputs.SavedDayTable, "S1", rest.ScratchTableName)), uninterrupted);

    // Answer 6 (recompute) and an edited setting both start afresh.
    resumed.RecomputeAnswer = 6;
    ASSERT_EQ(FunStr_RunBacktest(rest, resumed), "20240621");
    EXPECT_EQ(Value("select min(日期) from " + rest.ScratchTableName), "20240603");
}

TEST_F(BacktestRun, ResumeAfterTheLastTradingDateAddsNoDay) {
    BacktestRunInputs inputs = FixtureInputs();
    BacktestRunState whole;
    ASSERT_EQ(FunStr_RunBacktest(whole, inputs), "20240621");
    Run(fmt::format("INSERT INTO sysa048 (代號, {0}) SELECT 'S1', {0} FROM {1}", DecisionRecordColumnList,
                    whole.ScratchTableName));
    inputs.DecisionId = "S1";
    inputs.OpenedFromSaved = true;
    inputs.RecomputeAnswer = 7;
    BacktestRunState rest;
    EXPECT_EQ(FunStr_RunBacktest(rest, inputs), "20240621");
    EXPECT_EQ(Value("select count(*) from " + rest.ScratchTableName), "0");
}

TEST_F(BacktestRun, MoneyModeStartsWithTheWholeStartAmountInCash) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.ModeLetter = "V";
    inputs.Settings.個股權重計算方式 = "1";
    // 12.5 萬 buys no 張 of the fixture's stocks: the cash stays whole, fractions of 萬 included.
    inputs.Settings.起始金額 = 12.5;
    BacktestRunState state;
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    EXPECT_EQ(Value("select 庫存張數 from [PC01_temp2024/06/28 20:00:00庫存調整列表] where 股票代號 = 'CASH01'"),
              "125000");
    EXPECT_EQ(Value("select 期末持有現金 from " + state.ScratchTableName + " where 日期 = '20240603'"), "125000");
}

TEST_F(BacktestRun, MoneyModeResumeRebuildsTheInventoryAndContinuesExactly) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.ModeLetter = "V";
    inputs.Settings.個股權重計算方式 = "1";
    inputs.Settings.起始金額 = 300;
    inputs.Settings.買賣條件計算週期 = "週";
    inputs.Settings.是否逐日計算報酬 = true;
    BacktestRunState whole;
    ASSERT_EQ(FunStr_RunBacktest(whole, inputs), "20240621");
    const auto uninterrupted = AllColumns(whole.ScratchTableName);
    ASSERT_NE(Value("select 作多持股檔張數 from " + whole.ScratchTableName + " where 日期 = '20240612'"), "");

    const BacktestRunInputs resumed = SavedFirstPartOf(inputs);
    BacktestRunState rest;
    ASSERT_EQ(FunStr_RunBacktest(rest, resumed), "20240621");
    EXPECT_EQ(AllColumns(UnionRecordSource(inputs.SavedDayTable, "S1", rest.ScratchTableName)), uninterrupted);
}

// `sql` with its text literals written as '?'.
std::string WithoutTextLiterals(const std::string& sql) {
    static const std::regex literal("'(?:[^']|'')*'");
    return std::regex_replace(sql, literal, "'?'");
}

// Each day's statements name the day and the day's codes in text literals, and the day's record carries
// its figures as numbers: a later day compiles none that an earlier day compiled with other texts in
// them, its record's INSERT included.
TEST_F(BacktestRun, ADayCompilesNoStatementAnEarlierDayCompiledButForItsTexts) {
    sqlite::StatementTally& tally = sqlite::Statements();
    tally = {};
    tally.keep_texts = true;
    // The texts compiled from one day shown in the progress window to the next.
    std::vector<std::vector<std::string>> days(1);
    std::string shown;
    ui::SetYieldHook([&] {
        const std::string day = windows::Frm進度顯示表單::Default().Label日期().Caption();
        if (day == shown) return;
        shown = day;
        days.back().assign(tally.prepared_texts.begin(), tally.prepared_texts.end());
        tally.prepared_texts.clear();
        days.emplace_back();
    });
    BacktestRunState state;
    EXPECT_EQ(FunStr_RunBacktest(state, FixtureInputs()), "20240621");
    ui::SetYieldHook({});
    tally = {};
    ASSERT_GE(days.size(), 5u);
    std::set<std::string> earlier;
    for (std::size_t day = 0; day < days.size(); ++day) {
        for (const std::string& sql : days[day])
            if (day > 0) {
                EXPECT_FALSE(earlier.contains(WithoutTextLiterals(sql))) << "day " << day << ": " << sql;
            }
        for (const std::string& sql : days[day]) earlier.insert(WithoutTextLiterals(sql));
    }
}

TEST(HoldingRatioCap, SingleStockLimitCapsTheRatioByTheHoldings) {
    EXPECT_EQ(Fun_CapRatioBySingleStockLimit(true, 10, 5, 80), 50);
    EXPECT_EQ(Fun_CapRatioBySingleStockLimit(false, 10, 5, 80), 80);
    EXPECT_EQ(Fun_CapRatioBySingleStockLimit(true, 10, 0, 80), 0);
    EXPECT_EQ(Fun_CapRatioBySingleStockLimit(true, 30, 5, 80), 80);
}

}  // namespace
}  // namespace qv::backtest
