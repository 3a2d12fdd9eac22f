// Main-table views built and run on the sample database: periods of every kind joined to the main rows,
// period conversion, ordering, hidden fields, custom fields and the analysis columns.
#include <gtest/gtest.h>

#include "catalogue/condition_sources.h"
#include "conditions/advanced_query_options.h"
#include "conditions/condition_lists.h"
#include "conditions/index_refresh.h"
#include "conditions/latest_period_value.h"
#include "conditions/main_table_sql.h"
#include "foundation/query_runner.h"
#include "foundation/ui_helpers.h"
#include "reports_database.h"

namespace qv::conditions {
namespace {

// The size test must come first: the sizes are unsigned, so subtracting a longer ending from a
// shorter text would wrap around.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Builds view texts and also runs them, so the tests can check both the wording of a join and the
// rows it yields.
class MainTableSql : public testing::ReportsDatabase {
protected:
    static MainTableRequest Request(const std::string& code = "2330") {
        MainTableRequest request;
        request.start_date = "20240628";
        request.code = code;
        return request;
    }

    // The rows of `sql`, failing the test when it does not run.
    std::vector<std::vector<std::string>> Run(const std::string& sql) {
        // An empty text means that the builder produced no view. This has to be an EXPECT, since a
        // gtest ASSERT cannot be used in a method that returns a value.
        EXPECT_FALSE(sql.empty());
        return Rows(sql);
    }
};

TEST_F(MainTableSql, MonthlyRowsShowEachMonthsLastClose) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009,M002", "單月營收(千),收盤價", "TOP 3", "1");
    const std::string sql = GFunStr_BuildMainTableSql(c, Request());
    // The daily price joins monthly rows through the newest date of each month, found by grouping
    // on the first six characters of the date.
    EXPECT_NE(sql.find(" LEFT OUTER JOIN (SELECT 日期,[收盤價] FROM (SELECT MAX(日期) AS 最大的日期 From sysdbase "
                       "WHERE (sysdbase.股票代號 = '2330') GROUP BY LEFT(日期, 6))"),
              std::string::npos)
        << sql;
    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 3u) << sql;
    EXPECT_EQ(rows[0][0], "202406");
    EXPECT_EQ(rows[2][0], "202404");
    for (const auto& row : rows) {
        // The expected close is read straight from the price table, so the test does not depend on
        // particular sample prices. Column 0 of a row is the period, which puts the fields at 1
        // and 2.
        const std::string last_close =
            Value("SELECT TOP 1 收盤價 FROM sysdbase WHERE 股票代號 = '2330' AND LEFT(日期, 6) = '" + row[0] +
                  "' ORDER BY 日期 DESC");
        EXPECT_EQ(row[2], last_close) << row[0];
        EXPECT_EQ(row[1],
                  Value("SELECT [單月營收(千)] FROM sysmian WHERE 股票代號 = '2330' AND 年月 = '" + row[0] + "'"));
    }
    // Both lists hold one entry per field, parted by a bar and in field order. 0^0 goes with the
    // main table's own column and 1^0 with the column of join [1]. Custom formulas use the same
    // positions.
    EXPECT_EQ(ConditionSql().ResultColumnPositions, "0^0|1^0");
    EXPECT_EQ(ConditionSql().ResultColumnSources, "[主表選出的資料表].[單月營收(千)]|[1].[收盤價]");
}

TEST_F(MainTableSql, QuarterlyAndYearlyRowsTakeTheirClosingMonthAndYearEnd) {
    ConditionDef quarterly =
        testing::MainTableQuery("M072", "Q", "M072,M002", "　母公司業主–稅後純益(千),收盤價", "TOP 2", "1");
    const auto quarters = Run(GFunStr_BuildMainTableSql(quarterly, Request()));
    ASSERT_EQ(quarters.size(), 2u);
    for (const auto& row : quarters) {
        // Turns a quarter into its closing month. 202402 gives 2 * 3 = 6 and so 202406. The fourth
        // quarter gives 2024012, with one digit too many, which is why the query below takes the
        // first four and the last two characters: 202412.
        const std::string month = row[0].substr(0, 4) + "0" + std::to_string(std::stoi(row[0].substr(4)) * 3);
        EXPECT_EQ(row[2], Value("SELECT TOP 1 收盤價 FROM sysdbase WHERE 股票代號 = '2330' AND LEFT(日期, 6) = '" +
                                month.substr(0, 4) + month.substr(month.size() - 2) + "' ORDER BY 日期 DESC"))
            << row[0];
    }
    ConditionDef yearly = testing::MainTableQuery("M014", "Y", "M014,M002", "現金股利(元),收盤價", "TOP 1", "1");
    const auto years = Run(GFunStr_BuildMainTableSql(yearly, Request()));
    ASSERT_EQ(years.size(), 1u);
    EXPECT_EQ(years[0][0], "2024");
    // The year's close is the newest price dated in that year, which need not be a date in
    // December.
    EXPECT_EQ(years[0][2], Value("SELECT TOP 1 收盤價 FROM sysdbase WHERE 股票代號 = '2330' AND 日期 LIKE '2024%' "
                                 "ORDER BY 日期 DESC"));
}

