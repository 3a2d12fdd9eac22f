// List-view statements on the sample database: one column per period, aggregate columns with and
// without zero-for-missing, change columns, the join limit, custom formula fields, hidden fields, the
// row sources and code restrictions, and the sample's saved list views built through the dispatcher and
// run. Expected values come from plain queries of the daily quotes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/sample_members.h"
#include "catalogue/sample_temp_table.h"
#include "conditions/condition_def_load.h"
#include "conditions/condition_lists.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/index_refresh.h"
#include "conditions/latest_period_value.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "foundation/ui_helpers.h"
#include "platform/vb/text.h"
#include "screening/list_view_builder.h"
#include "screening/screening_options.h"

namespace qv::screening {
namespace {

using conditions::ConditionDef;

// Builds list-view statements from a ConditionDef and a ListViewRequest, then checks parts of the
// SQL text, the result lists left in ConditionSql() and the values the statement returns. Those
// result lists describe the latest build, so they must be read before another statement is built.
// A field is described by the entries at the same position in several parallel lists. Result rows
// start with code and name, so the first field's value is at index 2; with the usual two codes,
// 1101 is row 0 and 2330 row 1 unless a sort changes that.
class ListViewBuilder : public conditions::testing::ConditionsDatabase {
protected:
    // The builder, refresh and source hooks outlive a test. One refresh hook captures a local
    // variable by reference, so it must not stay registered for later tests.
    ~ListViewBuilder() override {
        conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::List, {});
        conditions::SetIndexTablesRefresh({});
        catalogue::SetConditionSources({});
    }

    // A list view over the stock list with one field per entry of the "|" lists.
    static ConditionDef Query(const std::string& menu_ids, const std::string& fields, const std::string& windows,
                              const std::string& kinds, const std::string& processing) {
        ConditionDef query;
        query.檢視方式 = "2";
        query.ListType = "B001";
        query.AllQvMenuIDs = menu_ids;
        query.AllFields = fields;
        query.SelectDate = windows;
        query.SelectDate種類 = kinds;
        query.多期數值處理方式 = processing;
        // The number of menu ids sets the length of the order and display lists. Two ids give
        // FieldOrder "0,1" and display state "1|1", so fields are shown in the order given.
        const std::size_t count = vb::Split(menu_ids, ",").size();
        std::vector<std::string> order, shown;
        for (std::size_t i = 0; i < count; ++i) {
            order.push_back(std::to_string(i));
            shown.emplace_back("1");
        }
        query.FieldOrder = vb::Join(order, ",");
        query.欄位顯示狀態 = vb::Join(shown, "|");
        return query;
    }

    static ListViewRequest Request(const std::string& codes = "'1101','2330'") {
        ListViewRequest request;
        request.date = "20240628";
        request.code_text = codes;
        return request;
    }

    // The rows of a built statement; fails the test when it does not run.
    std::vector<std::vector<std::string>> Run(const std::string& sql) {
        // This Run hides the base fixture's function of that name, so the deletes in these tests
        // also pass through the check below. QueryOk and LastQueryError are read right after the
        // query, before another one can replace them.
        auto rows = Rows(sql);
        EXPECT_TRUE(foundation::QueryRunner().QueryOk) << sql << "\n" << foundation::QueryRunner().LastQueryError;
        return rows;
    }

    // The newest `count` trading days of 2330 up to 20240628, newest first.
    std::vector<std::string> LastDays(int count) {
        // Index 0 is the newest day, so days[k] belongs to join [k + 1] in a one-column-per-period
        // statement.
        std::vector<std::string> days;
        for (const auto& row :
             Rows("select top " + std::to_string(count) +
                  " 日期 from sysdbase where 股票代號='2330' and 日期<='20240628' order by 日期 desc"))
            days.push_back(row.at(0));
        return days;
    }

    // One value of the daily quotes, computed by `expression` over the rows of `code` that `where` keeps.
    std::string Daily(const std::string& expression, const std::string& code, const std::string& where) {
        // The brackets keep an OR inside `where` from reaching rows of other codes.
        return Value("select " + expression + " from sysdbase where 股票代號='" + code + "' and (" + where + ")");
    }

