/*
 * Tests loading a stored query into a ConditionDef, whether found by number, by report name or as
 * the default of a view mode. The load deciphers what is stored enciphered, gives empty per-field
 * lists their defaults and appends custom fields. A registered list builder then supplies a probe
 * statement, and its column references replace the [位置n] tokens in the custom formulas and
 * conditions. The builder, ConditionSql(), WizardStart() and the prompter are shared by the whole
 * program, so tests that set a builder or prompter must put it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/catalogue_state.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_def_load.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "foundation/cipher.h"
#include "foundation/query_runner.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"

namespace qv::conditions::testing {
namespace {

class ConditionDefLoad : public ConditionsDatabase {
protected:
    // The builder outlives the test that registers it. Without this reset, later tests that expect
    // unresolved tokens would be probed with a leftover lambda.
    ~ConditionDefLoad() override { SetConditionSqlBuilder(ConditionBuilder::List, {}); }

    static ConditionDef LoadByNumber(const std::string& number) {
        // With an empty caller the first argument is a query number; with kReportCaller, as used
        // further down, it is a report name.
        return GFunRec_LoadCondition(number, "", "", "", "NULL");
    }

    // Rewrites one column of one stored query.
    void Store(const std::string& id, const std::string& column, const std::string& value) {
        // The value goes into the literal as it stands, so a caller must double any quote in it:
        // 23''30 stores 23'30.
        Run("update sysa042 set [" + column + "]=N'" + value + "' where 編號='" + id + "'");
    }
};

// A per-field list needs one entry for each field to stay aligned with AllFields. With three
// fields the default is "1|1|1", or "||" when the entries are empty.
TEST_F(ConditionDefLoad, ListViewWithEmptyPerFieldColumnsGetsTheirDefaults) {
    const ConditionDef query = LoadByNumber("S00301");
    EXPECT_EQ(query.檢視方式, "2");
    EXPECT_EQ(query.ListType, "B001");
    EXPECT_EQ(query.AllQvMenuIDs, "M002,M002,M009");
    EXPECT_EQ(query.AllFields, "收盤價,漲幅(%),單月營收(千)");
    EXPECT_EQ(query.SelectQvMenuID, "M002|M002|M009");
    EXPECT_EQ(query.SelectDate, "TOP 1|TOP 3|TOP 1");
    EXPECT_EQ(query.AllFieldsNO, "1,2,1");
    EXPECT_EQ(query.代號種類, "S");
    EXPECT_FALSE(query.是否轉置);
    EXPECT_EQ(query.FieldOrder, "0,1,2");
    EXPECT_EQ(query.多期數值處理方式, "1|1|1");
    EXPECT_EQ(query.多欄指定個股, "||");
    EXPECT_EQ(query.多欄指定個股方式, "1|1|1");
    EXPECT_EQ(query.欄位顯示狀態, "1|1|1");
    EXPECT_EQ(query.所選線圖指定顏色, "||");
    EXPECT_EQ(query.欄位採用各期最新, "");
    // A list view gets empty default entries for its period conversion.
    EXPECT_EQ(query.欄位轉換日期方式, "||");
    // Stored under MC00: the column as it is, even when empty.
    EXPECT_EQ(query.選擇個股或群組方式, "");
    EXPECT_EQ(query.自訂欄位公式, "||");
    EXPECT_EQ(query.自訂欄位where條件, "||");
}

TEST_F(ConditionDefLoad, MainTableViewsDecipherTheirTablesAndQuoteTheirCodes) {
    const ConditionDef monthly = LoadByNumber("S00302");
    EXPECT_EQ(monthly.檢視方式, "1");
    EXPECT_EQ(monthly.MainTable, "M009");
    EXPECT_EQ(monthly.週期編號, "M");
    EXPECT_EQ(monthly.StockId, "'2330'");
    EXPECT_EQ(monthly.AllFields, "單月營收(千),累計營收(千)");
    // Unlike the list view above, a main-table view keeps this column empty instead of getting one
    // empty entry per field.
    EXPECT_EQ(monthly.欄位轉換日期方式, "");
    EXPECT_EQ(monthly.欄位顯示狀態, "1|1");

    const ConditionDef compared = LoadByNumber("S00303");
    EXPECT_EQ(compared.檢視方式, "7");
    EXPECT_EQ(compared.MainTable, "M002");
    EXPECT_EQ(compared.StockId, "'2330','2454'");
    EXPECT_EQ(compared.單項目比較欄位, "收盤價");
    EXPECT_EQ(compared.SelectDate種類, "3");

    // Blanks inside the stored list stay; quotes in it are dropped.
    Store("S00302", "StockId", "1101, 23''30");
    // The column holds 1101, 23'30. Dropping the quote leaves 1101, 2330, and quoting each part
    // between commas gives '1101',' 2330' with its leading blank.
    EXPECT_EQ(LoadByNumber("S00302").StockId, "'1101',' 2330'");
    // A stored list source "2" stands for none.
    Store("S00301", "ListType", "2");
    EXPECT_EQ(LoadByNumber("S00301").ListType, "");
}

TEST_F(ConditionDefLoad, CustomFieldsAreAppendedAndTheirTokensStayWithoutAListBuilder) {
    // S00305 has two stored fields and one custom field. Lists that describe a data source get an
    // empty third entry, as in "1,2,", so that positions still match, while FieldOrder gets a real
    // 2.
    const ConditionDef query = LoadByNumber("S00305");
    EXPECT_EQ(query.AllFields, "收盤價,成交量,成交值");
    EXPECT_EQ(query.AllQvMenuIDs, "M002,M002,");
    EXPECT_EQ(query.AllFieldsNO, "1,2,");
    EXPECT_EQ(query.SelectQvMenuID, "M002|M002|");
    EXPECT_EQ(query.SelectDate, "TOP 1|TOP 1|");
    EXPECT_EQ(query.SelectDate種類, "1|1|");
    EXPECT_EQ(query.FieldOrder, "0,1,2");
    EXPECT_EQ(query.多期數值處理方式, "1|1|1");
    // The two empty entries stand for the ordinary fields, and the formula belongs to the third.
    // No builder is registered here, so its tokens cannot be resolved.
    EXPECT_EQ(query.自訂欄位公式, "||[位置0]*[位置1]");
    EXPECT_EQ(query.自訂欄位where條件, "||");
    // The probe copy carries no formulas.
    EXPECT_EQ(ConditionSql().CurrentCondition.AllFields, query.AllFields);
    EXPECT_EQ(ConditionSql().CurrentCondition.自訂欄位公式, "");
}

TEST_F(ConditionDefLoad, PositionTokensBecomeTheColumnReferencesOfTheProbedNumericColumns) {
    // A list builder over the daily quotes that names its two data columns by reference.
    SetConditionSqlBuilder(ConditionBuilder::List, [](ConditionDef& condition, const ConditionBuildRequest& request,
                                                      const std::string& code_text) {
        // Position n picks the entry at index n of this list: [位置0] becomes [0^0] and [位置1]
        // becomes [1^0].
        ConditionSql().ResultColumnPositions = "0^0|1^0";
        // The builder runs while the tokens are still unresolved, so the condition it receives
        // must come without its formulas.
        EXPECT_EQ(condition.自訂欄位公式, "");
        EXPECT_EQ(request.mode_word, "欄位");
        EXPECT_FALSE(code_text.empty());
        return "select top 100 percent 股票代號, 股票名稱, 收盤價 AS [0^0], 成交量 AS [1^0] FROM " +
               catalogue::Catalogue().DailyQuoteView + " WHERE 日期='" + request.from_date + "'";
    });
    Store("S00305", "自訂欄位where條件", "[位置1]>0");
    // The third argument reaches the builder as request.mode_word, which the lambda checks.
    const ConditionDef query = GFunRec_LoadCondition("S00305", "", "欄位", "", "NULL");
    EXPECT_EQ(query.自訂欄位公式, "||[0^0]*[1^0]");
    EXPECT_EQ(query.自訂欄位where條件, "||[1^0]>0");
    EXPECT_EQ(ConditionSql().ResultColumnNames, "股票代號|股票名稱|0^0|1^0");
    EXPECT_EQ(ConditionSql().ResultColumnOrdinals, "0|1");
    // The list view made its sample current.
    EXPECT_EQ(WizardStart().CurrentSampleCode, "B001");
}

TEST_F(ConditionDefLoad, ANumericColumnBeyondTheBuildersReferencesLeavesItsTokenAsItIs) {
    // The probe returns two numeric columns but names a reference for one. Index 1 then has
    // nothing to pick, and [位置1] must stay in the formula without raising an error.
    SetConditionSqlBuilder(ConditionBuilder::List,
                           [](ConditionDef&, const ConditionBuildRequest& request, const std::string&) {
                               ConditionSql().ResultColumnPositions = "0^0";
                               return "select top 100 percent 股票代號, 收盤價 AS [0^0], 成交量 FROM " +
                                      catalogue::Catalogue().DailyQuoteView + " WHERE 日期='" + request.from_date + "'";
                           });
    EXPECT_EQ(LoadByNumber("S00305").自訂欄位公式, "||[0^0]*[位置1]");
}

TEST_F(ConditionDefLoad, FormulasOfTheOlderNumberedFormDropTheCustomFieldsWithAWarning) {
    auto prompter = std::make_shared<ui::ScriptedPrompter>();
    ui::SetPrompter(prompter);
    // A token of bare digits marks the older form. One is enough to drop the custom field
    // entirely, and each per-field list shrinks back to two entries, so the formula list becomes
    // "|".
    Store("S00305", "自訂欄位公式", "[1234]*[位置1]");
    const ConditionDef query = LoadByNumber("S00305");
    // The program-wide prompter is taken away once the load is done; the local shared pointer
    // keeps the recorded messages readable.
    ui::SetPrompter(nullptr);
    EXPECT_EQ(query.AllFields, "收盤價,成交量");
    EXPECT_EQ(query.自訂欄位公式, "|");
    EXPECT_EQ(query.FieldOrder, "0,1");
    const std::string warning =
        "此條件所包含自訂欄位為(版本：129)所自訂，無法相容較新版本，\r\n自訂欄位無效，將不顯示自訂欄位！";
    // Only messages with the exact warning text are counted, so another message during the load
    // would not fail the test, but a repeated warning would.
    int warnings = 0;
    for (const ui::MessageBoxRequest& message : prompter->Messages()) {
        if (message.prompt != warning) continue;
        ++warnings;
        EXPECT_EQ(message.Icon(), ui::kExclamation);
    }
    EXPECT_EQ(warnings, 1);

    // The second token counts too.
    Store("S00305", "自訂欄位公式", "[位置0]*[5678]");
    EXPECT_EQ(LoadByNumber("S00305").AllFields, "收盤價,成交量");
}

TEST_F(ConditionDefLoad, AStoredColumnThatDoesNotDecipherLoadsNothing) {
    Store("S00301", "AllFields", "not enciphered");
    // One column that cannot be deciphered empties the whole result, so a caller never gets a
    // half-filled condition from it.
    EXPECT_EQ(LoadByNumber("S00301"), ConditionDef{});
}

TEST_F(ConditionDefLoad, ByNumberAndByNameOnlyThisComputersPrivateReports) {
    // S00306 and S00307 share a name; S00307 belongs to another computer.
    EXPECT_EQ(LoadByNumber("S00306").ListType, "A225");
    EXPECT_EQ(LoadByNumber("S00307"), ConditionDef{});
    // Both reports match this name, so the list source A225 shows that S00306 of this computer was
    // the one chosen.
    const ConditionDef by_name = GFunRec_LoadCondition("上櫃收盤一覽", "", "", kReportCaller, "NULL");
    EXPECT_EQ(by_name.ListType, "A225");
    EXPECT_EQ(by_name.AllFields, "收盤價");
    // A system report by name, whatever the view mode asked for.
    EXPECT_EQ(GFunRec_LoadCondition("台積電月營收", "2", "", kReportCaller, "NULL").MainTable, "M009");
    EXPECT_EQ(GFunRec_LoadCondition("沒有這個報表", "", "", kReportCaller, "NULL"), ConditionDef{});
    // A name that is not found gives an empty condition, but the query itself ran, so QueryOk
    // stays true.
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
}

TEST_F(ConditionDefLoad, OnlyQueriesStoredUnderTheQueryMenuKeepTheirOwnGroupChoiceAndOnePerPeriodMark) {
    Store("S00301", "一週期一筆", "False");
    // The loaded mark is the reverse of the stored one: False gives 是 and True gives an empty
    // text.
    EXPECT_EQ(LoadByNumber("S00301").一週期一筆, "是");
    Store("S00301", "一週期一筆", "True");
    EXPECT_EQ(LoadByNumber("S00301").一週期一筆, "");

    // Found by number whatever its menu, but not by its report name.
    Store("S00301", "QvMenuID", "XX00");
    const ConditionDef query = LoadByNumber("S00301");
    // Under a menu other than MC00 the empty group choice is filled with per-field defaults, where
    // MC00 leaves it empty as in the first test.
    EXPECT_EQ(query.選擇個股或群組方式, "1|1|1");
    EXPECT_EQ(query.一週期一筆, "");
    EXPECT_EQ(GFunRec_LoadCondition("收盤漲幅營收一覽", "", "", kReportCaller, "NULL"), ConditionDef{});
}

TEST_F(ConditionDefLoad, NamesAndNumbersWithQuotesStayValues) {
    // Put into the statement unescaped, this name would make the condition true for every row. An
    // empty result with QueryOk true shows that it was compared as plain text.
    EXPECT_EQ(GFunRec_LoadCondition("x' or '1'='1", "", "", kReportCaller, "NULL"), ConditionDef{});
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(LoadByNumber("S00301' or 編號 like '%"), ConditionDef{});
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    // The quote is doubled but the bracket is not, because the name stands in a string literal and
    // not in a bracketed column name.
    const std::string sql = FindConditionSql("a]'b", "", kReportCaller, "MC00");
    EXPECT_NE(sql.find("(sysclece.條件名稱='a]''b')"), std::string::npos);
}

TEST_F(ConditionDefLoad, TheDefaultQueryOfAViewModeIsTheLowestNumberedOneOfStocks) {
    // With neither name nor number, the view mode alone selects. Rows whose 代號種類 is S, empty or
    // null count as stocks, and ordering by 編號 makes the first row the default.
    auto recordset = GFunRs_FindCondition("", "2", "", "MC00");
    ASSERT_TRUE(recordset);
    ASSERT_FALSE(recordset->Eof());
    EXPECT_EQ(vb::TextOf(recordset->Fields("編號").Value()), "S00301");
    const std::string& t = catalogue::Views().View_A042;
    EXPECT_NE(FindConditionSql("", "2", "", "MC00")
                  .find(" and ( " + t + ".代號種類='S' or " + t + ".代號種類='' or " + t +
                        ".代號種類 is null )  order by (" + t + ".編號) "),
              std::string::npos);
}

}  // namespace
}  // namespace qv::conditions::testing
