// Classification and market analyses built and run on the sample database, and their column texts.
#include <gtest/gtest.h>

#include "catalogue/table_description.h"
#include "conditions/advanced_query_options.h"
#include "conditions/classification_analysis.h"
#include "conditions/main_table_sql.h"
#include "conditions/market_analysis.h"
#include "foundation/query_runner.h"
#include "platform/vb/text.h"
#include "reports_database.h"

namespace qv::conditions {
namespace {

constexpr const char* kPrefix = "PC01_temp2024/06/28 09:30:00";

TEST(ClassificationColumns, DefaultSumPlainOrOverEveryMember) {
    const auto plain =
        GFunStr_BuildTotalColumns("[收盤價],[股票名稱]", 1, "@a", "True,True", 0, "收盤價,股票名稱", "5,202");
    EXPECT_EQ(plain[0], " ROUND(SUM(cast([收盤價] as float)), 2) AS [收盤價]");
    EXPECT_EQ(plain[1], " [總計:收盤價]");
    // Without the keep flag a False entry is read as True.
    EXPECT_EQ(GFunStr_BuildTotalColumns("[收盤價]", 1, "@a", "False", 0, "收盤價", "5")[0], plain[0]);
    const auto every = GFunStr_BuildTotalColumns("[收盤價]", 1, "@a", "False", -1, "收盤價", "5");
    EXPECT_EQ(every[0],
              " CASE WHEN @a=COUNT([收盤價]) THEN ROUND(SUM(cast([收盤價] as float)), 2) ELSE NULL END AS [收盤價]");
    const auto average = GFunStr_BuildTotalColumns("[收盤價]", 3, "@a", "", 0, "收盤價", "5");
    EXPECT_EQ(average[0], " ROUND((SUM(cast([收盤價] as float)))/3, 2) AS [收盤價]");
    EXPECT_EQ(average[1], " [平均合計:收盤價]");
}

TEST(ClassificationColumns, AggregateRecordsChooseTheAggregate) {
    AggregateColumnDefs() = {{"", "A", ""}, {"成交", "A", "*"}, {"股本", "X", ""}};
    const auto columns = GFunStr_BuildTotalColumns("[成交量],[股本(百萬)],[收盤價]", 3, "@a", "", 0,
                                                   "成交量,股本(百萬),收盤價", "3,5,5");
    EXPECT_EQ(columns[0],
              " ROUND((AVG([成交量]))*3, 2) AS [成交量],, ROUND((SUM(cast([收盤價] as float)))/3, 2) AS [收盤價]");
    EXPECT_EQ(columns[1], " [累計平均:成交量],, [平均合計:收盤價]");
    AggregateColumnDefs().clear();
}

TEST(ClassificationColumns, FinalColumnUnderItsResultNameOrTheTablesValueExpression) {
    EXPECT_EQ(GFunStr_BuildCaseColumns("[收盤價]", " [總計:收盤價]", "", "", ""),
              (std::array<std::string, 2>{"[收盤價] AS  [總計:收盤價]", " [總計:收盤價]"}));
    EXPECT_EQ(
        GFunStr_BuildCaseColumns("[收盤價]", " [總計:收盤價]", "[收盤價]/2", "[收盤價]>0", ""),
        (std::array<std::string, 2>{" CASE WHEN [收盤價]>0 THEN [收盤價]/2 ELSE NULL END AS [收盤價]", "[收盤價]"}));
    EXPECT_EQ(GFunStr_BuildCaseColumns("[收盤價]", " [總計:收盤價]", "[收盤價]/2", "", ""),
              (std::array<std::string, 2>{"[收盤價]/2 AS [收盤價]", "[收盤價]"}));
    EXPECT_EQ(GFunStr_BuildCaseColumns("[收盤價],[開盤價]", " [總計:收盤價]", "", "", "0|1"),
              (std::array<std::string, 2>{"", ""}));
}

class AnalysisSql : public testing::ReportsDatabase {};

TEST_F(AnalysisSql, ClassificationSumsEveryMemberPerPeriodThroughTheDeclareBatch) {
    const catalogue::TableDescription d = catalogue::FunAry_TableDefDescription("M002");
    IndustryAnalysisRequest request{"",   "股票代號", "'2330','1101'",     "M002", d[11], d[12],
                                    "D",  "3",        "20240626,20240627", "",     "",    d[13],
                                    d[1], "收盤價"};
    const auto result = GFun_BuildIndustryAnalysisSql(request, 0);
    EXPECT_EQ(result[0], "總計:收盤價");
    EXPECT_EQ(result[1], std::string("[") + kPrefix + "自訂表分類結果0]");
    const auto rows = Rows("SELECT 日期, [總計:收盤價] FROM " + result[1] + " ORDER BY 日期");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "20240626");
    EXPECT_DOUBLE_EQ(std::stod(rows[0][1]),
                     std::stod(Value("SELECT SUM(收盤價) FROM sysdbase WHERE 日期 = '20240626' AND 股票代號 IN "
                                     "('2330','1101')")));
}

TEST_F(AnalysisSql, ViewSevenJoinsAnAnalysisColumnBesideOneCodesColumn) {
    ConditionDef c = testing::MainTableQuery("M002", "D", "M002,M002", "收盤價,收盤價", "TOP 3", "1");
    c.檢視方式 = "7";
    c.多欄指定個股方式 = "1|2";
    c.多欄指定個股 = "2330|'2330','1101'";
    MainTableRequest request;
    request.start_date = "20240628";
    const std::string sql = GFunStr_BuildMainTableSql(c, request);
    EXPECT_NE(sql.find(std::string(" LEFT OUTER JOIN (SELECT 日期,[總計:收盤價] FROM   [") + kPrefix +
                       "自訂表分類結果0]) AS [1] ON 主表選出的資料表.日期 = [1].日期"),
              std::string::npos)
        << sql;
    const auto rows = Rows(sql);
    ASSERT_EQ(rows.size(), 3u) << sql;
    const std::string close_1101 =
        Value("SELECT 收盤價 FROM sysdbase WHERE 股票代號 = '1101' AND 日期 = '" + rows[0][0] + "'");
    EXPECT_DOUBLE_EQ(std::stod(rows[0][2]), std::stod(rows[0][1]) + std::stod(close_1101));
}

ConditionDef Comparison(const std::string& dates, const std::string& kind) {
    ConditionDef c = testing::MainTableQuery("M002", "D", "M002", "收盤價", dates, kind);
    c.檢視方式 = "7";
    c.單項目比較欄位 = "股票名稱";
    return c;
}

TEST_F(AnalysisSql, MarketAnalysisPutsEachPeriodInAColumn) {
    ConditionDef c = Comparison("20240603-20240605", "3");
    const std::string sql = GFunStr_BuildMarketAnalysisSql(c, "2330");
    EXPECT_EQ(sql.find("LEFT OUTER JOIN"), std::string::npos) << sql;
    EXPECT_EQ(ConditionSql().ResultColumnLabels, "2024/06/05|2024/06/04|2024/06/03");
    EXPECT_EQ(ConditionSql().ResultColumnPositions, "0^0|0^0|0^0");
    const auto rows = Rows(sql);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 4u);
    EXPECT_EQ(rows[0][1], Value("SELECT 收盤價 FROM sysdbase WHERE 股票代號 = '2330' AND 日期 = '20240605'"));
    EXPECT_EQ(rows[0][3], Value("SELECT 收盤價 FROM sysdbase WHERE 股票代號 = '2330' AND 日期 = '20240603'"));
}

