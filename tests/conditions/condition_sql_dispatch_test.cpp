/*
 * Checks how a condition definition is sent to one of three SQL builders and how the columns of
 * the resulting statement are found out. The fixture puts in builders that return their own name
 * and the code text they were given, so "main:'2330'" shows the choice without real SQL. The probe
 * builds a statement, runs it in a form that returns no rows and records the column names and the
 * ordinals of the numbered columns. Builders, ConditionSql() and WizardStart() hold state between
 * calls, so the order of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "conditions/column_probe.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"

namespace qv::conditions::testing {
namespace {

// Builders that answer which one ran and with which code text.
class ConditionSqlDispatch : public ConditionsDatabase {
protected:
    ConditionSqlDispatch() {
        for (const auto& [which, name] :
             {std::pair{ConditionBuilder::MainTable, "main"}, std::pair{ConditionBuilder::MarketAnalysis, "market"},
              std::pair{ConditionBuilder::List, "list"}}) {
            // The builder stays registered after the loop ends, so it keeps its own string copy of
            // the name.
            SetConditionSqlBuilder(
                which, [name = std::string(name)](ConditionDef&, const ConditionBuildRequest&,
                                                  const std::string& code_text) { return name + ":" + code_text; });
        }
    }
    ~ConditionSqlDispatch() override {
        for (ConditionBuilder which :
             {ConditionBuilder::MainTable, ConditionBuilder::MarketAnalysis, ConditionBuilder::List})
            SetConditionSqlBuilder(which, {});
    }

    // The request is left at its defaults, so the codes can come only from the query or from
    // shared state.
    static std::string Build(ConditionDef& query, bool& transposed) {
        return GFunStr_BuildConditionSql(ConditionBuildRequest{}, transposed, query);
    }
};

TEST_F(ConditionSqlDispatch, ViewModesChooseTheirBuilderAndCodes) {
    ConditionDef query;
    query.StockId = "'2330'";
    bool transposed = false;
    for (const char* mode : {"1", "4", "7"}) {
        query.檢視方式 = mode;
        EXPECT_EQ(Build(query, transposed), "main:'2330'") << mode;
    }
    // The view mode is still "7" from the loop. Setting this field alone moves the same query from
    // the main builder to the market builder.
    query.單項目比較欄位 = "收盤價";
    EXPECT_EQ(Build(query, transposed), "market:'2330'");
    // The code of a kind "2" command takes the place of the query's own.
    ConditionSql().WhereCodeValue = "'2454'";
    EXPECT_EQ(Build(query, transposed), "market:'2454'");

    // A list view with its own codes ignores its sample.
    WizardStart().CurrentSampleCode = "A225";
    query.ListType = "B001";
    for (const char* mode : {"2", "5"}) {
        // WhereCodeValue was set to '2454' above and this test does not clear it, yet the list
        // builder receives the query's own '2330'.
        query.檢視方式 = mode;
        EXPECT_EQ(Build(query, transposed), "list:'2330'") << mode;
    }
    EXPECT_EQ(WizardStart().CurrentSampleCode, "A225");

    // Any other view mode builds nothing, after handing back the transposed flag.
    query.檢視方式 = "3";
    query.是否轉置 = true;
    // transposed can only have become true here by being copied from the query, since the flag was
    // not set for the calls before.
    EXPECT_EQ(Build(query, transposed), "");
    EXPECT_TRUE(transposed);
}

TEST_F(ConditionSqlDispatch, AListViewWithoutCodesWorksOnItsSampleSelection) {
    ConditionDef query;
    query.檢視方式 = "2";
    query.ListType = "B001";
    // Starts as true so that false afterwards proves the call wrote the flag.
    bool transposed = true;
    const std::string sql = Build(query, transposed);
    EXPECT_FALSE(transposed);
    // With no codes in the query, its ListType becomes the current sample and that sample's
    // selection is used as the code text.
    EXPECT_EQ(WizardStart().CurrentSampleCode, "B001");
    EXPECT_EQ(sql, "list:" + catalogue::SampleMembers().GroupSampleSelection);
    // The comparison above would also hold if both sides were empty. Looking for a known code
    // rules that out.
    EXPECT_NE(sql.find("'2330'"), std::string::npos);
}

TEST_F(ConditionSqlDispatch, AViewModeWithoutItsBuilderBuildsNothingAndSaysSo) {
    SetConditionSqlBuilder(ConditionBuilder::MainTable, {});
    ConditionDef query;
    query.檢視方式 = "1";
    bool transposed = false;
    // An empty builder slot is not called. The result is empty and the log names the view mode.
    EXPECT_EQ(Build(query, transposed), "");
    EXPECT_NE(foundation::Logs().UnusualLog.find("進階查詢檢視方式1尚無可建立SQL的函式"), std::string::npos);
}

TEST_F(ConditionSqlDispatch, OnlyTheFirstFullSelectOfAnyCaseBecomesAZeroRowSelect) {
    // The search ignores case, but the replacement is written in capitals. The second select after
    // the union keeps its TOP 100 PERCENT.
    EXPECT_EQ(ZeroRowProbeSql("select top 100 percent a from t union all SELECT TOP 100 PERCENT b from u"),
              "SELECT TOP 0 a from t union all SELECT TOP 100 PERCENT b from u");
    EXPECT_EQ(ZeroRowProbeSql("select a from t"), "select a from t");
}

TEST_F(ConditionSqlDispatch, ProbedColumnsNumberOnlyTheNonTextOnes) {
    struct Case {
        const char* select;
        const char* names;
        const char* ordinals;
    };
    // In the first case a gets 0 and c gets 1, while the text column b between them leaves an
    // empty place: "0||1". The two text columns ahead of a leave no place at all, so ordinals
    // cannot be matched to names by position.
    const Case cases[] = {
        {"select 股票代號, 股票名稱, cast(1.5 as decimal(9,2)) as a, cast(N'x' as nvarchar(4)) as b, 3 as c",
         "股票代號|股票名稱|a|b|c", "0||1"},
        // The first column takes no place when it is text, key or not; a number first is ordinal 0.
        {"select cast(N'x' as nvarchar(4)) as b, 3 as c", "b|c", "0"},
        {"select 3 as c, 股票代號", "c|股票代號", "0"},
        // Only Unicode text is text: varchar and char columns are numbered.
        {"select 股票代號, cast('x' as varchar(4)) as v, cast('y' as char(2)) as w, cast(N'20240102' as nvarchar(8)) "
         "as 日期",
         "股票代號|v|w|日期", "0|1"},
    };
    for (const Case& c : cases) {
        // The where clause returns no rows, since names and types can be read from the recordset
        // without any.
        auto recordset = foundation::FunRs_Execute(std::string(c.select) + " from sysb001 where 1=0", "錯誤'134'：");
        ASSERT_TRUE(recordset) << c.select;
        Sub_RecordResultColumns(*recordset);
        EXPECT_EQ(ConditionSql().ResultColumnNames, c.names) << c.select;
        EXPECT_EQ(ConditionSql().ResultColumnOrdinals, std::string(c.ordinals)) << c.select;
    }
}

TEST_F(ConditionSqlDispatch, TheProbeRunsTheStatementOfTheLatestTradingDateWithNoRows) {
    std::string seen_date;
    SetConditionSqlBuilder(ConditionBuilder::MainTable,
                           [&seen_date](ConditionDef&, const ConditionBuildRequest& request, const std::string&) {
                               // Keeps the date the caller filled in. The test passes no date
                               // itself, so it must come from the newest row of the daily quote
                               // view.
                               seen_date = request.from_date;
                               return "SELECT TOP 100 PERCENT 股票代號, 日期, 收盤價 as [0^0] from " +
                                      catalogue::Catalogue().DailyQuoteView + " where 日期='" + request.from_date + "'";
                           });
    ConditionDef query;
    query.檢視方式 = "1";
    const std::string statement = GFunStr_ConditionColumnsSql(query, "", "");
    EXPECT_EQ(seen_date, Value("select max(日期) from " + catalogue::Catalogue().DailyQuoteView));
    // The statement handed back keeps its TOP 100 PERCENT. The zero-row form serves only the
    // probe.
    EXPECT_EQ(statement.rfind("SELECT TOP 100 PERCENT ", 0), 0u);
    EXPECT_EQ(ConditionSql().ResultColumnNames, "股票代號|日期|0^0");
    EXPECT_EQ(ConditionSql().ResultColumnOrdinals, "0");

    // A probe that fails leaves the lists of the last one.
    SetConditionSqlBuilder(ConditionBuilder::MainTable,
                           [](ConditionDef&, const ConditionBuildRequest&, const std::string&) {
                               return std::string("select x from 沒有這個表");
                           });
    // The statement is returned even though its probe failed. Callers must look at QueryOk before
    // they use the column lists, which still describe the earlier statement.
    EXPECT_EQ(GFunStr_ConditionColumnsSql(query, "", ""), "select x from 沒有這個表");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(ConditionSql().ResultColumnNames, "股票代號|日期|0^0");
}

}  // namespace
}  // namespace qv::conditions::testing
