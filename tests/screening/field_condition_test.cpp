// Field-condition statements on the sample database: the statement text of a value comparison and its
// result, every operator with good and bad values, two-field, aggregate, window and event forms, and the
// rows refused because a setting cannot go into SQL or a needed query fails.
#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "field_rows.h"
#include "foundation/query_runner.h"
#include "screening/field_condition.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

// Compares the statements built for a condition row with queries written straight on the quote
// table. Tests start from Row(), change a few settings, and set Screened() against Expected(); as
// both read the same database, the expected codes need not be spelled out.
class FieldCondition : public conditions::testing::ConditionsDatabase {
protected:
    // 收盤價 above 100 on the last day of the sample database.
    static FieldConditionArgs Row() { return testing::OneDayRow("20240628", "M002", "收盤價", "1"); }

    // The codes of the first column of `sql` joined by ",".
    std::string Codes(const std::string& sql) { return testing::FirstColumnJoined(Rows(sql)); }

    // The listed codes of the daily quotes that meet `test` on one of `days`, straight from the table.
    std::string Expected(const std::string& test, const std::string& days = "'20240628'") {
        // Matches the shape of the built statement so that the joined texts can be compared: a
        // code passing on several days is listed once, codes missing from sysb001 are left out,
        // and the order is by code.
        return Codes("select distinct 股票代號 from sysdbase where 日期 in (" + days + ") and (" + test +
                     ") and 股票代號 in (select 股票代號 from sysb001) order by 股票代號");
    }

    // The codes the statement of `args` gives; fails the test when the statement does not run.
    std::string Screened(const FieldConditionArgs& args) {
        // A refused row comes back as a text beginning with "Error_", not as an exception, so the
        // text is checked before it is run as SQL.
        const std::string sql = FunStr_FieldConditionSql(args);
        EXPECT_EQ(sql.rfind("Error_", 0), std::string::npos) << sql;
        return Codes(sql);
    }
};

TEST_F(FieldCondition, AValueComparisonListsTheCodesAboveTheValueWithTheirRowCount) {
    const std::string sql = FunStr_FieldConditionSql(Row());
    // The daily quotes carry formula columns: the view is read through its source.
    const std::string source = catalogue::Catalogue().TableDefinitions[*catalogue::FindTableDefIndex("M002")].SourceSql;
    // The expected statement below holds only for a source that is itself a query with added
    // columns, so the test stops here if the definition is of another kind.
    ASSERT_EQ(source.rfind("(SELECT *,", 0), 0u);
    // Read from the inside out: the rows of the window, then the value test, then the join to the
    // code table, and last the grouping that counts the passing rows of a code.
    EXPECT_EQ(sql,
              "SELECT [條件下的股票].股票代號, COUNT(*) AS 資料筆數 FROM (SELECT [日期下的股票].[收盤價], "
              "[日期下的股票].股票代號  FROM (select  sysdbase.[收盤價], sysdbase.[股票代號]  from " +
                  source +
                  " sysdbase where "
                  "sysdbase.[日期] in ('20240628')    ) [日期下的股票]  WHERE [日期下的股票].[收盤價] >100 ) "
                  "[條件下的股票]  INNER JOIN  sysb001 ON sysb001.股票代號=[條件下的股票].股票代號  GROUP BY  "
                  "[條件下的股票].股票代號 ORDER BY [條件下的股票].股票代號");
    const std::string expected = Expected("收盤價>100");
    // Two empty lists would be equal and prove nothing, so at least one stock must pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Codes(sql), expected);
    // The window is a single day, so a code can pass only once.
    for (const auto& row : Rows(sql)) EXPECT_EQ(row.at(1), "1") << row.at(0);
}

TEST_F(FieldCondition, AFormulaColumnIsComparedLikeAnyOther) {
    FieldConditionArgs args = Row();
    // 成交股數 is a formula column of the view, 成交量 * 1000. The direct query on the table has to write
    // the formula out; 5000000 is passed by a volume above 5000.
    args.Str_欄位名稱一 = "成交股數";
    args.Str_比較數值 = "5000000";
    EXPECT_EQ(Screened(args), Expected("成交量*1000>5000000"));
}