    static std::string InList(const std::vector<std::string>& days) {
        // Two days give 日期 in ('20240628','20240627'); the outer quotes are added here and the
        // inner ones by the separator.
        return "日期 in ('" + vb::Join(days, "','") + "')";
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    static conditions::ConditionSqlState& State() { return conditions::ConditionSql(); }
};

TEST_F(ListViewBuilder, OneColumnPerPeriodWithJoinsNumberedUpwardAndOnlyTheFirstSorted) {
    ConditionDef query = Query("M002", "收盤價", "TOP 5", "1", "1");
    // Sort mode "2" gives Desc. Only the first of the field's five columns enters the ORDER BY,
    // although the mode applies to the field.
    query.欄位排序方式 = "2";
    ListViewRequest request = Request();
    request.report_flag = -1;
    ScreeningOptions().AdvancedQueryAscending = 0;
    const std::string sql = GFunStr_BuildListSql(query, request);
    const std::vector<std::string> days = LastDays(5);
    for (int k = 0; k < 5; ++k) {
        const std::string column = "[" + std::to_string(k + 1) + "].[收盤價]";
        EXPECT_TRUE(Has(sql, column + " AS [" + days[k] + "收盤價]")) << sql;
        EXPECT_TRUE(Has(sql, " WHERE (日期 = '" + days[k] + "')) [" + std::to_string(k + 1) +
                                 "] ON sysindicall.股票代號= [" + std::to_string(k + 1) + "].股票代號 "))
            << sql;
    }
    EXPECT_FALSE(Has(sql, "[6]"));
    EXPECT_TRUE(Has(sql, " ORDER BY  [1].[收盤價] Desc  ")) << sql;
    EXPECT_EQ(sql.back(), ' ');
    // A position is the field's index, a caret, and the column's index within that field. One
    // field over five periods therefore runs from 0^0 to 0^4, and custom formulas use the same
    // notation.
    EXPECT_EQ(State().ResultColumnPositions, "0^0|0^1|0^2|0^3|0^4");
    EXPECT_EQ(State().ResultColumnSources, "[1].[收盤價]|[2].[收盤價]|[3].[收盤價]|[4].[收盤價]|[5].[收盤價]");
    // The separator carries the field name of the preceding day, so the last day needs its name
    // appended.
    EXPECT_EQ(State().ResultColumnLabels, vb::Join(days, "收盤價|") + "收盤價");
    EXPECT_EQ(State().ResultTableMenuIds, "M002|M002|M002|M002|M002");

    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 2U);
    // Sorted by the newest close, highest first.
    EXPECT_EQ(rows[0].at(0), "2330");
    EXPECT_EQ(rows[1].at(0), "1101");
    EXPECT_EQ(rows[0].at(1), "半導體甲");
    // Comparing each cell with its own day's close shows that the joins are bound to the right
    // dates, which the labels alone would not prove.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(rows[1].at(2 + k), Daily("收盤價", "1101", "日期='" + days[k] + "'")) << k;
}

TEST_F(ListViewBuilder, ACustomReportListsTheColumnsOfAFieldInReverseWhenAscending) {
    ConditionDef query = Query("M002", "收盤價", "TOP 3", "1", "1");
    ListViewRequest request = Request();
    request.report_flag = -1;
    // The reversal needs both this option and report_flag -1. The second build below keeps the
    // option and clears only the flag, and the columns return to newest first.
    ScreeningOptions().AdvancedQueryAscending = 1;
    const std::string reversed = GFunStr_BuildListSql(query, request);
    // A smaller offset in the SELECT text means an earlier column. The join numbers do not change
    // with the direction: [1] is still the newest day.
    EXPECT_LT(reversed.find("[3].[收盤價] AS"), reversed.find("[1].[收盤價] AS"));
    request.report_flag = 0;
    const std::string kept = GFunStr_BuildListSql(query, request);
    EXPECT_LT(kept.find("[1].[收盤價] AS"), kept.find("[3].[收盤價] AS"));
    EXPECT_TRUE(Has(kept, " ORDER BY  sysindicall.股票代號 "));
}

TEST_F(ListViewBuilder, SumOverARangeIsNullForACodeMissingAPeriodUnlessMissingCountsAsZero) {
    // This leaves 2330 with four of the five trading days in the range, while 1101 keeps all five.
    Run("delete from sysdbase where 股票代號='2330' and 日期='20240626'");
    ConditionDef query = Query("M002", "收盤價", "20240624-20240628", "3", "2");
    const std::string strict = GFunStr_BuildListSql(query, Request());
    const std::string range =
        " sysdbase WHERE (日期>='20240624'  and 日期<='20240628' )  group by 股票代號) [1] ON sysindicall.股票代號= "
        "[1].股票代號 ";
    // The count of five is the number of trading days in the range. 2330 now counts four and falls
    // to ELSE NULL, so a partial sum is not shown as if it were complete.
    EXPECT_TRUE(Has(strict,
                    " LEFT OUTER JOIN (SELECT 股票代號, CASE WHEN count([收盤價])=5 THEN round(sum(cast([收盤價] as "
                    "decimal(32,6))),2) ELSE NULL END as [收盤價] From "))
        << strict;
    EXPECT_TRUE(Has(strict, range));
    EXPECT_TRUE(Has(strict, "[1].[收盤價] AS [20240624~20240628合計:收盤價]"));
    auto rows = Run(strict);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].at(2),
              Daily("round(sum(cast(收盤價 as decimal(32,6))),2)", "1101", "日期 between '20240624' and '20240628'"));
    EXPECT_EQ(rows[1].at(2), "NULL");

    const auto index = catalogue::FindTableDefIndex("M002");
    ASSERT_TRUE(index);
    // The flag belongs to the table definition, not to the query, so the same query is built again
    // after it is set. The count test then disappears and the sum covers the days that exist.
    catalogue::Catalogue().TableDefinitions[*index].ZeroForMissing = true;
    const std::string zero = GFunStr_BuildListSql(query, Request());
    EXPECT_TRUE(Has(zero,
                    " LEFT OUTER JOIN (SELECT 股票代號, round(sum(cast([收盤價] as decimal(32,6))),2) as [收盤價] "
                    "From "))
        << zero;
    EXPECT_TRUE(Has(zero, range));
    rows = Run(zero);
    // The expected value is the sum of the four days left after the delete.
    EXPECT_EQ(rows[1].at(2),
              Daily("round(sum(cast(收盤價 as decimal(32,6))),2)", "2330", "日期 between '20240624' and '20240628'"));
}

