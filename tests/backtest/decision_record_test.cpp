// The day record: its scratch table, what a row carries on which day, the rounding of the index and the
// running maximum and 20/200-record windows, and the record sources.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "backtest/engine/decision_record.h"
#include "backtest_database.h"
#include "foundation/query_runner.h"

namespace qv::backtest {
namespace {

// Tests append rows through the open recordset and read them back with SQL from the same table, so
// they check what was stored and not the state in memory.
class DecisionRecord : public testing::BacktestDatabase {
protected:
    // The table has to exist before the recordset is opened on it. Selecting all columns gives the
    // recordset its full field set even though the table is still empty.
    DecisionRecord() {
        table_ = ScratchDayTableName();
        foundation::FunRs_Execute(DecisionRecordTableStatement(table_), "錯誤'429'：");
        EXPECT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
        scratch_ = foundation::FunRs_OpenRecordset("select top 1 * from " + table_, 1, 2, "錯誤'524'：");
    }

    // A state of one long holding on a day whose check date is `check_date`.
    BacktestRunState DayState(const std::string& day, const std::string& check_date) {
        BacktestRunState state;
        state.CurrentDate = day;
        state.CheckDate = check_date;
        // The next trading date is the same whatever day is asked for, which is why both rows of
        // the check-day test show 20240604 as 買賣日期.
        state.NextTradingDate = "20240604";
        state.LongHoldings = "'1101'";
        state.LongHoldingsCount = 1;
        state.LongHoldingRatio = 80;
        state.Bought = "'1101'";
        state.BoughtCount = 1;
        // The signal list names one code more than the trade list, so a row that mixed up the two
        // would show.
        state.BuyList = "'1101','2330'";
        state.LongEvent = {"S00001", "事件"};
        state.Cash = 1000;
        state.TotalValue = 2000;
        return state;
    }

    // The name already carries its square brackets and goes into statements as it is.
    std::string table_;
    ado::RecordsetPtr scratch_;
};

TEST_F(DecisionRecord, ScratchTableHasTheDayRecordColumnsAndIsReplacedByTheNextRun) {
    ASSERT_TRUE(scratch_);
    EXPECT_EQ(table_, "[PC01_temp2024/06/28 20:00:00暫存決策報酬分析表]");
    // The count is fixed on purpose: adding or dropping a column of the day record must change
    // this number too.
    EXPECT_EQ(scratch_->Fields().Count(), 62);
    Run("INSERT INTO " + table_ + " (日期) VALUES ('20240603')");
    // Running the statement again drops the earlier table together with its row, so a second run
    // under the same name starts empty.
    foundation::FunRs_Execute(DecisionRecordTableStatement(table_), "錯誤'429'：");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Value("select count(*) from " + table_), "0");
    // Every column of the fixed list is one of the table's.
    EXPECT_EQ(Rows(fmt::format("select {} from {}", DecisionRecordColumnList, table_)).size(), 0u);
}

// A day counts as a check day when CurrentDate equals CheckDate. Both states hold the same signals
// and trades, so the NULLs of the second row come from the dates alone.
TEST_F(DecisionRecord, CheckDayCarriesSignalsAndTradesAndAQuietDayOnlyHoldingsMoneyAndReturns) {
    BacktestSettingsRecord settings;
    BacktestRunState check = DayState("20240603", "20240603");
    Sub_WriteDecisionRecord(*scratch_, check, settings, false);
    BacktestRunState quiet = DayState("20240604", "20240605");
    // Each write advances RecordCount. The second state is built afresh and would otherwise number
    // its row as the first record.
    quiet.RecordCount = check.RecordCount;
    Sub_WriteDecisionRecord(*scratch_, quiet, settings, false);
    const auto rows = Rows(
        "select 日期, 買賣日期, 符合買進, 作多事件記錄, 買進, 買進檔數, 買進及回補檔數, 作多持股, "
        "期末持有現金, [作多持股比例(%)], 買進及回補, 賣出及券空, 作多持股日期 from " +
        table_ + " order by 日期");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"20240603", "20240604", "'1101','2330'", "S00001", "'1101'", "1", "1",
                                                 "'1101'", "1000", "80", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"20240604", "20240604", "NULL", "NULL", "NULL", "NULL", "NULL",
                                                 "'1101'", "1000", "80", "NULL", "NULL", "NULL"}));
}

// The last argument turns on daily checks. The day is not its own check date, so 符合買進 stays NULL
// despite a filled BuyList, while the stop-loss list, the trade and the holding dates are written.
TEST_F(DecisionRecord, DailyChecksWriteTradesButSignalsOnlyOnCheckDays) {
    BacktestSettingsRecord settings;
    settings.是否設定停損 = 1;
    BacktestRunState state = DayState("20240604", "20240605");
    state.StopLossList = "'1101'";
    // A holding date is stored as the quoted code, a bar and the day.
    state.LongHoldingDates = "'1101'|20240603";
    Sub_WriteDecisionRecord(*scratch_, state, settings, true);
    EXPECT_EQ(Rows("select 符合買進, 符合停損, 買進, 作多持股日期 from " + table_)[0],
              (std::vector<std::string>{"NULL", "'1101'", "'1101'", "'1101'|20240603"}));
}