TEST_F(FieldCondition, RowCountCountsThePassingRowsOfTheWindow) {
    FieldConditionArgs args = Row();
    // With three days the count may run from 1 to 3: a code above 100 on two of them is listed
    // with 2, and one that never passes is absent.
    args.Int_期間數目 = 3;
    const auto expected = Rows(
        "select 股票代號, count(*) from sysdbase where 日期 in ('20240626','20240627','20240628')"
        " and 收盤價>100 and 股票代號 in (select 股票代號 from sysb001) group by 股票代號 "
        "order by 股票代號");
    EXPECT_EQ(Rows(FunStr_FieldConditionSql(args)), expected);
    args.Str_期間計算方式 = "1";
    const std::string any = FunStr_FieldConditionSql(args);
    args.Str_期間計算方式 = "0";
    // For a value comparison the words "0" and "1" give the same text. The statement makes no
    // difference between any and all periods; it only reports how many rows passed.
    EXPECT_EQ(any, FunStr_FieldConditionSql(args));
}

// Each operator with a value it accepts, against the same test written straight on the table.
TEST_F(FieldCondition, EveryOperatorSelectsWhatItsTestSelects) {
    struct Case {
        const char* op;
        const char* field;
        const char* value;
        const char* test;
    };
    // The last column is the same test in plain SQL. Text operators become `like` patterns with
    // the wildcard at the open end, and 等於欄位 without a second field looks for missing values.
    const Case cases[] = {
        {">", "收盤價", "100", "收盤價>100"},
        {"=", "成交量", "401", "成交量=401"},
        {"<", "收盤價", "50.5", "收盤價<50.5"},
        {">=", "收盤價", "223.5", "收盤價>=223.5"},
        {"<=", "漲幅(%)", "-0.5", "[漲幅(%)]<=-0.5"},
        {"等於文字", "股票名稱", "半導體甲", "股票名稱='半導體甲'"},
        {"包含文字", "股票名稱", "甲", "股票名稱 like '%甲%'"},
        {"不包含文字", "股票名稱", "甲", "股票名稱 not like '%甲%'"},
        {"開頭以文字", "股票名稱", "半", "股票名稱 like '半%'"},
        {"不開始於文字", "股票名稱", "半", "股票名稱 not like '半%'"},
        {"結束以文字", "股票名稱", "甲", "股票名稱 like '%甲'"},
        {"不結束於文字", "股票名稱", "甲", "股票名稱 not like '%甲'"},
        {"等於欄位", "本益比", "", "本益比 is null"},
        {"等於空值", "本益比", "", "本益比 is null"},
        {"不等於空值", "本益比", "", "本益比 is not null"},
    };
    for (const Case& c : cases) {
        FieldConditionArgs args = Row();
        args.Str_比較方式 = c.op;
        args.Str_欄位名稱一 = c.field;
        args.Str_比較數值 = c.value;
        EXPECT_EQ(Screened(args), Expected(c.test)) << c.op;
    }
}

TEST_F(FieldCondition, ANumericOperatorTakesOnlyANumberAndATextOperatorQuotesItsText) {
    for (const char* op : {">", "=", "<", ">=", "<="}) {
        // The value is written without quotes after a numeric operator, so it must be a plain
        // decimal number. Other notations such as "0x10" and "1e3" are refused as well, and "--5"
        // would begin an SQL comment.
        for (const char* value : {"abc", "5 or 1=1", "5'", "1;drop table sysdbase", "0x10", "1e3", "--5"}) {
            FieldConditionArgs args = Row();
            args.Str_比較方式 = op;
            args.Str_比較數值 = value;
            EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError) << op << " " << value;
        }
    }
    for (const char* op :
         {"等於文字", "包含文字", "不包含文字", "開頭以文字", "不開始於文字", "結束以文字", "不結束於文字"}) {
        FieldConditionArgs args = Row();
        args.Str_比較方式 = op;
        args.Str_欄位名稱一 = "股票名稱";
        // If the quote were not doubled it would end the text early, and the `or` behind it would
        // make the test true for all rows.
        args.Str_比較數值 = "甲' or '1'='1";
        foundation::QueryRunner().QueryOk = true;
        const std::string screened = Screened(args);
        // No stock name holds this odd text. The positive operators therefore find nothing, and
        // the negated ones, whose names begin with 不, find all listed codes.
        const std::string negated = std::string(op).rfind("不", 0) == 0 ? Expected("1=1") : "";
        EXPECT_EQ(screened, negated) << op;
    }
}