TEST_F(ListViewBuilder, AggregatesOverTheFivePeriodsEndingAtTheLatestOne) {
    const std::vector<std::string> days = LastDays(5);
    struct Case {
        const char* code;
        const char* word;
        const char* expected;
    };
    for (const Case& c :
         {Case{"2", "合計:", "round(sum(cast(收盤價 as decimal(32,6))),2)"},
          Case{"3", "平均:", "round(avg(cast(收盤價 as decimal(32,6))),2)"}, Case{"4", "最高:", "max(收盤價)"},
          Case{"5", "最低:", "min(收盤價)"}, Case{"20", "標準差:", "round(STDEV(cast(收盤價 as decimal(32,6))),2)"}}) {
        // "TOP 5^0" means five periods ending zero periods back. The five form one window, so each
        // code of processing gives a single column on join [1], labelled with the offset and the
        // length.
        ConditionDef query = Query("M002", "收盤價", "TOP 5^0", "2", c.code);
        const std::string sql = GFunStr_BuildListSql(query, Request());
        EXPECT_TRUE(Has(sql, "[1].[收盤價] AS [0日前5日" + std::string(c.word) + "收盤價]")) << sql;
        const auto rows = Run(sql);
        ASSERT_EQ(rows.size(), 2U) << c.code;
        EXPECT_EQ(rows[0].at(2), Daily(c.expected, "1101", InList(days))) << c.code;
        EXPECT_EQ(rows[1].at(2), Daily(c.expected, "2330", InList(days))) << c.code;
    }
    // Two periods back: the five periods ending at the third newest.
    ConditionDef back = Query("M002", "收盤價", "TOP 5^2", "2", "4");
    const auto rows = Run(GFunStr_BuildListSql(back, Request()));
    const std::vector<std::string> seven = LastDays(7);
    // Seven days are read and the newest two skipped, leaving indexes 2 to 6: the five days that
    // "TOP 5^2" must cover.
    EXPECT_EQ(rows[1].at(2), Daily("max(收盤價)", "2330", InList({seven.begin() + 2, seven.end()})));
}

// The calendar weeks (Sunday to Saturday) of the sample's last three weeks of June 2024, newest first.
const std::vector<std::pair<std::string, std::string>> kWeeks = {
    {"20240623", "20240629"}, {"20240616", "20240622"}, {"20240609", "20240615"}};

TEST_F(ListViewBuilder, ConvertedSumsTakeOneWindowPerWeekOrOneOverAllWeeks) {
    // With conversion to weeks, TOP 3 counts weeks instead of trading days, and processing "8"
    // gives one sum for each.
    ConditionDef query = Query("M002", "收盤價", "TOP 3", "1", "8");
    query.欄位轉換日期方式 = "週";
    const std::string sql = GFunStr_BuildListSql(query, Request());
    std::vector<std::string> labels;
    std::vector<std::string> weeks;
    for (const auto& [sunday, saturday] : kWeeks) {
        const std::string week = "日期 between '" + sunday + "' and '" + saturday + "'";
        weeks.push_back(week);
        // The label names the first and last days with quotes in the week, not the Sunday and
        // Saturday that bound it. Reading them from the data keeps the test right when a week is
        // short.
        labels.push_back(Daily("min(日期)", "2330", week) + "~" + Daily("max(日期)", "2330", week) + "合計:收盤價");
    }
    EXPECT_EQ(State().ResultColumnLabels, vb::Join(labels, "|")) << sql;
    const auto rows = Run(sql);
    for (std::size_t k = 0; k < weeks.size(); ++k)
        EXPECT_EQ(rows[1].at(2 + k), Daily("round(sum(cast(收盤價 as decimal(32,6))),2)", "2330", weeks[k]));

    query.多期數值處理方式 = "14";
    const std::string overall = GFunStr_BuildListSql(query, Request());
    // The weeks are listed newest first, so the last entry holds the oldest start. Processing "14"
    // makes one sum from that day to 20240628 instead of three.
    const std::string first = Daily("min(日期)", "2330", weeks.back());
    EXPECT_EQ(State().ResultColumnLabels, first + "~20240628合計:收盤價") << overall;
    EXPECT_EQ(Run(overall)[1].at(2), Daily("round(sum(cast(收盤價 as decimal(32,6))),2)", "2330",
                                           "日期 between '" + first + "' and '20240628'"));
}

