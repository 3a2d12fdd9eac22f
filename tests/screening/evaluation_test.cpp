// The bull/bear evaluation table and screening on the sample database, over price conditions of its own:
// closes set by hand on the date (1101 30, 2317 100, 2330 600) and items 高價 (> 500), 中價 (> 50) and
// 低價 (< 50), so 2330 meets two items, 2317 one and 1101 one.
#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "conditions_database.h"
#include "failure_text.h"
#include "screening/evaluation_screen.h"
#include "screening/evaluation_table.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "screening/ranking_builders.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

using testing::FailureText;

using Table = std::vector<std::vector<std::string>>;

constexpr const char* kDate = "20240628";
// The codes carry their quotes already, because the list is placed as it stands inside `in (...)`.
constexpr const char* kThree = "'1101','2317','2330'";

// Stores price conditions and evaluations in the sample database and lets the evaluation code read
// them back by id. An evaluation lists item ids with their faces; building its SQL first makes one
// marks table per item and then joins those tables to the stocks of the running list.
class Evaluation : public conditions::testing::ConditionsDatabase {
protected:
    Evaluation() {
        Screening() = {};
        // Items are turned into SQL by the builders registered for their face. The registration is
        // shared, so it has to be in place before an evaluation is built.
        SetFaceBuilders(FunRec_RankingFaceBuilders(FunRec_FieldFaceBuilders()));
        SetClose("1101", "30");
        SetClose("2317", "100");
        SetClose("2330", "600");
        Condition("T01", "高價", "3", ">", "500");
        Condition("T02", "中價", "3", ">", "50");
        Condition("T03", "低價", "3", "<", "50");
        Run("insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱) values ('T10', '高且中', '\\系統的', "
            "'\\系統的')");
        Run("insert into sysdisher (條件編號, 哪一面, 參數一) values ('T10', '0', '')");
        // The ids and faces are parallel lists divided by "|". Rule "1" demands both items, so T10
        // is met by 2330 alone: 600 is above 500 and above 50, while 100 passes only the second.
        Run("insert into sysa037 (條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則) values ('T10', 1, 'T01|T02', "
            "'3|3', '1')");
    }
    // Takes the builders out again, so that later tests do not start with them.
    ~Evaluation() override { SetFaceBuilders({}); }
    void SetClose(const std::string& code, const std::string& close) {
        Run("update sysdbase set 收盤價=" + close + " where 股票代號='" + code + "' and 日期='" + kDate + "'");
    }
    // Writes a condition as three rows that share the id: its name and owner, its face, and its
    // comparison setting.
    void Condition(const std::string& id, const std::string& name, const std::string& face, const std::string& op,
                   const std::string& value) {
        Run("insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱) values ('" + id + "', '" + name +
            "', '\\系統的', '\\系統的')");
        Run("insert into sysdisher (條件編號, 哪一面, 參數一, 所屬樣本表) values ('" + id + "', '" + face +
            "', '', '')");
        // Apart from the operator and value the setting is fixed: the close of the latest single
        // day, compared as an absolute value with no second field.
        Run("insert into sysa033 (條件編號, 內容編號, QvMenuId, 分析類別, 比較方式, 比較數值, 比較單位, 欄位名稱一, "
            "欄位名稱二, 期間種類, 期間, 期間數目, 期間計算方式, MA1, MA2, 事件提示所選代號, 所屬樣本表) values ('" +
            id + "', 1, 'M002', '1', '" + op + "', '" + value +
            "', '絕對值', '收盤價', '- - 不選擇 - -', '1', '', 1, '0', 0, 0, '', '')");
    }
    // An evaluation of the items (ids and faces) in order.
    void Evaluate(const std::string& id, const std::vector<std::pair<std::string, std::string>>& items,
                  const std::string& scope = "\\系統的") {
        // `scope` fills both the permission and the user name, which decide whether an item can be
        // seen.
        Run("insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱) values ('" + id + "', '評鑑" + id + "', '" +
            scope + "', '" + scope + "')");
        Run("insert into sysdisher (條件編號, 哪一面, 參數一) values ('" + id + "', 'D', '多方')");
        // Numbers the items from 1 in the order given; the mark columns of the result come in that
        // order.
        int n = 1;
        for (const auto& [item, face] : items) {
            Run("insert into sysa054 (評鑑編號, 條件編號, 條件哪一面, 內容編號) values ('" + id + "', '" + item +
                "', '" + face + "', " + std::to_string(n++) + ")");
        }
    }
    // The id is a copy, so whatever the build does with its argument leaves the caller's string
    // alone.
    std::string Sql(std::string id, const std::string& running = kThree) {
        return FunStr_EvaluationSql(kDate, id, running, "", "D", "");
    }
    // Kind "1" compares the number of marks and "2" the score; an empty kind compares the score as
    // well. The day is given as a listed period, kind "3".
    EvaluationScreenArgs Filter(const std::string& id, const std::string& kind, const std::string& op, float value) {
        EvaluationScreenArgs args;
        args.Str_Date = kDate;
        args.Str_期間種類 = "3";
        args.Str_期間 = kDate;
        args.Str_評鑑編號 = id;
        args.Str_RunningList = kThree;
        args.Str_比較欄位種類 = kind;
        args.Str_比較方式 = op;
        args.Sng_比較數值 = value;
        args.Str_PeriodUnit = "D";
        return args;
    }
};

