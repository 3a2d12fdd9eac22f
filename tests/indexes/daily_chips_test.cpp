/*
 * Checks the daily chips report of an index, from the members' source rows to the rows stored in
 * sysdctcs. A test seeds a stored report row, writes source figures or leaves them out, runs the
 * refresh and reads the report back. The newest stored day decides where the refresh starts: a day
 * whose margin balance is NULL is computed again, otherwise work begins after it. The failure
 * cases check that a refresh which cannot finish leaves the stored rows as they were, so that a
 * later one can make up the missing days.
 */
#include "indexes/daily_chips.h"

#include <gtest/gtest.h>

#include "aggregate_runs.h"
#include "foundation/query_runner.h"

namespace qv::indexes::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class DailyChips : public AggregateRun {
protected:
    // The last two trading days of the calendar (the TWA00 rows of the investment-trust table).
    void SetUp() override {
        // The days come from the sample calendar rather than fixed dates, newest first. A failed
        // size check here keeps the test body from running with empty dates.
        const Table days = Rows("SELECT TOP 2 日期 FROM systone WHERE 股票代號 = 'TWA00' ORDER BY 日期 DESC");
        ASSERT_EQ(days.size(), 2u);
        last_ = days[0][0];
        before_ = days[1][0];
        ListStocks({"T1", "T2"});
    }
    // The members' figures of the last day.
    void WriteLastDay() {
        // Market value is capital / 10 * close: 1000 / 10 * 50 = 5,000 million for T1 and 500 / 10
        // * 20 = 1,000 for T2. T2 has no dealer or foreign row, so those sums rest on T1 alone.
        const std::string d = "N'" + last_ + "'";
        Run("INSERT INTO sysdbase (股票代號, 日期, 收盤價, [股本(百萬)]) VALUES (N'T1', " + d +
            ", 50, 1000), (N'T2', " + d +
            ", 20, 500)\n"
            "INSERT INTO systone (股票代號, 日期, 投信買賣超, [投信買賣超金額(千)], 投信庫存, [投信持股市值(百萬)]) "
            "VALUES (N'T1', " +
            d + ", 10, 2500, 100, 60), (N'T2', " + d +
            ", 5, 0, 0, 0)\n"
            "INSERT INTO systine (股票代號, 日期, 自營商買賣超, [自營商買賣超金額(千)], 自營商庫存, "
            "[自營商持股市值(百萬)]) "
            "VALUES (N'T1', " +
            d +
            ", -3, -1500, 10, 30)\n"
            "INSERT INTO sysdfasion (股票代號, 日期, 外資買賣超, [外資買賣超金額(千)], 外資持股張數, "
            "[外資持股市值(百萬)]) "
            "VALUES (N'T1', " +
            d +
            ", 100, 3500, 1000, 600)\n"
            "INSERT INTO sysdade (股票代號, 日期, 資限, 資餘, 資增減, 券餘, 券增減, 資券相抵) VALUES (N'T1', " +
            d + ", 1000, 200, 10, 50, -5, 3), (N'T2', " + d + ", 1000, 200, 0, 0, 0, 0)");
    }
    // Tests address cells by position in this list: 0 is the date, 2 the investment trusts' net
    // volume and 12 the margin balance. Inserting a column shifts them all.
    Table Report(const std::string& code) {
        return Rows(
            "SELECT 日期, [外資買賣超(張)], [投信買賣超(張)], [自營商買賣超(張)], [三大法人買賣超(張)], "
            "[外資買賣超金額(百萬)], [投信買賣超金額(百萬)], [自營商買賣超金額(百萬)], "
            "[三大法人買賣超金額(百萬)], [外資持股比率(%)], [投信持股比率(%)], [自營商持股比率(%)], [資餘(張)], "
            "[資增減(張)], [融資比率(%)], [券餘(張)], [券增減(張)], [融券比率(%)], [資券相抵(張)], [券資比(%)] "
            "FROM sysdctcs WHERE 代號 = N'" +
            code + "' ORDER BY 日期");
    }
    // The base day lies far back, so a test seeds a report row for one of the last two days first;
    // that row keeps the refresh to a day or two.
    void Refresh(const std::string& code) {
        Fun_ComputeIndexDailyChips(Definition(code, "'T1','T2'", "20230103"), bar_, label_, "QvLink");
    }
    std::string last_;
    std::string before_;
};