TEST_F(ListViewBuilder, ChangeOverTheLatestPeriodJoinsTheLaterEndFirst) {
    const std::vector<std::string> days = LastDays(2);
    // The same field is asked for twice: processing "6" gives the change in percent and "7" the
    // plain difference.
    ConditionDef query = Query("M002,M002", "收盤價,收盤價", "TOP 1|TOP 1", "1|1", "6|7");
    const std::string sql = GFunStr_BuildListSql(query, Request());
    // The divisor is the absolute earlier value, so the sign shows the direction even from a
    // negative base: from -4 to -2 gives 2*100/4 = 50. An earlier value of zero gives NULL instead
    // of a division error.
    const std::string percent =
        " CASE WHEN ([2].[收盤價])<>0 THEN round((cast([1].[收盤價] as decimal(32,6)) - cast([2].[收盤價] as "
        "decimal(32,6)))*100/abs(cast([2].[收盤價] as decimal(32,6))),2) ELSE NULL END ";
    EXPECT_TRUE(Has(sql, percent + " AS [近1日差幅(%):收盤價]")) << sql;
    // A change uses two joins, one for each end, so the second field starts at [3].
    EXPECT_TRUE(Has(sql, " round(([3].[收盤價] - [4].[收盤價]),2)   AS [近1日差額:收盤價]")) << sql;
    EXPECT_TRUE(Has(sql, " WHERE (日期 = ('" + days[0] + "'))) [1] ON sysindicall.股票代號=[1].股票代號 ")) << sql;
    EXPECT_TRUE(Has(sql, " WHERE (日期 = ('" + days[1] + "'))) [2] ON sysindicall.股票代號= [2].股票代號 ")) << sql;
    // Positions count result columns, not joins: four joins yield two entries.
    EXPECT_EQ(State().ResultColumnPositions, "0^0|1^0");
    const auto rows = Run(sql);
    const std::string latest = "(select 收盤價 from sysdbase where 股票代號='2330' and 日期='" + days[0] + "')";
    const std::string before = "(select 收盤價 from sysdbase where 股票代號='2330' and 日期='" + days[1] + "')";
    // The expected percentage repeats the decimal casts, because the rounding is compared as text
    // to the second decimal.
    EXPECT_EQ(rows[1].at(2), Value("select round((cast(" + latest + " as decimal(32,6)) - cast(" + before +
                                   " as decimal(32,6)))*100/abs(cast(" + before + " as decimal(32,6))),2)"));
    EXPECT_EQ(rows[1].at(3), Value("select round(" + latest + " - " + before + ",2)"));
}

TEST_F(ListViewBuilder, ARangeWithoutAStartBeginsAtTheTablesFirstPeriod) {
    // Nothing stands before the dash, so the range has no start. The label then says 以前 instead of
    // a date.
    ConditionDef query = Query("M002", "收盤價", "-20240628", "3", "7");
    const std::string sql = GFunStr_BuildListSql(query, Request());
    EXPECT_EQ(State().ResultColumnLabels, "以前~20240628差額:收盤價");
    // The start is the earliest day in the whole table, not the first day of one code. A code
    // without a row on that day would have no earlier value to subtract.
    const std::string first = Value("select min(日期) from sysdbase");
    EXPECT_TRUE(Has(sql, "(日期 = ('" + first + "'))")) << sql;
    const auto rows = Run(sql);
    EXPECT_EQ(rows[1].at(2),
              Value("select round((select 收盤價 from sysdbase where 股票代號='2330' and 日期='20240628') "
                    "- (select 收盤價 from sysdbase where 股票代號='2330' and 日期='" +
                    first + "'),2)"));
}

