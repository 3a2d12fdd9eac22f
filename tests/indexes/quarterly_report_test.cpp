#include "indexes/quarterly_report.h"

#include <gtest/gtest.h>

#include "aggregate_runs.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "statement_rows.h"

namespace qv::indexes::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class QuarterlyReport : public AggregateRun {
protected:
    void Refresh(const std::string& base_date) {
        Fun_ComputeIndexQuarterlyReport(Definition("IX1", "'T1','T2'", base_date), bar_, label_, "QvLink");
    }
    Table Report() {
        return Rows(
            "SELECT 年季, [營業收入淨額(百萬)], [營業毛利(百萬)], [IFRS營業收入淨額(百萬)], "
            "CAST([IFRS毛利率(%)] AS real), CASE WHEN RTIME IS NULL THEN 'no time' ELSE 'time' END "
            "FROM sysqproperty WHERE 代號 = N'IX1' ORDER BY 年季");
    }
};

TEST_F(QuarterlyReport, QuartersAfterTheLastStoredOneGetBothColumnSetsInOneRow) {
    ListStocks({"T1", "T2"});
    Run(StatementInsert("T1", "201501", {{"營業收入淨額(千)", 1200000}, {"營業毛利(千)", 300000}}) +
        StatementInsert("T2", "201501", {{"營業收入淨額(千)", 800000}, {"營業毛利(千)", 2500}}) +
        StatementInsert("T1", "201404", {{"營業收入淨額(千)", 1}}) +
        "INSERT INTO sysqproperty (代號, 年季, [營業收入淨額(百萬)]) VALUES (N'IX1', N'201404', 7)");
    SetSysData("NewQuarter", "201501");
    Refresh("20100115");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    const Table expected = {{"201404", "7", "NULL", "NULL", "NULL", "no time"},
                            {"201501", "2000", "302", "2000", "15.1", "time"}};
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(bar_.Max, 1);
    EXPECT_EQ(bar_.Value, 1);
    EXPECT_EQ(label_.Caption(), "計算 2015年 01季 - 產業季財報");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'PC01[_]temp%'"), "0");
}

TEST_F(QuarterlyReport, FirstRefreshStartsWithTheQuarterPublishedAYearBeforeTheBaseMonth) {
    ListStocks({"T1"});
    Run(StatementInsert("T1", "200802", {{"營業收入淨額(千)", 1000000}}) +
        StatementInsert("T1", "200803", {{"營業收入淨額(千)", 2000000}}) +
        StatementInsert("T1", "200804", {{"營業收入淨額(千)", 3000000}}));
    SetSysData("NewQuarter", "200804");
    Refresh("20100115");
    const Table rows = Rows(
        "SELECT 年季, [營業收入淨額(百萬)], CAST([營收季變動(%)] AS real) FROM sysqproperty "
        "WHERE 代號 = N'IX1' ORDER BY 年季");
    const Table expected = {{"200803", "2000", "100"}, {"200804", "3000", "50"}};
    EXPECT_EQ(rows, expected);
}

TEST_F(QuarterlyReport, NoNewestQuarterSettingComputesNothing) {
    Run("DELETE FROM sysdata WHERE keyname = N'NewQuarter'");
    Refresh("20230103");
    EXPECT_TRUE(Report().empty());
    EXPECT_EQ(bar_.Max, 1);
    EXPECT_EQ(bar_.Value, 1);
}

TEST_F(QuarterlyReport, FailedMemberStatementsStoreNoRowAndTheNextRefreshComputesTheQuarter) {
    ListStocks({"T1"});
    Run(StatementInsert("T1", "201501", {{"營業收入淨額(千)", 1200000}}));
    SetSysData("NewQuarter", "201501");
    Run("INSERT INTO sysqproperty (代號, 年季) VALUES (N'IX1', N'201404')");
    const std::string stock_list = catalogue::Views().View_A058;
    catalogue::Views().View_A058 = "no_such_stock_list";
    Refresh("20100115");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Report().size(), 1u);
    ASSERT_FALSE(ErrorLog().empty());
    EXPECT_EQ(ErrorLog().back(), "代號'IX1'計算[產業季財報]201501時資料查詢失敗，此期未存入，待下次計算時重算。");
    catalogue::Views().View_A058 = stock_list;
    Refresh("20100115");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    ASSERT_EQ(Report().size(), 2u);
    EXPECT_EQ(Report()[1][1], "1200");
}

}  // namespace
}  // namespace qv::indexes::testing