TEST_F(DailyChips, OneDayAfterAStoredDayWithItsMarginBalanceAndNoRawDataLogged) {
    WriteLastDay();
    // A balance of 7 marks the earlier day as complete: it must survive untouched, with its other
    // columns still NULL.
    Run("INSERT INTO sysdctcs (日期, 代號, [資餘(張)]) VALUES (N'" + before_ + "', N'IX1', 7)");
    Refresh("IX1");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    const Table expected = {
        {before_, "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
         "NULL",  "NULL", "7",    "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        // Market value 6,000 million; net amounts 2,500, -1,500 and 3,500 thousand round half to even.
        {last_, "100", "15",  "-3", "112", "4",  "2",  "-2",  "4", "10",
         "1",   "0.5", "400", "10", "20",  "50", "-5", "2.5", "3", "12.5"},
    };
    // The holding ratios divide by the market value, as in 600 / 6000 = 10%. The margin ratio is
    // 400 over the summed limits of 2,000, or 20%, the short ratio 50 / 2000 = 2.5%, and short
    // against margin 50 / 400 = 12.5%.
    EXPECT_EQ(Report("IX1"), expected);
    EXPECT_EQ(bar_.Max, 2);
    EXPECT_EQ(bar_.Value, 2);
    EXPECT_EQ(label_.Caption(), "計算 " + last_.substr(0, 4) + "年 " + last_.substr(4, 2) + "月 " + last_.substr(6, 2) +
                                    "日 - 日籌碼進出統計");
    EXPECT_EQ(IndexLog().find("原始資料留存"), std::string::npos);
}

TEST_F(DailyChips, StoredDayWithoutMarginBalanceIsComputedAgainAndReplaced) {
    WriteLastDay();
    Run("INSERT INTO sysdctcs (日期, 代號, [投信買賣超(張)]) VALUES (N'" + last_ + "', N'IX1', 999)");
    Refresh("IX1");
    const Table rows = Report("IX1");
    // One row means that the old one was replaced, not joined by a second for the same day; the
    // 999 must be gone as well.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "15");
    EXPECT_EQ(rows[0][12], "400");
}

TEST_F(DailyChips, DayWithoutMemberFiguresIsStoredWithZeroTotalsAndItsRawDataLogged) {
    Run("INSERT INTO sysdctcs (日期, 代號, [資餘(張)]) VALUES (N'" + before_ + "', N'IX1', 7)");
    Refresh("IX1");
    const Table rows = Report("IX1");
    ASSERT_EQ(rows.size(), 2u);
    // Only the two totals over the three investor groups become 0; the single sums and the ratios
    // stay NULL. The margin balance is NULL too, which is the state that makes a later refresh
    // start from this day again.
    const std::vector<std::string> empty_day = {last_,  "NULL", "NULL", "NULL", "0",    "NULL", "NULL",
                                                "NULL", "0",    "NULL", "NULL", "NULL", "NULL", "NULL",
                                                "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"};
    EXPECT_EQ(rows[1], empty_day);
    const std::string log = IndexLog();
    EXPECT_NE(log.find("******指數彙編原始資料留存******"), std::string::npos);
    EXPECT_NE(log.find("項目：日籌碼進出統計、欲計算編號：IX1"), std::string::npos);
    // The definition and the four source tables, none of which holds a row of the members that day.
    std::size_t dumps = 0;
    // Each search resumes one character past the last match, so every occurrence is counted once.
    for (std::size_t at = log.find("查無指定資料："); at != std::string::npos; at = log.find("查無指定資料：", at + 1))
        ++dumps;
    EXPECT_EQ(dumps, 5u);
}

TEST_F(DailyChips, FailedSourceKeepsTheOldWindowRowsAndTheNextRefreshComputesTheDay) {
    WriteLastDay();
    // The NULL balance makes the earlier day due again, so the refresh has two days to compute and
    // meets the missing table on the first.
    Run("INSERT INTO sysdctcs (日期, 代號, [資餘(張)]) VALUES (N'" + before_ + "', N'IX1', NULL)");
    // The rows are parked in a second table so that the source can be brought back with its
    // contents later in the test.
    Run("SELECT * INTO systine_away FROM systine\nDROP TABLE systine");
    Refresh("IX1");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    // The start day (its balance missing) failed first: the report keeps its row.
    const Table rows = Report("IX1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], before_);
    // Must stop the test when the log is empty, because back() on an empty vector is undefined.
    ASSERT_FALSE(ErrorLog().empty());
    EXPECT_EQ(ErrorLog().back(),
              "代號'IX1'計算[日籌碼進出統計]" + before_ + "時資料查詢失敗，此期未存入，待下次計算時重算。");
    Run("SELECT * INTO systine FROM systine_away");
    Refresh("IX1");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    // Both days are there now: the one that failed and the last day, which the failed refresh had
    // not stored.
    EXPECT_EQ(Report("IX1").size(), 2u);
}

TEST_F(DailyChips, FailedInsertLeavesTheWindowAsItWas) {
    WriteLastDay();
    Run("INSERT INTO sysdctcs (日期, 代號, [資餘(張)]) VALUES (N'" + before_ + "', N'IX1', NULL)");
    // A report table with one more column that admits no NULL: the refresh's rows cannot enter it.
    Run("SELECT * INTO sysdctcs_old FROM sysdctcs\nDROP TABLE sysdctcs\n"
        "CREATE TABLE sysdctcs (日期 nvarchar(8) NOT NULL, 代號 nvarchar(20) NOT NULL, [外資買賣超(張)] int NULL, "
        "[投信買賣超(張)] int NULL, [自營商買賣超(張)] int NULL, [三大法人買賣超(張)] int NULL, "
        "[外資買賣超金額(百萬)] int NULL, [投信買賣超金額(百萬)] int NULL, [自營商買賣超金額(百萬)] int NULL, "
        "[三大法人買賣超金額(百萬)] int NULL, [外資持股比率(%)] real NULL, [投信持股比率(%)] real NULL, "
        "[自營商持股比率(%)] real NULL, [資餘(張)] int NULL, [資增減(張)] int NULL, "
        "[融資比率(%)] real NULL, [券餘(張)] int NULL, [券增減(張)] int NULL, [融券比率(%)] real NULL, "
        "[資券相抵(張)] int NULL, [券資比(%)] real NULL, 必填 int NOT NULL)\n"
        "INSERT INTO sysdctcs SELECT *, 0 FROM sysdctcs_old");
    // The old row lies in the window to be replaced. If its removal were kept although the insert
    // failed, the report would be empty here.
    Refresh("IX1");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    const Table rows = Report("IX1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], before_);
    // The row still lacks its balance, so the day remains due for the next refresh.
    EXPECT_EQ(rows[0][12], "NULL");
}

TEST_F(DailyChips, StartOperatorRecomputesADayWithoutItsMarginBalance) {
    const IndexCompileDef definition = Definition("IX1", "'T1'", "20230103");
    // With no report row for the day, the start day itself must be included.
    EXPECT_EQ(FunStr_ChipStartOperator(last_, definition, "QvLink"), ">=");
    Run("INSERT INTO sysdctcs (日期, 代號) VALUES (N'" + last_ + "', N'IX1')");
    EXPECT_EQ(FunStr_ChipStartOperator(last_, definition, "QvLink"), ">=");
    // A balance of 0 counts as present; only NULL makes the day due again. Testing for zero
    // instead would recompute an index without margin positions at each refresh.
    Run("UPDATE sysdctcs SET [資餘(張)] = 0 WHERE 代號 = N'IX1'");
    EXPECT_EQ(FunStr_ChipStartOperator(last_, definition, "QvLink"), ">");
}

}  // namespace
}  // namespace qv::indexes::testing