TEST_F(ListViewBuilder, WeeklyChangesRunFromEachWeekEndToTheNext) {
    // Two weekly changes need three week ends, because the older change still needs an end to
    // start from.
    ConditionDef query = Query("M002", "收盤價", "TOP 2", "1", "13");
    query.欄位轉換日期方式 = "週";
    const std::string sql = GFunStr_BuildListSql(query, Request());
    std::vector<std::string> ends;
    for (const auto& [sunday, saturday] : kWeeks)
        ends.push_back(Daily("max(日期)", "2330", "日期 between '" + sunday + "' and '" + saturday + "'"));
    EXPECT_EQ(State().ResultColumnLabels,
              ends[1] + "~" + ends[0] + "差額:收盤價|" + ends[2] + "~" + ends[1] + "差額:收盤價");
    const auto rows = Run(sql);
    const auto close = [](const std::string& day) {
        return "(select 收盤價 from sysdbase where 股票代號='2330' and 日期='" + day + "')";
    };
    // Column 2 is the newest week end minus the one before it, and column 3 is that one minus the
    // oldest. Neighbouring columns share the middle week end.
    EXPECT_EQ(rows[1].at(2), Value("select round(" + close(ends[0]) + " - " + close(ends[1]) + ",2)"));
    EXPECT_EQ(rows[1].at(3), Value("select round(" + close(ends[1]) + " - " + close(ends[2]) + ",2)"));
}

TEST_F(ListViewBuilder, LatestPerCodeChangeUsesEachCodesOwnLastTwoPeriods) {
    // 1101 now ends on 20240620 while 2330 still has later days. A change taken at the table's
    // newest day would find no value for 1101, so a result here shows that the code's own dates
    // were used.
    Run("delete from sysdbase where 股票代號='1101' and 日期>'20240620'");
    ConditionDef query = Query("M002", "收盤價", "TOP 1", "1", "7");
    // This switch replaces the shared dates with a latest and second latest date for each code,
    // the latter under the name 代號次新日期.
    query.欄位採用各期最新 = "1";
    const std::string sql = GFunStr_BuildListSql(query, Request());
    EXPECT_TRUE(Has(sql, "代號次新日期")) << sql;
    EXPECT_EQ(State().ResultColumnLabels, "近1日各代號最新一期差額:收盤價");
    const auto rows = Run(sql);
    const std::vector<std::string> own = [&] {
        std::vector<std::string> days;
        for (const auto& row : Rows("select top 2 日期 from sysdbase where 股票代號='1101' order by 日期 desc"))
            days.push_back(row.at(0));
        return days;
    }();
    // Guards the setup: the sample must have a quote for 1101 on the cut-off day itself, or the
    // comparison below would test another pair of days.
    EXPECT_EQ(own[0], "20240620");
    EXPECT_EQ(rows[0].at(2),
              Value("select round((select 收盤價 from sysdbase where 股票代號='1101' and 日期='" + own[0] +
                    "') - (select 收盤價 from sysdbase where 股票代號='1101' and 日期='" + own[1] + "'),2)"));
}

TEST_F(ListViewBuilder, TheJoinLimitStopsAfterJoinFiftyOne) {
    // Nineteen trading days a field: the third field stops at join 51, the fourth is never read.
    ConditionDef query =
        Query("M002,M002,M002,M002", "收盤價,開盤價,最高價,成交量", "TOP 19|TOP 19|TOP 19|TOP 1", "1|1|1|1", "1|1|1|1");
    ListViewRequest request = Request();
    // The limit applies only when this flag is -1. Two fields use joins 1 to 38 and the third
    // starts at 39, so it gets 13 of its 19 columns before join 51.
    request.join_limit = -1;
    const std::string sql = GFunStr_BuildListSql(query, request);
    EXPECT_TRUE(Has(sql, "[51].[最高價]"));
    EXPECT_FALSE(Has(sql, "[52]"));
    EXPECT_FALSE(Has(sql, "[成交量] AS"));
    EXPECT_EQ(vb::Split(State().ResultColumnPositions, "|").size(), 51U);
    // The shortened statement must still run, so the cut may not leave a column without its join.
    Run(sql);

    request.join_limit = 0;
    const std::string unlimited = GFunStr_BuildListSql(query, request);
    // Without the limit the three long fields use 3 * 19 = 57 joins, and the fourth field gets the
    // next one.
    EXPECT_TRUE(Has(unlimited, "[58].[成交量]"));
}

TEST_F(ListViewBuilder, CustomFieldsTakeTheSourcesOfTheColumnsTheyName) {
    // The third field has no menu id and no window, because its value comes from the formula. Its
    // name only serves as the column label.
    ConditionDef query = Query("M002,M002,", "收盤價,成交量,成交值", "TOP 1|TOP 1|", "1|1|", "1|1|1");
    // [0^0] is field 0, column 0 and becomes [1].[收盤價]; [1^0] becomes [2].[成交量]. The two leading
    // bars leave the formulas of the ordinary fields empty.
    query.自訂欄位公式 = "||[0^0]*[1^0]";
    const std::string sql = GFunStr_BuildListSql(query, Request());
    EXPECT_TRUE(Has(sql, ",[1].[收盤價]*[2].[成交量] AS [成交值]  ")) << sql;
    auto rows = Run(sql);
    // Index 4 follows code, name and the two ordinary fields.
    EXPECT_EQ(rows[1].at(4), Value("select 收盤價*成交量 from sysdbase where 股票代號='2330' and 日期='20240628'"));

    // The condition uses the same placeholders and wraps the formula in a CASE, so it blanks a
    // cell and does not remove the row.
    query.自訂欄位where條件 = "||[0^0]>100";
    const std::string conditioned = GFunStr_BuildListSql(query, Request());
    EXPECT_TRUE(
        Has(conditioned, " CASE WHEN [1].[收盤價]>100 THEN [1].[收盤價]*[2].[成交量] ELSE NULL END  AS [成交值]"))
        << conditioned;
    rows = Run(conditioned);
    // The close of 1101 is not above 100 and that of 2330 is, so the two rows cover both branches.
    EXPECT_EQ(rows[0].at(4), "NULL");
    EXPECT_NE(rows[1].at(4), "NULL");
    // Custom fields leave no entry in the result lists.
    EXPECT_EQ(State().ResultColumnPositions, "0^0|1^0");
}