TEST_F(FieldCondition, AnEmptyValueIsZeroSoEqualTextLooksForTheTextZero) {
    FieldConditionArgs args = Row();
    args.Str_比較方式 = "等於文字";
    args.Str_比較數值 = "";
    // The empty value is replaced by 0 before the operator is applied, so a text comparison gets a
    // quoted 0 and the numeric one below compares with 0.
    EXPECT_NE(FunStr_FieldConditionSql(args).find("[收盤價] ='0'"), std::string::npos);
    args.Str_比較方式 = ">";
    EXPECT_EQ(Screened(args), Expected("收盤價>0"));
}

TEST_F(FieldCondition, TwoFieldsCompareTheirDifferenceOrItsPercentage) {
    FieldConditionArgs args = Row();
    args.Str_欄位名稱一 = "開盤價";
    args.Str_欄位名稱二 = "收盤價";
    args.Str_比較數值 = "1";
    struct Case {
        const char* op;
        const char* unit;
        const char* fragment;
        const char* test;
    };
    // The first field minus the second is tested. For "<" and "<=" the value changes its sign, so
    // 1 means lower by more than 1: 98 against 100 gives -2, which is below -1. The percentage is
    // taken of the absolute second field, and a second field of 0 yields NULL, which passes no
    // test.
    const Case cases[] = {
        {">", "絕對值", "(cast([日期下的股票].[收盤價] as real))>1", "開盤價-收盤價>1"},
        {"<", "絕對值", "(cast([日期下的股票].[收盤價] as real))<-1", "開盤價-收盤價<-1"},
        {"<=", "絕對值", "as real))<=-1", "開盤價-收盤價<=-1"},
        {">", "百分比", "  WHERE CASE WHEN", "收盤價<>0 and (開盤價-收盤價)*100/abs(收盤價)>1"},
        {"<", "百分比", " ELSE NULL END<-1", "收盤價<>0 and (開盤價-收盤價)*100/abs(收盤價)<-1"},
        {"=", "百分比", " ELSE NULL END=1", "收盤價<>0 and (開盤價-收盤價)*100/abs(收盤價)=1"},
        {"等於欄位", "絕對值", " WHERE [日期下的股票].[開盤價]=[日期下的股票].[收盤價] ", "開盤價=收盤價"},
    };
    for (const Case& c : cases) {
        args.Str_比較方式 = c.op;
        args.Str_比較單位 = c.unit;
        const std::string sql = FunStr_FieldConditionSql(args);
        // The fragment is checked besides the codes because a wrong form could still select the
        // same stocks by chance.
        EXPECT_NE(sql.find(c.fragment), std::string::npos) << c.op << c.unit << "\n" << sql;
        EXPECT_EQ(Codes(sql), Expected(c.test)) << c.op << c.unit;
    }
    args.Str_比較方式 = ">";
    args.Str_比較單位 = "百分比";
    // The brackets are chosen to balance inside the percentage formula, yet the value is refused
    // because it is not a number.
    args.Str_比較數值 = "1)) or ((1=1";
    EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError);
}

