#include "indexes/monthly_revenue.h"

#include <gtest/gtest.h>

#include "aggregate_runs.h"
#include "foundation/query_runner.h"

namespace qv::indexes::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class MonthlyRevenue : public AggregateRun {
protected:
    // January 2024 of two members (T9 is not in the stock list), December 2023 stored already.
    void WriteJanuary2024() {
        ListStocks({"T1", "T2"});
        const std::string day = Value("SELECT MAX(日期) FROM sysdbase WHERE 日期 LIKE '202401%'");
        Run("INSERT INTO sysmian (股票代號, 年月, [單月營收(千)], [去年單月營收(千)], [累計營收(千)], "
            "[去年累計營收(千)]) "
            "VALUES (N'T1', N'202401', 2500000, 2000000, 2500000, 2000000), "
            "(N'T2', N'202401', 1000000, NULL, 1000000, 1000000), (N'T9', N'202401', 900000000, 1, 1, 1), "
            "(N'T1', N'202312', 2800000, NULL, NULL, NULL)\n"
            "INSERT INTO sysfine (股票代號, 年月, [機構估稅後純益(百萬)]) VALUES (N'T1', N'202401', 120.5), "
            "(N'T2', N'202401', 79.5), (N'T1', N'202312', 160)\n"
            "INSERT INTO sysgfld (股票代號, 年季, [稅後純益(千)], [　母公司業主–稅後純益(千)]) VALUES "
            "(N'T1', N'202303', 1, 150000), (N'T1', N'202302', 1, 100000), (N'T2', N'202301', 1, 100000), "
            "(N'T2', N'202204', 1, 50000), (N'T1', N'202203', 1, 999999999)\n"
            "INSERT INTO sysdbase (股票代號, 日期, [股本(百萬)], [總市值(億)]) VALUES (N'T1', N'" +
            day + "', 1000, 30), (N'T2', N'" + day +
            "', 500, 15)\n"
            "INSERT INTO sysmndbsic (年月, 代號, [單月營收(百萬)]) VALUES (N'202312', N'IX1', 1)");
        SetSysData("NewMonth", "202401");
    }
    Table Report() {
        // The columns that receive single-precision numbers are read back as such.
        return Rows(
            "SELECT 年月, [單月營收(百萬)], CAST([單月營收年成長(%)] AS real), CAST([單月營收月變動 (%)] AS real), "
            "[累計營收(百萬)], CAST([累計營收成長(%)] AS real), CAST([預估年稅後盈餘(百萬)] AS real), "
            "CAST([預估盈餘比上月增減(%)] AS real), CAST([產業總股本(百萬)] AS real), "
            "CAST([產業總市值(百萬)] AS real), CAST([產業本益比(預估)] AS real), [近四季稅後盈餘(百萬)], "
            "[IFRS近四季稅後盈餘(百萬)], CAST([IFRS產業本益比(近四季)] AS real) FROM sysmndbsic "
            "WHERE 代號 = N'IX1' ORDER BY 年月");
    }
};

TEST_F(MonthlyRevenue, OneMonthOfTwoMembersAfterTheLastStoredMonth) {
    WriteJanuary2024();
    Fun_ComputeIndexMonthlyRevenue(Definition("IX1", "'T1','T2','T9'", "20230103"), bar_, label_, "QvLink");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    const Table expected = {
        {"202312", "1", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        // Revenue 3,500 million against 2,000 a year earlier and 2,800 a month earlier; estimates 200
        // against 160; the four quarters up to the third of 2023 (published by January) give 400; the
        // members' capital 1,500 and market value 45 hundred millions on the month's last quote day.
        {"202401", "3500", "75", "25", "3500", "16.67", "200", "25", "1500", "4500", "22.5", "NULL", "400", "11.25"},
    };
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(bar_.Value, bar_.Max);
    EXPECT_EQ(bar_.Max, 2);
    EXPECT_EQ(label_.Caption(), "(IX1)計算 2024年 01月 - 產業月營收");
}

TEST_F(MonthlyRevenue, NothingDueWhenTheNewestMonthIsStoredAndNoneWithoutTheSetting) {
    WriteJanuary2024();
    SetSysData("NewMonth", "202312");
    Fun_ComputeIndexMonthlyRevenue(Definition("IX1", "'T1','T2'", "20230103"), bar_, label_, "QvLink");
    EXPECT_EQ(Report().size(), 1u);
    Run("DELETE FROM sysdata WHERE keyname = N'NewMonth'");
    Fun_ComputeIndexMonthlyRevenue(Definition("IX2", "'T1','T2'", "20230103"), bar_, label_, "QvLink");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysmndbsic WHERE 代號 = N'IX2'"), "0");
    EXPECT_EQ(bar_.Max, 1);
    EXPECT_EQ(bar_.Value, 1);
}

TEST_F(MonthlyRevenue, FailedSourceStoresNothingForTheMonthAndTheNextRefreshComputesIt) {
    WriteJanuary2024();
    Run("SELECT * INTO sysfine_away FROM sysfine\nDROP TABLE sysfine");
    Fun_ComputeIndexMonthlyRevenue(Definition("IX1", "'T1','T2'", "20230103"), bar_, label_, "QvLink");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Report().size(), 1u);
    ASSERT_FALSE(ErrorLog().empty());
    EXPECT_EQ(ErrorLog().back(),
              "代號'IX1'計算[產業月營收與預估盈餘]202401時資料查詢失敗，此期未存入，待下次計算時重算。");
    Run("SELECT * INTO sysfine FROM sysfine_away");
    Fun_ComputeIndexMonthlyRevenue(Definition("IX1", "'T1','T2'", "20230103"), bar_, label_, "QvLink");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    ASSERT_EQ(Report().size(), 2u);
    EXPECT_EQ(Report()[1][6], "200");
}

TEST_F(MonthlyRevenue, FirstRefreshStartsTwelveMonthsBeforeTheBaseMonthAndUsesClassicColumnsBefore2013) {
    ListStocks({"T1"});
    Run("INSERT INTO sysmian (股票代號, 年月, [單月營收(千)]) VALUES (N'T1', N'200812', 1000), (N'T1', N'200901', "
        "2500), "
        "(N'T1', N'201212', 3500), (N'T1', N'201301', 4500)\n"
        "INSERT INTO sysgfld (股票代號, 年季, [稅後純益(千)], [　母公司業主–稅後純益(千)]) VALUES "
        "(N'T1', N'201203', 2000, 3000)");
    SetSysData("NewMonth", "201301");
    Fun_ComputeIndexMonthlyRevenue(Definition("IX3", "'T1'", "20100115"), bar_, label_, "QvLink");
    const Table rows = Rows(
        "SELECT 年月, [單月營收(百萬)], [近四季稅後盈餘(百萬)], [IFRS近四季稅後盈餘(百萬)] "
        "FROM sysmndbsic WHERE 代號 = N'IX3' AND 年月 IN ('200812', '200901', '201212', '201301') "
        "ORDER BY 年月");
    // December 2008 is the start month itself and is not computed; 2,500 thousand is 2 million and
    // 4,500 thousand 4 (half to even). No quarter up to the third of 2008 is held: no trailing profit.
    const Table expected = {
        {"200901", "2", "NULL", "NULL"}, {"201212", "4", "2", "NULL"}, {"201301", "4", "NULL", "3"}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysmndbsic WHERE 代號 = N'IX3'"),
              Value("SELECT COUNT(DISTINCT 年月) FROM sysmian WHERE 年月 > '200812' AND 年月 <= '201301'"));
}

}  // namespace
}  // namespace qv::indexes::testing