TEST_F(MainTableSql, DailyRowsTakeTheirMonthsAndQuartersValues) {
    // The kind "3" names its dates one by one. They are listed oldest first, but the rows come
    // back newest first.
    ConditionDef c = testing::MainTableQuery("M002", "D", "M002,M009,M072",
                                             "收盤價,單月營收(千),　母公司業主–稅後純益(千)", "20240329,20240628", "3");
    const std::string sql = GFunStr_BuildMainTableSql(c, Request());
    // A daily date reaches its quarter through the sysQ2M table, looked up by the two month digits
    // at position 5 of the date.
    EXPECT_NE(sql.find("(SELECT 季別 From sysQ2M WHERE 月份 = SUBSTRING(主表選出的資料表.日期, 5, 2))"),
              std::string::npos);
    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 2u) << sql;
    EXPECT_EQ(rows[0][0], "20240628");
    EXPECT_EQ(rows[0][2], Value("SELECT [單月營收(千)] FROM sysmian WHERE 股票代號 = '2330' AND 年月 = '202406'"));
    EXPECT_EQ(rows[0][3], "NULL");  // the second quarter is not out yet
    // The date 20240329 lies in month 202403 and quarter 202401, so the two joined values are
    // looked up under different keys.
    EXPECT_EQ(rows[1][0], "20240329");
    EXPECT_EQ(rows[1][2], Value("SELECT [單月營收(千)] FROM sysmian WHERE 股票代號 = '2330' AND 年月 = '202403'"));
    EXPECT_EQ(rows[1][3],
              Value("SELECT [　母公司業主–稅後純益(千)] FROM sysgfld WHERE 股票代號 = '2330' AND 年季 = '202401'"));
}

TEST_F(MainTableSql, ConvertedDailyRowsKeepTheLastDateOfEachMonth) {
    ConditionDef c = testing::MainTableQuery("M002", "D", "M002", "收盤價", "TOP 3", "1");
    c.欄位轉換日期方式 = "月";
    const std::string sql = GFunStr_BuildMainTableSql(c, Request());
    // After conversion the first column is the year and month instead of the full date. A result
    // of 0 from rfind with start 0 means that the text begins with this prefix.
    EXPECT_EQ(sql.rfind("SELECT Top 100 Percent  left([主表選出的資料表].日期,6) as 年月,", 0), 0u) << sql;
    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"202406", Value("SELECT 收盤價 FROM sysdbase WHERE 股票代號 = '2330' "
                                                                 "AND 日期 = '20240628'")}));
    EXPECT_EQ(rows[1][0], "202405");
    EXPECT_EQ(rows[1][1], Value("SELECT TOP 1 收盤價 FROM sysdbase WHERE 股票代號 = '2330' AND 日期 LIKE '202405%' "
                                "ORDER BY 日期 DESC"));
    // The builder can rewrite this field of the caller's definition, as the next test shows, but a
    // daily table converted to 月 must leave it as it was.
    EXPECT_EQ(c.欄位轉換日期方式, "月");
}

TEST_F(MainTableSql, WholeMonthsOnAMonthlyTableAreNoConversion) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009", "單月營收(千)", "TOP 2", "1");
    c.欄位轉換日期方式 = "整月";
    const std::string sql = GFunStr_BuildMainTableSql(c, Request());
    // The main rows are monthly already, so the builder changes 整月 to 月 in the caller's own
    // definition and reads the plain month column, with no regrouping.
    EXPECT_EQ(c.欄位轉換日期方式, "月");
    EXPECT_EQ(
        sql.rfind("SELECT Top 100 Percent  [主表選出的資料表].年月,[主表選出的資料表].[單月營收(千)] as "
                  "[單月營收(千)]  from    (SELECT 年月,[單月營收(千)] From  sysmian  WHERE (股票代號 = '2330')) as "
                  "主表選出的資料表   where [主表選出的資料表].年月<>''  and [主表選出的資料表].年月 in (select TOP 2 "
                  "年月 from  sysmian WHERE (sysmian.股票代號 = '2330') GROUP BY 年月 order by 年月 DESC )    ORDER "
                  "BY [主表選出的資料表].年月 DESC ",
                  0),
        0u)
        << sql;
}