TEST_F(FieldCondition, ACandidateListWithoutARowTestOpensTheWhereClause) {
    FieldConditionArgs args = Row();
    args.Str_欄位名稱二 = "開盤價";
    // A text operator with a second field produces no row test at all, so the restrictions that
    // follow have no condition to attach to.
    args.Str_比較方式 = "包含文字";
    Screening().CandidateCodeList = "'2330','8069'";
    const std::string sql = FunStr_FieldConditionSql(args);
    // The candidate list has to open the WHERE clause itself; starting with `and` would leave the
    // statement invalid.
    EXPECT_NE(sql.find(" ) [日期下的股票]  WHERE     [日期下的股票].[股票代號] in ('2330','8069')"), std::string::npos)
        << sql;
    // The candidate list already limits the codes, so the join to the code table is left out.
    EXPECT_EQ(sql.find("INNER JOIN"), std::string::npos);
    EXPECT_EQ(Codes(sql), "2330,8069");
}

TEST_F(FieldCondition, EqualFieldWithoutASecondFieldFindsEmptyOrNullValuesOfCandidates) {
    Run("update sysdbase set 股票名稱='' where 股票代號='2330' and 日期='20240628'");
    // 8069 is set to null but is not a candidate below, which shows that the candidate list still
    // applies to this test.
    Run("update sysdbase set 股票名稱=null where 股票代號 in ('8069','7402') and 日期='20240628'");
    FieldConditionArgs args = Row();
    args.Str_比較方式 = "等於欄位";
    args.Str_欄位名稱一 = "股票名稱";
    Screening().CandidateCodeList = "'2330','7402'";
    // 等於欄位 without a second field takes an empty text and a null alike, so both candidates are
    // found.
    EXPECT_EQ(Screened(args), "2330,7402");
    args.Str_比較方式 = "等於空值";
    // 等於空值 takes null only, so 2330 with its empty text drops out.
    EXPECT_EQ(Screened(args), "7402");
}

TEST_F(FieldCondition, ASumOrAverageOverTheWindowIsComparedInAHavingClause) {
    const std::string days = "'20240626','20240627','20240628'";
    FieldConditionArgs args = Row();
    args.Str_期間種類 = "0";
    args.Str_期間 = days;
    // Word "2" compares the sum over the window and "3" the average. Both exist only after
    // grouping, so the test goes into HAVING and not into WHERE.
    args.Str_期間計算方式 = "2";
    args.Str_比較方式 = ">=";
    args.Str_比較數值 = "10000";
    args.Str_欄位名稱一 = "成交量";
    const std::string by_sum = "select 股票代號 from sysdbase where 日期 in (" + days +
                               ") and 股票代號 in (select 股票代號 from sysb001) group by 股票代號 having ";
    EXPECT_EQ(Screened(args), Codes(by_sum + "sum(成交量)>=10000 order by 股票代號"));
    args.Str_期間計算方式 = "3";
    // The cast to real keeps the fraction of the average: 1, 2 and 2 give 1.67, where whole
    // numbers would give 1.
    EXPECT_EQ(Screened(args), Codes(by_sum + "avg(cast(成交量 as real))>=10000 order by 股票代號"));

    Screening().CandidateCodeList = "'2330','8069'";
    const std::string sql = FunStr_FieldConditionSql(args);
    // The candidate list follows the aggregate test in the same HAVING clause, joined by `and`.
    EXPECT_NE(sql.find(" HAVING avg(cast([條件下的股票].[成交量] as real)) >=10000 and [條件下的股票].[股票代號] in "
                       "('2330','8069')"),
              std::string::npos)
        << sql;

    args.Str_欄位名稱二 = "開盤價";
    args.Str_比較方式 = "包含文字";
    // With a second field and a text operator there is no aggregate test, so the candidate list
    // opens HAVING on its own.
    EXPECT_NE(FunStr_FieldConditionSql(args).find(" HAVING [條件下的股票].[股票代號] in ('2330','8069') ORDER BY"),
              std::string::npos);
    Screening().CandidateCodeList.clear();
    // With neither a test nor candidates the HAVING clause disappears; the bare word would make
    // the statement invalid.
    EXPECT_EQ(FunStr_FieldConditionSql(args).find("HAVING"), std::string::npos);

    // A text operator has no sum or average.
    args.Str_欄位名稱二 = "- - 不選擇 - -";
    // The 不選擇 text counts as no second field, so the rules for one field apply and the row is
    // refused, while with 開盤價 in that place it was let through.
    EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError);
}