// The state still says 80 for the long ratio, but without holdings the row gets 0. The returns are
// the rounded index less 100: 101.236 becomes 101.24 and gives 1.24, and 99.504 becomes 99.5 and
// gives -0.5.
TEST_F(DecisionRecord, RatioIsZeroWithoutHoldingsAndIndexIsRoundedInPlace) {
    BacktestSettingsRecord settings;
    BacktestRunState state = DayState("20240603", "20240603");
    state.LongHoldings.clear();
    state.LongHoldingsCount = 0;
    state.PortfolioIndex = 101.236f;
    state.BenchmarkIndex = 99.504f;
    Sub_WriteDecisionRecord(*scratch_, state, settings, false);
    // The write changes the caller's state, so the following day builds on the rounded index and
    // not on the raw one.
    EXPECT_EQ(state.PortfolioIndex, 101.24f);
    EXPECT_EQ(Rows("select [作多持股比例(%)], [投資組合累計報酬率(%)], [大盤累計報酬率(%)], 相對過去最大值報酬率 "
                   "from " +
                   table_)[0],
              (std::vector<std::string>{"0", "1.24", "-0.5", "0"}));
    // The maximum is taken from the rounded index. The raw 101.236 would leave a small difference
    // between the two.
    EXPECT_EQ(state.RunningMaximum, 101.24f);
}

TEST_F(DecisionRecord, TwentyAndTwoHundredRecordReturnsStartOnTheirRecordAndFollowTheRunningMaximum) {
    BacktestSettingsRecord settings;
    // One state serves all the records, because the record count and the running maximum carry
    // over from one write to the next.
    BacktestRunState state;
    // The index climbs by one point a record to 300, then falls to 150 on record 201.
    for (int k = 1; k <= 201; ++k) {
        // Padding the counter to seven digits makes eight-character dates such as 20000019 that
        // sort in record order. They need not be real calendar days.
        state.CurrentDate = fmt::format("2{:07}", k);
        state.CheckDate = state.CurrentDate;
        state.PortfolioIndex = k <= 200 ? static_cast<float>(100 + k) : 150.0f;
        Sub_WriteDecisionRecord(*scratch_, state, settings, false);
    }
    EXPECT_EQ(state.RecordCount, 201);
    const auto rows = Rows("select 日期, 近20日報酬率, 近200日報酬率, 相對過去最大值報酬率 from " + table_ +
                           " where 日期 in ('20000019', '20000020', '20000199', '20000200', '20000201') order by 日期");
    ASSERT_EQ(rows.size(), 5u);
    // The window includes the current record, so record 19 is one short of twenty and its return
    // stays NULL.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"20000019", "NULL", "NULL", "0"}));
    // Record 20 (index 120) against record 1 (index 101).
    EXPECT_EQ(rows[1], (std::vector<std::string>{"20000020", "18.81", "NULL", "0"}));
    EXPECT_EQ(rows[2][2], "NULL");
    // Record 200 (index 300) against record 1.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"20000200", "6.76", "197.03", "0"}));
    // Record 201 (index 150) against record 2 (102) and record 182 (282); the maximum stays at 300.
    EXPECT_EQ(rows[4], (std::vector<std::string>{"20000201", "-46.81", "47.06", "-50"}));
}

TEST_F(DecisionRecord, UnionSourceReadsTheSavedRowsFollowedByTheRunsRows) {
    BacktestSettingsRecord settings;
    const std::string saved = "sysa048";
    // The S2 row shares its date with the S1 row, so it would show up in the union if the saved
    // rows were not filtered by 代號.
    Run("INSERT INTO sysa048 (代號, 日期, [投資組合累計報酬率(%)]) VALUES ('S1', '20240531', 1.5), "
        "('S2', '20240531', 9)");
    BacktestRunState state = DayState("20240603", "20240603");
    Sub_WriteDecisionRecord(*scratch_, state, settings, false);
    // DayState sets no portfolio index, and the run's row reads 0, which is the return of an index
    // at 100.
    EXPECT_EQ(
        Rows("select 日期, [投資組合累計報酬率(%)] from " + UnionRecordSource(saved, "S1", table_) + " order by 日期"),
        (std::vector<std::vector<std::string>>{{"20240531", "1.5"}, {"20240603", "0"}}));
    EXPECT_EQ(Rows("select 代號, 日期 from " + SavedRecordSource(saved, "S1")),
              (std::vector<std::vector<std::string>>{{"S1", "20240531"}}));
    // The scratch source takes no decision id: the table belongs to a single run.
    EXPECT_EQ(Value("select count(*) from " + ScratchRecordSource(table_)), "1");
    // A quote in the decision id stays inside its literal.
    EXPECT_EQ(Value("select count(*) from " + SavedRecordSource(saved, "S1' or '1'='1")), "0");
}

}  // namespace
}  // namespace qv::backtest