TEST_F(ListViewBuilder, AHiddenFieldKeepsItsJoinAndSortButNoColumnInACustomReport) {
    ConditionDef query = Query("M002,M002", "收盤價,成交量", "TOP 1|TOP 1", "1|1", "1|1");
    // Display state "0" hides the second field, whose sort mode is still set below. Its join must
    // stay, or the ORDER BY would name a source that does not exist.
    query.欄位顯示狀態 = "1|0";
    query.欄位排序方式 = "|1";
    ListViewRequest request = Request();
    request.report_flag = -1;
    const std::string hidden = GFunStr_BuildListSql(query, request);
    EXPECT_FALSE(Has(hidden, "[2].[成交量] AS"));
    EXPECT_TRUE(Has(hidden, ") [2] ON "));
    EXPECT_TRUE(Has(hidden, " ORDER BY  [2].[成交量] "));
    // The hidden field keeps its position, so this list can be longer than the set of columns
    // shown.
    EXPECT_EQ(State().ResultColumnPositions, "0^0|1^0");
    // Three columns remain: code, name and the visible field.
    EXPECT_EQ(Run(hidden)[0].size(), 3U);

    request.report_flag = 0;
    // Outside a custom report the display state is ignored and the same field gets its column
    // back.
    EXPECT_TRUE(Has(GFunStr_BuildListSql(query, request), "[2].[成交量] AS [20240628成交量]"));
}

TEST_F(ListViewBuilder, KeepingEachCodesMaximumWrapsTheStatement) {
    ConditionDef query = Query("M002", "收盤價", "TOP 3", "1", "1");
    const std::vector<std::string> days = LastDays(3);
    // The part before the bar is the rule and the part after it is a column label of the inner
    // statement, here the newest day's close. It must match the label the builder creates, date
    // first.
    query.選擇個股或群組方式 = "0|" + days[0] + "收盤價";
    const std::string sql = GFunStr_BuildListSql(query, Request());
    // Searching backwards from offset 0 can only match at the start, so this tests the statement's
    // prefix.
    EXPECT_EQ(sql.rfind("SELECT TOP 100 PERCENT  D.* FROM (SELECT TOP 100 PERCENT A.股票代號,MAX(A.[", 0), 0U) << sql;
    EXPECT_TRUE(Has(sql, " ORDER BY  D.股票代號 "));
    const auto rows = Run(sql);
    // The outer statement must still give one row per code after joining back to the maxima.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].at(0), "1101");

    // A rule that is neither per code nor per period and code keeps the plain statement.
    query.選擇個股或群組方式 = "2|" + days[0] + "收盤價";
    const std::string plain = GFunStr_BuildListSql(query, Request());
    EXPECT_EQ(plain.rfind("SELECT TOP 100 PERCENT sysindicall.股票代號,", 0), 0U) << plain;
    EXPECT_EQ(Run(plain).size(), 2U);
}