TEST_F(FieldCondition, AnotherCalculationWordKeepsEveryCodeWithARowInTheWindow) {
    FieldConditionArgs args = Row();
    args.Str_期間計算方式 = "9";
    const std::string sql = FunStr_FieldConditionSql(args);
    // The unknown word "9" is not refused. It leads to no value test, so the close no longer
    // matters.
    EXPECT_EQ(sql.find("WHERE [日期下的股票]"), std::string::npos);
    EXPECT_EQ(Codes(sql), Expected("1=1"));
    // A candidate list is no restriction then, and leaves the code table out as well.
    Screening().CandidateCodeList = "'2330'";
    // The direct query leaves out sysb001 too, so codes that are not in that table are expected
    // here.
    EXPECT_EQ(Codes(FunStr_FieldConditionSql(args)),
              Codes("select distinct 股票代號 from sysdbase where 日期='20240628' order by 股票代號"));
}

TEST_F(FieldCondition, ListedPeriodsMustBeDigitsAndAreQuoted) {
    FieldConditionArgs args = Row();
    args.Str_期間種類 = "0";
    // One date is bare and the other quoted, with a blank between them; both end up quoted in the
    // same way.
    args.Str_期間 = "20240627, '20240628'";
    EXPECT_NE(FunStr_FieldConditionSql(args).find("in ('20240627','20240628')"), std::string::npos);
    EXPECT_EQ(Screened(args), Expected("收盤價>100", "'20240627','20240628'"));
    // An empty list, text after a date, dashes and an empty entry between commas are refused. One
    // bad entry refuses the whole row.
    for (const char* periods : {"", "20240628') or ('1'='1", "2024-06-28", "20240627,,20240628"}) {
        args.Str_期間 = periods;
        EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError) << periods;
    }
    args.Str_期間種類 = "2";
    // For kind "2" the period is the number of periods to go back, so it must be a number too.
    args.Str_期間 = "1 or 1=1";
    EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError);
}

TEST_F(FieldCondition, PeriodsBackReadTheWindowUpToThePeriodThatManyBack) {
    FieldConditionArgs args = Row();
    args.Str_期間種類 = "2";
    args.Str_期間 = "1";
    args.Int_期間數目 = 2;
    // One period back from the 28th is the 27th, and two periods ending there are the 26th and
    // 27th. The 28th itself is not read.
    EXPECT_EQ(Screened(args), Expected("收盤價>100", "'20240626','20240627'"));
}

TEST_F(FieldCondition, ASingleEventReadsOnlyItsCodeAndOnlyThePeriodThatManyBack) {
    FieldConditionArgs args = Row();
    args.Str_哪一面 = "8";
    args.Str_SampleView = catalogue::Views().View_B001;
    args.Str_事件提示所選代號 = "2330";
    args.Str_比較方式 = ">";
    args.Str_比較數值 = "0";
    args.Str_期間種類 = "2";
    args.Str_期間 = "2";
    // A period count of 3 has no effect on a single event: the expected row count below is 1,
    // although a close above 0 could pass on three days.
    args.Int_期間數目 = 3;
    Screening().CandidateCodeList = "'2330'";
    const std::string sql = FunStr_FieldConditionSql(args);
    // The event names its code, so the code table is not needed.
    EXPECT_EQ(sql.find("INNER JOIN"), std::string::npos);
    const auto rows = Rows(sql);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"2330", "1"}));

    args.Str_事件提示所選代號 = "2330' or '1'='1";
    // The code is quoted as a text and matches no stock. Unlike a bad number, it gives a statement
    // that runs and finds nothing.
    EXPECT_TRUE(Rows(FunStr_FieldConditionSql(args)).empty());
}