TEST_F(Evaluation, ThreeItemsCountTheMarksAndScoreOutOfTen) {
    Evaluate("E01", {{"T01", "3"}, {"T02", "3"}, {"T03", "3"}});
    // A mark is worth 10 / 3, so two marks score 6.67 and one scores 3.33. Rows run from the
    // highest score down, and the tie between 1101 and 2317 falls in code order.
    EXPECT_EQ(Rows(Sql("E01")), (Table{{"2330", "半導體甲", "2", "6.67", "★", "★", " "},
                                       {"1101", "水泥甲", "1", "3.33", " ", " ", "★"},
                                       {"2317", "電子甲", "1", "3.33", " ", "★", " "}}));
    // In LIKE a bare underscore matches any character, so the brackets make it literal. There is
    // one table per item, and the tables are still there after the statement has run.
    EXPECT_EQ(Value("select count(*) from sysobjects where name like 'temp多空評鑑[_]PC01[_]%'"), "3");
}

TEST_F(Evaluation, TwoItemsScoreTenForBothAndFiveForOne) {
    Evaluate("E02", {{"T01", "3"}, {"T02", "3"}});
    const std::string sql = Sql("E02");
    // An item that is met holds a star and one that is not holds a blank, so trimming and joining
    // the columns leaves a text whose length is the count. The cast keeps 10 / 3 from becoming 3,
    // which would score two of three marks 6 and not 6.67.
    EXPECT_EQ(
        sql.rfind(
            "select top 100 percent sysb001.股票代號,sysb001.股票名稱,len(ltrim([1].[高價])+ltrim([2].[中價])) as "
            "符合數量,round((cast(10 as real)/2)*len(ltrim([1].[高價])+ltrim([2].[中價])),2) as 評分 ,[1].[高價],[2]."
            "[中價] from  (select * from  sysb001 where 股票代號 in ('1101','2317','2330'))  sysb001  LEFT OUTER "
            "JOIN ( select * from [temp多空評鑑_PC01_2024/06/28 09:30:001]) [1] ON sysb001.股票代號=[1].股票代號",
            0),
        0u)
        << sql;
    // 1101 closes at 30 and meets neither item, yet it keeps its row with 0.
    EXPECT_EQ(Rows("select 股票代號, 符合數量, 評分 from (" + sql + ") x"),
              (Table{{"2330", "2", "10"}, {"2317", "1", "5"}, {"1101", "0", "0"}}));
}

TEST_F(Evaluation, NegatedCombinedAndSameNamedItems) {
    // "NOT T03" takes the header of T03 and the complement of its codes; the combination of T01 and T02
    // meets 2330 alone; a second 高價 item gets its own column (its table keeps every code that met it).
    Evaluate("E03", {{"NOT T03", "3"}, {"T10", "0"}, {"T01", "3"}, {"T01", "3"}});
    // Four items make a mark worth 2.5. 2317 at 100 is not below 50, so it earns the negated item
    // alone; 1101 at 30 is below 50 and earns nothing.
    EXPECT_EQ(Rows(Sql("E03")), (Table{{"2330", "半導體甲", "4", "10", "★", "★", "★", "★"},
                                       {"2317", "電子甲", "1", "2.5", "★", " ", " ", " "},
                                       {"1101", "水泥甲", "0", "0", " ", " ", " ", " "}}));
    // This is the fourth table made. Its header gets a 2 added so that the final statement has no
    // two columns of the same name, and it holds 2454 although the running list does not.
    EXPECT_EQ(Rows("select 股票代號, [高價2] from [temp多空評鑑_PC01_2024/06/28 09:30:004] order by 1"),
              (Table{{"1101", " "}, {"2317", " "}, {"2330", "★"}, {"2454", "★"}}));
}