TEST_F(MainTableSql, ViewModesOneAndFourGiveTheSameText) {
    ConditionDef one = testing::MainTableQuery("M009", "M", "M009,M002", "單月營收(千),收盤價", "TOP 3", "1");
    // The copy is taken before either build, because building may change the definition it is
    // given.
    ConditionDef four = one;
    four.檢視方式 = "4";
    EXPECT_EQ(GFunStr_BuildMainTableSql(one, Request()), GFunStr_BuildMainTableSql(four, Request()));
}

TEST_F(MainTableSql, ASecondMainTableFieldIsJoinedAndAHiddenFieldKeepsItsSourceAndSortKey) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009,M009", "單月營收(千),累計營收(千)", "TOP 3", "1");
    // The state and sort lists line up with the fields by position: the second field is hidden by
    // 0, and its sort entry 2 asks for descending order.
    c.欄位顯示狀態 = "1|0";
    c.欄位排序方式 = "|2";
    MainTableRequest report = Request();
    report.report_flag = true;
    const std::string sql = GFunStr_BuildMainTableSql(c, report);
    // With the report flag set, the hidden field leaves the select list. Its join must stay, since
    // the ORDER BY still refers to [1], and its source stays listed so that positions keep
    // matching the fields.
    EXPECT_EQ(sql.find("[1].[累計營收(千)] as"), std::string::npos) << sql;
    EXPECT_NE(
        sql.find(" LEFT OUTER JOIN (SELECT 年月,[累計營收(千)] FROM  sysmian WHERE (sysmian.股票代號 = '2330')) AS "
                 "[1] ON 主表選出的資料表.年月 = [1].年月"),
        std::string::npos)
        << sql;
    EXPECT_TRUE(EndsWith(sql, " order by [1].[累計營收(千)] Desc ")) << sql;
    EXPECT_EQ(ConditionSql().ResultColumnSources, "[主表選出的資料表].[單月營收(千)]|[1].[累計營收(千)]");
    EXPECT_EQ(Run(sql).size(), 3u);

    // Without the report flag the same definition selects the hidden field after all, and the
    // order falls back to the period, newest first.
    report.report_flag = false;
    const std::string probe = GFunStr_BuildMainTableSql(c, report);
    EXPECT_NE(probe.find("[1].[累計營收(千)] as [累計營收(千)]"), std::string::npos);
    EXPECT_TRUE(EndsWith(probe, "   ORDER BY [主表選出的資料表].年月 DESC ")) << probe;
}

TEST_F(MainTableSql, AscendingReportDatesWrapTheStatement) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009", "單月營收(千)", "TOP 3", "1");
    // The inner statement must still pick the newest three months before the outer one turns them
    // around. Sorting ascending inside would make TOP 3 take the oldest months of the table
    // instead.
    AdvancedQueryOptions().CustomReportDatesAscending = 1;
    const std::string sql = GFunStr_BuildMainTableSql(c, Request());
    EXPECT_EQ(sql.rfind("select top 100 percent * from (SELECT Top 100 Percent ", 0), 0u);
    EXPECT_TRUE(EndsWith(sql, ") as [結果] order by 年月")) << sql;
    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "202404");
    EXPECT_EQ(rows[2][0], "202406");
}

TEST_F(MainTableSql, DateRangeWithinTheRequestWindowAndTheWholeListWhenOpen) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009", "單月營收(千)", "202401-202403", "3");
    MainTableRequest request = Request();
    // The definition covers 202401 to 202403 and the request 202402 to 202403, so the two months
    // in both ranges remain.
    request.start_date = "202402";
    request.end_date = "202403";
    EXPECT_EQ(Run(GFunStr_BuildMainTableSql(c, request)).size(), 2u);
    // With both request dates empty, the result has as many rows as the code has months, and the
    // range given in the definition does not cut it.
    request.start_date.clear();
    request.end_date.clear();
    EXPECT_EQ(Run(GFunStr_BuildMainTableSql(c, request)).size(),
              static_cast<std::size_t>(std::stoi(Value("SELECT COUNT(*) FROM sysmian WHERE 股票代號 = '2330'"))));
}