TEST_F(FieldCondition, AnEventFromAnotherSampleReadsCodesAsTheirCodeColumn) {
    FieldConditionArgs args = Row();
    args.Str_哪一面 = "8";
    // A sample view other than that of the stocks switches the code column from 股票代號 to 代號
    // throughout the statement. Only the text is checked; the statement is not run.
    args.Str_SampleView = "sysother";
    args.Str_事件提示所選代號 = "2330";
    const std::string sql = FunStr_FieldConditionSql(args);
    EXPECT_EQ(sql.find("股票代號"), std::string::npos);
    EXPECT_NE(sql.find("where 代號='2330'"), std::string::npos) << sql;
}

TEST_F(FieldCondition, ACategorySourceUsesTheCategoryCodeAndNoCodeTable) {
    FieldConditionArgs args = Row();
    args.Str_CategorySource = "分類";
    const std::string sql = FunStr_FieldConditionSql(args);
    // The category code takes the place of the stock code as the selected column, and as these are
    // not stock codes the stock table is not joined.
    EXPECT_NE(sql.find("SELECT [條件下的股票].分類代號"), std::string::npos);
    EXPECT_EQ(sql.find("INNER JOIN"), std::string::npos);
}

TEST_F(FieldCondition, UnknownSettingsAndFamiliesNotOfferedAreRefused) {
    struct Case {
        const char* face;
        const char* analysis;
        const char* op;
        const char* answer;
    };
    // "> " with a blank behind it is refused, so operators are matched exactly and not trimmed.
    // The other rows vary the analysis class and the face with operators that are fine elsewhere.
    const Case cases[] = {
        {"1", "1", "大於", kFieldSettingError},     {"1", "1", "> ", kFieldSettingError},
        {"1", "4", ">", kFieldSettingError},        {"1", "", ">", kFieldSettingError},
        {"3", "2", "黃金交叉", kFieldSettingError}, {"F", "3", "由大至小", kFieldSettingError},
        {"F", "1", ">", kFieldSettingError},  // M002 names no custom report
    };
    for (const Case& c : cases) {
        FieldConditionArgs args = Row();
        args.Str_哪一面 = c.face;
        args.Str_分析類別 = c.analysis;
        args.Str_比較方式 = c.op;
        EXPECT_EQ(FunStr_FieldConditionSql(args), c.answer) << c.face << c.analysis << c.op;
    }
    FieldConditionArgs args = Row();
    // A menu id without a table definition is a setting error as well, not a failed query.
    args.Str_QvMenuId = "Z999";
    EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError);
}

TEST_F(FieldCondition, AWindowQueryThatFailsIsAFailureNotAnEmptyWindow) {
    // Without the quote table the periods of the window cannot be looked up. The answer must
    // differ from that of an empty window, or a broken database would look like a screening
    // without hits.
    Run("drop table sysdbase");
    EXPECT_EQ(FunStr_FieldConditionSql(Row()), kScreeningQueryFailed);
}

TEST_F(FieldCondition, AWindowWithoutPeriodsSelectsNothing) {
    FieldConditionArgs args = Row();
    args.Str_PeriodContext = "";
    // A date before the sample's quotes, so there is no period to put into the window.
    args.Str_Date = "20000101";
    const std::string sql = FunStr_FieldConditionSql(args);
    // An empty pair of brackets would be invalid SQL. The blank entry keeps the statement valid
    // and equals no date, so it runs and returns no rows.
    EXPECT_NE(sql.find("in ('')"), std::string::npos) << sql;
    EXPECT_TRUE(Rows(sql).empty());
}

TEST_F(FieldCondition, TheLatestPeriodRuleSnapsTheDateToTheTablesLastPeriod) {
    FieldConditionArgs args = Row();
    // Two days after the last quotes of the sample. The window still holds the 28th, so a day
    // without trading does not empty it.
    args.Str_Date = "20240630";
    EXPECT_NE(FunStr_FieldConditionSql(args).find("in ('20240628')"), std::string::npos);
}

}  // namespace
}  // namespace qv::screening