TEST_F(Evaluation, ANegationMarkInLowerCaseNegatesCombinedAndPlainItemsAlike) {
    // "not T10" is the complement of the combination (met by 2330 alone), "not T01" that of 高價.
    Evaluate("E06", {{"not T10", "0"}, {"not T01", "3"}});
    // 1101 and 2317 are outside the combination and not above 500, so both negations mark them and
    // they score 10. 2330 meets both originals and scores 0.
    EXPECT_EQ(Rows(Sql("E06")), (Table{{"1101", "水泥甲", "2", "10", "★", "★"},
                                       {"2317", "電子甲", "2", "10", "★", "★"},
                                       {"2330", "半導體甲", "0", "0", " ", " "}}));
}

TEST_F(Evaluation, AnItemMetByTheWholeSampleAndARunningSubQuery) {
    Condition("T04", "有價", "3", ">", "0");
    Evaluate("E04", {{"T04", "3"}, {"T01", "3"}});
    const std::string whole = catalogue::SampleMembers().GroupSampleSource;
    // With the whole sample as running list, every code of the sample gets its row.
    const std::string all = Sql("E04", "select 股票代號 from sysb001 where 股票代號 in (" + std::string(kThree) + ")");
    // The running list may be a query in place of quoted codes. A close above 0 marks all three
    // stocks, and 高價 adds the second mark for 2330.
    EXPECT_EQ(Rows("select 股票代號, 符合數量 from (" + all + ") x"),
              (Table{{"2330", "2"}, {"1101", "1"}, {"2317", "1"}}));
}

TEST_F(Evaluation, AnEvaluationWithoutVisibleItemsGivesNothing) {
    Evaluate("E05", {{"T01", "3"}}, "\\使用者");
    // Gives the only item to user PC02, while these tests work as PC01, the name seen in the table
    // names. The evaluation itself stays, but no item of it is visible.
    Run("update sysclece set 權限='\\使用者', 使用者名稱='PC02' where 條件編號='T01'");
    std::string id = "E05";
    // The builder answers with an empty text, whereas the screening call below raises a failure
    // for the same evaluation.
    EXPECT_EQ(FunStr_EvaluationSql(kDate, id, kThree, "", "D", ""), "");
    EXPECT_EQ(FailureText([&] { FunStr_EvaluationScreen(Filter("E05", "1", ">=", 1)); }),
              "Error_篩選條件的設定錯誤！:7");
}

TEST_F(Evaluation, TheFilterKeepsTheCodesWhoseCountOrScorePasses) {
    Evaluate("E02", {{"T01", "3"}, {"T02", "3"}});
    const auto args = Filter("E02", "1", ">=", 2);
    // The evaluation becomes a derived table that the filter selects from. SQL Server accepts
    // ORDER BY inside a derived table only together with TOP, hence the `top 100 percent`.
    EXPECT_EQ(FunStr_EvaluationFilterSql(kDate, args, kThree).rfind("select 股票代號 from (select top 100 percent ", 0),
              0u);
    EXPECT_NE(FunStr_EvaluationFilterSql(kDate, args, kThree).find(") as [多空評鑑內容] where 符合數量>=2 "),
              std::string::npos);
    // The counts are 2 for 2330, 1 for 2317 and 0 for 1101, so only the first reaches 2.
    EXPECT_EQ(FunStr_EvaluationScreen(args), "'2330'");
    EXPECT_EQ(FunStr_EvaluationScreen(Filter("E02", "2", ">=", 5)), "'2330','2317'");
    // Shows that the empty kind means the score: scores of 5 and 0 are below 7.5 and 10 is not,
    // while all three counts would have passed.
    EXPECT_EQ(FunStr_EvaluationScreen(Filter("E02", "", "<", 7.5)), "'2317','1101'");
    auto later = Filter("E02", "2", ">", 0);
    // The period may list more than one date; the answer still names a code once.
    later.Str_期間 = std::string(kDate) + ",20240627";
    EXPECT_EQ(FunStr_EvaluationScreen(later), "'2330','2317'");
    auto empty = Filter("E02", "1", ">=", 0);
    // A count of at least 0 would let any stock through, so the empty answer comes from the empty
    // running list.
    empty.Str_RunningList = "";
    EXPECT_EQ(FunStr_EvaluationScreen(empty), "");
    // The operator is written into the WHERE clause as it stands, so it must be a known one. A
    // swapped sign, an operator with SQL behind it, an empty text and a word are refused.
    for (const char* op : {"=>", ">= 0 or 1=1 --", "", "like"}) {
        EXPECT_EQ(FailureText([&] { FunStr_EvaluationScreen(Filter("E02", "1", op, 1)); }),
                  "Error_篩選條件的設定錯誤！:7")
            << op;
    }
}

}  // namespace
}  // namespace qv::screening