TEST_F(MainTableSql, CustomFieldsBecomeExpressionsOverTheirColumns) {
    ConditionDef c =
        testing::MainTableQuery("M009", "M", "M009,M009,,", "單月營收(千),累計營收(千),兩倍,大於", "TOP 2", "1");
    // Formulas and conditions line up with the four fields, and the first two entries are empty
    // because those are plain columns. [0^0] becomes the main table's column and [1^0] the column
    // of join [1].
    c.自訂欄位公式 = "||[0^0]*2|[1^0]";
    c.自訂欄位where條件 = "|||[0^0]>0";
    const std::string sql = GFunStr_BuildMainTableSql(c, Request());
    EXPECT_NE(sql.find("[主表選出的資料表].[單月營收(千)]*2 AS [兩倍]"), std::string::npos) << sql;
    EXPECT_NE(
        sql.find(" CASE WHEN [主表選出的資料表].[單月營收(千)]>0 THEN [1].[累計營收(千)] ELSE NULL END  AS [大於]"),
        std::string::npos)
        << sql;
    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 2u);
    // The period takes column 0, so the doubled field, third in the list, is column 3. The
    // conditional field in column 4 equals column 2 because the month's revenue is above zero.
    EXPECT_EQ(std::stod(rows[0][3]), 2 * std::stod(rows[0][1]));
    EXPECT_EQ(rows[0][4], rows[0][2]);
}

TEST_F(MainTableSql, NoFieldOfTheMainTableBuildsNothing) {
    // The main table is M014 but the only field belongs to M009, so there is no column to build
    // the main rows from and the text is empty.
    ConditionDef c = testing::MainTableQuery("M014", "Y", "M009", "單月營收(千)", "TOP 2", "1");
    EXPECT_EQ(GFunStr_BuildMainTableSql(c, Request()), "");
}

TEST_F(MainTableSql, AQuotedCodeListGivesTheOverviewItsFirstCode) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009", "單月營收(千)", "TOP 1", "1");
    ConditionBuildRequest request;
    // The overview shows one code, so the first of the list is taken and its quotes are removed
    // before it is written as a value.
    const std::string sql = BuildMainTableView(c, request, "'2330','1101'");
    EXPECT_NE(sql.find("(股票代號 = '2330')"), std::string::npos) << sql;
    EXPECT_EQ(Run(sql).size(), 1u);
}

TEST_F(MainTableSql, AQuoteInTheCodeStaysInsideItsValue) {
    ConditionDef c = testing::MainTableQuery("M009", "M", "M009,M002", "單月營收(千),收盤價", "TOP 3", "1");
    // If the quote ended the literal, the filter would read = '2330' or ''='' and match all rows.
    // An empty result shows the whole text was compared as one code, and QueryOk rules out that it
    // is empty because the statement failed.
    const std::string sql = GFunStr_BuildMainTableSql(c, Request("2330' or ''='"));
    EXPECT_TRUE(Run(sql).empty());
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
}

TEST_F(MainTableSql, PortfolioIndexFieldsAreRefreshedFirstAndACancelStopsTheBuild) {
    struct Call {
        std::string codes, report, face;
        bool allow = false, auto_recalc = false;
    };
    std::vector<Call> calls;
    bool cancel = false;
    // The callback stands in for the real refresh and records what the builder passes. It holds
    // calls and cancel by reference, so setting cancel later changes how the next build goes, and
    // it must not outlive this test.
    SetIndexTablesRefresh([&](const std::string& codes, ui::ProgressBar&, ui::Control&, bool allow, const std::string&,
                              std::string&, bool auto_recalc, const std::string& report, const std::string& face) {
        calls.push_back({codes, report, face, allow, auto_recalc});
        // Setting this shared flag during the refresh is how a cancel reaches the builder, which
        // looks at it once the callback returns.
        if (cancel) foundation::UiHelpers().CancelRequestFlag = "2";
    });
    AdvancedQueryOptions().IndexAutoRecalcDailyIndex = 1;
    catalogue::SetConditionSources({&FunStr_LatestValueNotAfter, &FunStr_ConditionListSql});  // index names
    ConditionDef c = testing::MainTableQuery("B021", "D", "B021,M002", "收盤價,收盤價", "TOP 3", "1");
    MainTableRequest request = Request("S00130");
    request.compute_flag = true;
    EXPECT_FALSE(GFunStr_BuildMainTableSql(c, request).empty());
    // One refresh is expected although the view has two fields, since just B021 is an index field.
    // It receives the request's code, the field's report and the face H.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].codes, "S00130");
    EXPECT_EQ(calls[0].report, "B021");
    EXPECT_EQ(calls[0].face, "H");
    EXPECT_TRUE(calls[0].allow && calls[0].auto_recalc);

    cancel = true;
    // A cancelled refresh gives an empty text, the same result as a view that cannot be built.
    EXPECT_EQ(GFunStr_BuildMainTableSql(c, request), "");
    // Removes the callback while the locals it refers to still exist, so later builds cannot call
    // into them.
    SetIndexTablesRefresh({});
}

}  // namespace
}  // namespace qv::conditions