TEST_F(ListViewBuilder, RowSourcesFollowTheCodeTextAndTheSampleTable) {
    ConditionDef query = Query("M002", "收盤價", "TOP 1", "1", "1");
    catalogue::SampleMembers().GroupSampleSource = "'1101','2330','2454'";
    // An empty code text and the complete group sample both mean no restriction and read sysb001.
    // A narrower list reads sysindicall, which also becomes the prefix of the code column.
    EXPECT_TRUE(Has(GFunStr_BuildListSql(query, Request("")), " from sysb001 LEFT OUTER JOIN"));
    EXPECT_TRUE(Has(GFunStr_BuildListSql(query, Request("'1101','2330','2454'")), " from sysb001 LEFT OUTER JOIN"));
    EXPECT_TRUE(Has(GFunStr_BuildListSql(query, Request("'2330'")), " from sysindicall LEFT OUTER JOIN"));

    // A sample table replaces the row source but keeps the alias sysb001, with its columns
    // renamed, so the rest of the statement needs no other names.
    query.樣本表系統定義全部代號 = "A059";
    const std::string sampled = GFunStr_BuildListSql(query, Request(""));
    EXPECT_TRUE(Has(sampled, " from (select 代號 as 股票代號,名稱 as 股票名稱 from sysa059)sysb001 LEFT OUTER JOIN"))
        << sampled;
    Run(sampled);

    // A catalogue table of its own kind of codes.
    ConditionDef other = Query("M002", "收盤價", "TOP 1", "1", "1");
    // Here the list type names the table that supplies the rows, and both code and name come from
    // it.
    other.ListType = "A225";
    const std::string otc = GFunStr_BuildListSql(other, Request(""));
    EXPECT_EQ(otc.rfind("SELECT TOP 100 PERCENT sysa225.股票代號,CASE WHEN sysa225.股票名稱 IS NULL THEN "
                        "sysa225.股票名稱 ELSE sysa225.股票名稱 END AS 股票名稱 ",
                        0),
              0U)
        << otc;
    // The left join to the quotes drops no row, so the result is as long as the table even where
    // its codes have no quotes.
    EXPECT_EQ(Run(otc).size(), std::stoul(Value("select count(*) from sysa225")));
}

TEST_F(ListViewBuilder, FieldsOfATableWithoutPeriodsShareOneJoinThatLaterFieldsDoNotReuse) {
    // Stock-list fields around a daily field, a table the catalogue does not know, and an average of a
    // table without periods: the last two give no column.
    ConditionDef query = Query("B001,M002,B001,Z999,B001", "上市上櫃,收盤價,英文名稱,收盤價,上市上櫃",
                               "|TOP 1||TOP 1|TOP 5", "1|1|1|1|1", "1|1|1|1|3");
    // Both stock-list columns are read by the single join [1], although the daily field stands
    // between them, and the output still follows the field order. The absence of [3] shows that
    // the last two fields added no join.
    const std::string sql = GFunStr_BuildListSql(query, Request());
    EXPECT_TRUE(
        Has(sql, ",[1].[上市上櫃] AS [上市上櫃],[2].[收盤價] AS [20240628收盤價],[1].[英文名稱] AS [英文名稱] from "))
        << sql;
    EXPECT_TRUE(Has(sql, "(SELECT [股票代號],[上市上櫃],[英文名稱] From ")) << sql;
    EXPECT_TRUE(Has(sql, ") [1] ON sysindicall.股票代號= [1].股票代號 ")) << sql;
    EXPECT_FALSE(Has(sql, "[3]"));
    // The two fields that give no column leave no entry either, so only three of the five fields
    // appear.
    EXPECT_EQ(State().ResultColumnPositions, "0^0|1^0|2^0");
    const auto rows = Run(sql);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].at(2), Value("select 上市上櫃 from sysb001 where 股票代號='2330'"));
    EXPECT_EQ(rows[1].at(3), Value("select 收盤價 from sysdbase where 股票代號='2330' and 日期='20240628'"));
    EXPECT_EQ(rows[1].at(4), Value("select 英文名稱 from sysb001 where 股票代號='2330'"));
}

TEST_F(ListViewBuilder, CodesAndNamesFromStoredRowsCannotLeaveTheirLiterals) {
    ConditionDef query = Query("M002", "收盤價", "TOP 1", "1", "1");
    const std::string sql = GFunStr_BuildListSql(query, Request("'x' or '1'='1'"));
    // The outer quotes are taken as the item's own and the inner ones are doubled, so the text
    // becomes one literal. No code equals it, hence no rows; read as a condition, '1'='1' would
    // have matched every code.
    EXPECT_TRUE(Has(sql, "IN ('x'' or ''1''=''1'))")) << sql;
    EXPECT_TRUE(Run(sql).empty());

    ConditionDef named = Query("M002", "收盤]價", "TOP 1", "1", "1");
    // A closing bracket ends a quoted name in SQL Server, so it is doubled inside one.
    EXPECT_TRUE(Has(GFunStr_BuildListSql(named, Request()), "[1].[收盤]]價]"));
}

TEST_F(ListViewBuilder, MoreThanFiveThousandCodesGoThroughTheSampleTable) {
    // The loop names each code after the current size, from 'Z2' to 'Z4999', which makes exactly
    // 5000 with the two real codes.
    std::vector<std::string> codes = {"'1101'", "'2330'"};
    while (codes.size() < 5000) codes.push_back("'Z" + std::to_string(codes.size()) + "'");
    ConditionDef query = Query("M002", "收盤價", "TOP 1", "1", "1");
    // At exactly 5000 codes the list is still written into the statement; the next code moves it
    // to the table.
    EXPECT_TRUE(Has(GFunStr_BuildListSql(query, Request(vb::Join(codes, ","))), "IN ('1101','2330','Z2',"));
    codes.push_back("'Z5000'");
    const std::string sql = GFunStr_BuildListSql(query, Request(vb::Join(codes, ",")));
    EXPECT_TRUE(Has(sql, " IN (SELECT ID FROM [" + catalogue::FunStr_SampleTempTableName() + "]))")) << sql;
    // Only two of the 5001 codes exist in the row source, so filtering through the table must
    // still give two rows.
    EXPECT_EQ(Run(sql).size(), 2U);
}