TEST_F(AnalysisSql, MonthsAndQuartersAreLabelledWithTheDateSeparatorToo) {
    // The newest month and quarter of 2330: a month is its year and month, a quarter its year, "0" and the
    // quarter, both labelled year/two digits.
    struct Case {
        const char* table;
        const char* period;
        const char* field;
        const char* newest;
    };
    const Case cases[] = {
        {"M009", "M", "單月營收(千)", "select max(年月) from sysmian where 股票代號 = '2330'"},
        {"M072", "Q", "稅後純益(千)", "select max(年季) from sysgfld where 股票代號 = '2330'"},
    };
    for (const Case& c : cases) {
        const std::string newest = Value(c.newest);
        ASSERT_EQ(newest.size(), 6u) << c.table;
        ConditionDef query = testing::MainTableQuery(c.table, c.period, c.table, c.field, "TOP 1", "1");
        query.檢視方式 = "7";
        query.單項目比較欄位 = "股票名稱";
        ASSERT_EQ(GFunStr_BuildMarketAnalysisSql(query, "2330").rfind("SELECT", 0), 0u) << c.table;
        EXPECT_EQ(ConditionSql().ResultColumnLabels, newest.substr(0, 4) + "/" + newest.substr(4, 2)) << c.table;
    }
}

TEST_F(AnalysisSql, ThirtyPeriodsMakeTwoCombinedTablesOldestFirstWhenAsked) {
    AdvancedQueryOptions().SingleCompareDatesAscending = 1;
    AdvancedQueryOptions().DateWithSlashes = 0;
    ConditionDef c = Comparison("TOP 30", "1");
    const std::string sql = GFunStr_BuildMarketAnalysisSql(c, "2330");
    EXPECT_NE(sql.find(std::string(" LEFT OUTER JOIN [") + kPrefix + "組合市場分析資料表2] ON"), std::string::npos)
        << sql;
    const auto rows = Rows(sql);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 31u);
    const auto dates = Rows("SELECT TOP 30 日期, 收盤價 FROM sysdbase WHERE 股票代號 = '2330' ORDER BY 日期");
    EXPECT_EQ(rows[0][1], dates[0][1]);
    EXPECT_EQ(rows[0][30], dates[29][1]);
    EXPECT_EQ(vb::Split(ConditionSql().ResultColumnLabels, "|").front(), dates[0][0]);
}

TEST_F(AnalysisSql, MarketAnalysisWithoutPeriodsAnswersTheEmptyColumn) {
    ConditionDef c = Comparison("20990101-20990105", "3");
    EXPECT_EQ(GFunStr_BuildMarketAnalysisSql(c, "2330"), "SELECT '' as 股票名稱");
}

}  // namespace
}  // namespace qv::conditions
