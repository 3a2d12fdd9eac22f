// The concept-weight score tables and the top-N ranking statement on the sample database's daily quotes.
#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "conditions/score_table_counter.h"
#include "conditions_database.h"
#include "failure_text.h"
#include "screening/field_condition.h"
#include "screening/rank_top.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/weight_score.h"

namespace qv::screening {
namespace {

using testing::FailureText;

using Table = std::vector<std::vector<std::string>>;

// The latest day the fixture sets closes for. Rankings of kind "1" start from it and kind "2"
// counts back from it.
constexpr const char* kDate = "20240628";

// Gives the ranking tests known closes and a fresh start. The screening lists, the table counter
// and the sample members are reached through accessors that hand out shared state, so the
// constructor sets them again before the test body runs.
class ConceptRanking : public conditions::testing::ConditionsDatabase {
protected:
    ConceptRanking() {
        // A candidate list left by an earlier test would change who takes part in the ranking and
        // so the places.
        Screening() = {};
        // Score tables are numbered by this counter. Starting at 0 makes the first table of a test
        // number 1, which the exact table name below relies on.
        conditions::TempTableCounter() = 0;
        auto& samples = catalogue::SampleMembers();
        // The sample holds 2454 as well, whose close is not set here. Tests that expect exact
        // places therefore narrow the ranking to the stocks with known closes.
        samples.GroupSampleSource = "'1101','2317','2330','2454'";
        samples.GroupSampleSelection = samples.GroupSampleSource;
        // Closes known by hand on the last two days for three stocks.
        SetClose("1101", kDate, "30");
        SetClose("2317", kDate, "100");
        SetClose("2330", kDate, "600");
        // The day before has the same order as kDate, 2330 (650), 2317 (90), 1101 (31), so the two
        // days differ in their top two only after a test changes a close.
        SetClose("1101", "20240627", "31");
        SetClose("2317", "20240627", "90");
        SetClose("2330", "20240627", "650");
    }
    // Changes a quote row that already exists; for a code and date without a row the update
    // changes nothing. The close is written without quotes, so it must be a number.
    void SetClose(const std::string& code, const std::string& date, const std::string& close) {
        Run("update sysdbase set 收盤價=" + close + " where 股票代號='" + code + "' and 日期='" + date + "'");
    }
    // Which argument matters depends on the kind: "1" takes `count` periods, "2" goes `period`
    // trading days back, and "3" reads `period` as a list of quoted dates.
    static WeightScoreArgs Score(const std::string& kind, const std::string& period, std::int16_t count) {
        WeightScoreArgs args;
        args.Str_Date = kDate;
        args.Str_QvMenuId = "M002";
        args.Str_期間種類 = kind;
        args.Str_期間 = period;
        args.Int_期間數目 = count;
        args.Str_條件名稱 = "價";
        args.Str_欄位名稱 = "收盤價";
        args.Str_排序方式 = "desc";
        args.Str_PeriodContext = "D";
        return args;
    }
    // The kinds work as in Score(). `any_or_all` is "0" to keep codes that are in the top rows of
    // any period and "1" to demand all periods.
    static RankTopArgs Top(const std::string& kind, const std::string& period, std::int16_t count,
                           const std::string& any_or_all) {
        RankTopArgs args;
        args.Str_Date = kDate;
        args.Str_QvMenuId = "M002";
        args.Str_期間種類 = kind;
        args.Str_期間 = period;
        args.Int_期間數目 = count;
        args.Str_TopText = "top 2";
        args.Str_Alias = "價";
        args.Str_欄位名稱 = "收盤價";
        args.Str_SortWord = "desc";
        args.Str_PeriodContext = "D";
        args.Str_期間計算方式 = any_or_all;
        return args;
    }
};

TEST_F(ConceptRanking, ThreeRankedStocksScoreHundredFiftyAndZero) {
    // Leaves 2454 out, so there are three places and the step between them is 100 / (3 - 1) = 50,
    // giving 100, 50 and 0.
    Screening().CandidateCodeList = "'1101','2317','2330'";
    // The last digit is not part of the time: it is the counter, which the build raises from 0 to
    // 1.
    const std::string table = "[PC01_temp2024/06/28 09:30:001]";
    const std::string derived = FunStr_WeightScoreSql(Score("1", "", 1));
    // The cast to real keeps the step from being cut to a whole number. With four stocks the step
    // is 33.33 and the last place scores 0; a step of 33 would leave it at 1.
    EXPECT_EQ(derived,
              "  (SELECT 股票代號,股票名稱,ROUND(100 - (自動編號 - 1) * (SELECT 100 / (SELECT MAX(cast(自動編號 AS "
              "real)) - 1 AS 間格數 FROM " +
                  table + ") AS 找出間格數), 0) AS [價評分] FROM " + table + ")   as [1] ");
    EXPECT_EQ(conditions::TempTableCounter(), 1);
    // The derived table can be queried at once, because building the text has already created and
    // filled the numbered table it reads.
    EXPECT_EQ(Rows("select 股票代號, [價評分] from " + derived + " order by [價評分] desc"),
              (Table{{"2330", "100"}, {"2317", "50"}, {"1101", "0"}}));
    // Ascending order turns the places round.
    auto ascending = Score("1", "", 1);
    // The direction is accepted in capitals too. The lowest close, 30 for 1101, now takes place 1
    // and scores 100.
    ascending.Str_排序方式 = "ASC";
    EXPECT_EQ(Rows("select 股票代號, [價評分] from " + FunStr_WeightScoreSql(ascending) + " order by 股票代號"),
              (Table{{"1101", "100"}, {"2317", "50"}, {"2330", "0"}}));
}

TEST_F(ConceptRanking, TwoStocksScoreHundredAndZeroAndASingleStockHundred) {
    // With two stocks the step is 100 / (2 - 1) = 100, so only the two ends of the scale are left.
    Screening().CandidateCodeList = "'1101','2330'";
    EXPECT_EQ(Rows("select 股票代號, [價評分] from " + FunStr_WeightScoreSql(Score("1", "", 1)) + " order by 1"),
              (Table{{"1101", "0"}, {"2330", "100"}}));
    Screening().CandidateCodeList = "'2317'";
    const std::string single = FunStr_WeightScoreSql(Score("1", "", 5));
    // With one stock the highest place is 1, and MAX - 1 would divide by zero. This form divides
    // by MAX itself, so place 1 scores 100 - 0 * 100 = 100.
    EXPECT_NE(single.find("ROUND(100 - (自動編號-1) * (SELECT 100 / (SELECT MAX(cast(自動編號 AS real)) AS 間格數"),
              std::string::npos)
        << single;
    // Asking for five periods still answers with a single row for the stock.
    EXPECT_EQ(Rows("select 股票代號, [價評分] from " + single), (Table{{"2317", "100"}}));
}

TEST_F(ConceptRanking, PeriodsBackListsAndMissingPeriods) {
    Screening().CandidateCodeList = "'1101','2317','2330'";
    // One trading day back ranks on 20240627, where 2330 leads and 2317 follows.
    const std::string back = FunStr_WeightScoreSql(Score("2", "1", 0));
    EXPECT_EQ(Rows("select 股票代號, [價評分] from " + back + " order by 股票代號"),
              (Table{{"1101", "0"}, {"2317", "50"}, {"2330", "100"}}));
    // A list of two dates makes two tables and answers with the second, aliased by its number.
    conditions::TempTableCounter() = 0;
    const std::string listed = FunStr_WeightScoreSql(Score("3", "'20240627','20240628'", 0));
    // One table is made for each listed date, and the counter was set back above because the
    // earlier score had raised it.
    EXPECT_EQ(conditions::TempTableCounter(), 2);
    EXPECT_NE(listed.find("as [2] "), std::string::npos) << listed;
    // No period: no table.
    EXPECT_EQ(FunStr_WeightScoreSql(Score("1", "", 0)), "");
    EXPECT_EQ(FunStr_WeightScoreSql(Score("3", "", 0)), "");
    // Still 2 from the listed dates, so the requests without a period used up no table number.
    EXPECT_EQ(conditions::TempTableCounter(), 2);
}

TEST_F(ConceptRanking, ScoreSettingsThatCannotGoIntoSqlFailTheRow) {
    auto sorted = Score("1", "", 1);
    sorted.Str_排序方式 = "desc; drop table sysdbase";
    // A sort direction cannot be passed as a quoted text, so a word with more SQL behind it is
    // refused as a wrong setting.
    EXPECT_EQ(FailureText([&] { FunStr_WeightScoreSql(sorted); }), "Error_篩選條件的設定錯誤！:7");
    auto missing = Score("1", "", 1);
    missing.Str_欄位名稱 = "沒有的欄位";
    // An unknown field is reported differently from a bad sort word: it ends as a failed query,
    // not as a wrong setting.
    EXPECT_EQ(FailureText([&] { FunStr_WeightScoreSql(missing); }), kScreeningQueryFailed);
}

TEST_F(ConceptRanking, TopRowsOfAnyOrEveryPeriod) {
    Screening().CandidateCodeList = "'1101','2317','2330'";
    auto any = Top("1", "", 2, "0");
    auto all = Top("1", "", 2, "1");
    // Mode 3 confines the result to ScreenCodeList, which appears as the closing `in (...)` test
    // of the statement.
    any.Int_選股樣本方式 = all.Int_選股樣本方式 = 3;
    Screening().ScreenCodeList = "'1101','2317','2330'";
    // 28th: 2330, 2317 lead; 27th: 2330, 2317 lead too.
    EXPECT_EQ(Rows(FunStr_RankTopSql(any)), (Table{{"2317"}, {"2330"}}));
    // A close of 20 drops 2317 below the 31 of 1101, so the top two of the 27th become 2330 and
    // 1101.
    SetClose("2317", "20240627", "20");
    // Now 1101 follows 2330 on the 27th: every period keeps 2330 only, any period keeps table 1's codes.
    EXPECT_EQ(Rows(FunStr_RankTopSql(all)), (Table{{"2330"}}));
    // 1101 is in the top two of the 27th but stays out, since the selected code column belongs to
    // the table of the 28th.
    EXPECT_EQ(Rows(FunStr_RankTopSql(any)), (Table{{"2317"}, {"2330"}}));
    const std::string sql = FunStr_RankTopSql(all);
    EXPECT_EQ(
        sql.rfind("select  [1].股票代號   from (SELECT top 2   sysdbase.日期,sysdbase.股票代號,sysdbase.[收盤價] as "
                  "[價] From ",
                  0),
        0u)
        << sql;
    // Demanding all periods shows as one IS NOT NULL test per period table, joined by `and`.
    EXPECT_NE(sql.find(" where (( ([1].[股票代號] IS NOT NULL )   and  ([2].[股票代號] IS NOT NULL )  )) and      "
                       "[1].[股票代號] in ('1101','2317','2330')  ORDER BY  [1].股票代號"),
              std::string::npos)
        << sql;
}

TEST_F(ConceptRanking, TopRowsOfListedPeriodsAndTheirSettings) {
    auto listed = Top("3", "'20240627'", 0, "1");
    listed.Str_TopText = "TOP 1 Percent";
    // One percent of this small sample is less than a row, and TOP with PERCENT rounds a fraction
    // up to a whole row.
    EXPECT_EQ(Rows(FunStr_RankTopSql(listed)).size(), 1u);
    EXPECT_EQ(FunStr_RankTopSql(Top("1", "", 0, "1")), "");
    // The text must be the word top with a number: nothing at all, a bare number, a second
    // statement and a letter in place of the number are refused.
    for (const char* top : {"", "10", "top 10; delete from sysdbase", "top x"}) {
        auto bad = Top("1", "", 1, "0");
        bad.Str_TopText = top;
        EXPECT_EQ(FailureText([&] { FunStr_RankTopSql(bad); }), "Error_篩選條件的設定錯誤！:7") << top;
    }
    auto sorted = Top("1", "", 1, "0");
    // The comma would add a second sort key, so it is refused like any other text beyond the
    // direction.
    sorted.Str_SortWord = "desc,1";
    EXPECT_EQ(FailureText([&] { FunStr_RankTopSql(sorted); }), "Error_篩選條件的設定錯誤！:7");
}

TEST_F(ConceptRanking, AFieldRankRowKeepsTheTopCodesOfItsField) {
    FieldConditionArgs args;
    args.Str_Date = kDate;
    args.Str_RunningList = "'1101','2317','2330'";
    args.Str_QvMenuId = "M002";
    // Analysis class "3" turns the row into a ranking: the comparison word gives the direction and
    // the comparison value the number of rows, here the two highest closes, 600 and 100.
    args.Str_分析類別 = "3";
    args.Str_比較方式 = "由大至小";
    args.Str_比較數值 = "2";
    args.Str_比較單位 = "絕對值";
    args.Str_欄位名稱一 = "收盤價";
    args.Str_期間種類 = "1";
    args.Int_期間數目 = 1;
    args.Int_MA1 = 3;  // within the running list
    args.Str_期間計算方式 = "0";
    args.Str_哪一面 = "3";
    args.Str_PeriodContext = "D";
    EXPECT_EQ(Rows(FunStr_FieldConditionSql(args)), (Table{{"2317"}, {"2330"}}));
    // Building the row leaves its running list in the shared ScreenCodeList, where the ranking of
    // mode 3 looks for it.
    EXPECT_EQ(Screening().ScreenCodeList, args.Str_RunningList);
    args.Str_比較數值 = "";  // every code: top 100 percent
    EXPECT_EQ(Rows(FunStr_FieldConditionSql(args)), (Table{{"1101"}, {"2317"}, {"2330"}}));
    // The value becomes the number after top, so it must be a plain number.
    args.Str_比較數值 = "2 union select 1";
    EXPECT_EQ(FailureText([&] { FunStr_FieldConditionSql(args); }), "Error_篩選條件的設定錯誤！:7");
}

}  // namespace
}  // namespace qv::screening