TEST_F(ListViewBuilder, ACancelDuringTheIndexRefreshBuildsNothing) {
    std::vector<std::string> refreshed;
    conditions::SetIndexTablesRefresh([&refreshed](const std::string& code_list, ui::ProgressBar&, ui::Control&, bool,
                                                   const std::string&, std::string&, bool, const std::string& report,
                                                   const std::string&) {
        refreshed.push_back(report + ":" + code_list);
        foundation::UiHelpers().CancelRequestFlag = "2";
    });
    ConditionDef query = Query("B021", "收盤價", "TOP 1", "1", "1");
    query.ListType = "B021";
    EXPECT_EQ(GFunStr_BuildListSql(query, Request("'S00130'")), "");
    // One entry proves that the refresh ran once and that the empty statement came from the
    // cancel, not from an earlier exit.
    EXPECT_EQ(refreshed, std::vector<std::string>{"B021:'S00130'"});
    // The flag is shared by later builds, which would also stop if it stayed set.
    foundation::UiHelpers().CancelRequestFlag.clear();
}

TEST_F(ListViewBuilder, TheSampleListViewsBuildThroughTheDispatcherAndRun) {
    conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::List, &ListViewSqlBuilder);
    // Both hooks must be in place before a condition is loaded and built through the dispatcher.
    catalogue::SetConditionSources({&conditions::FunStr_LatestValueNotAfter, &conditions::FunStr_ConditionListSql});
    for (const char* id : {"S00301", "S00304", "S00306", "S00308"}) {
        ConditionDef query = conditions::GFunRec_LoadCondition(id, "", "", "", "NULL");
        ASSERT_EQ(query.檢視方式, "2") << id;
        conditions::ConditionBuildRequest request;
        request.join_limit = -1;
        request.from_date = "20240628";
        request.report_flag = -1;
        request.caller_program = "QvTrans";
        request.compute_flag = -1;
        // It starts as true so that the check below proves the dispatcher cleared it.
        bool transposed = true;
        const std::string sql = conditions::GFunStr_BuildConditionSql(request, transposed, query);
        EXPECT_FALSE(transposed);
        std::vector<std::vector<std::string>> rows;
        EXPECT_NO_THROW(rows = Run(sql)) << id << "\n" << sql;
        EXPECT_FALSE(rows.empty()) << id << "\n" << sql;
    }
    // The loop has ended, so these labels belong to the last id, S00308. Its four fields cover a
    // single day, a five-day sum, a percentage and a difference.
    EXPECT_EQ(State().ResultColumnLabels, "20240628收盤價|0日前5日合計:成交量|近1日差幅(%):收盤價|近1日差額:收盤價");
}

TEST_F(ListViewBuilder, TheSampleCustomFieldNamesItsColumnsByPositionThroughTheProbe) {
    conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::List, &ListViewSqlBuilder);
    catalogue::SetConditionSources({&conditions::FunStr_LatestValueNotAfter, &conditions::FunStr_ConditionListSql});
    // The stored formula names the first and second numeric result columns; the probe of the load finds
    // them behind the code and name columns.
    ConditionDef query = conditions::GFunRec_LoadCondition("S00305", "", "", "", "NULL");
    // The ordinals count numeric columns only: 0 and 1 are the third and fourth names below, since
    // code and name are skipped.
    EXPECT_EQ(State().ResultColumnOrdinals, "0|1");
    EXPECT_EQ(State().ResultColumnNames, "股票代號|股票名稱|20240628收盤價|20240628成交量");
    // The loaded formula already holds field positions, which the build below turns into join
    // sources.
    EXPECT_EQ(query.自訂欄位公式, "||[0^0]*[1^0]");
    conditions::ConditionBuildRequest request;
    request.from_date = "20240628";
    bool transposed = false;
    const std::string sql = conditions::GFunStr_BuildConditionSql(request, transposed, query);
    EXPECT_TRUE(Has(sql, ",[1].[收盤價]*[2].[成交量] AS [成交值]  ")) << sql;
    for (const auto& row : Run(sql)) {
        // A code without a quote that day gets NULL.
        EXPECT_EQ(row.at(4), Value("select (select 收盤價*成交量 from sysdbase where 日期='20240628' and 股票代號='" +
                                   row.at(0) + "')"))
            << row.at(0);
    }
}

}  // namespace
}  // namespace qv::screening
