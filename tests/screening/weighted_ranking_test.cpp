// The ranking scratch table and the weighted-score ranking on the sample database.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "conditions/score_table_counter.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "screening/rank_scratch_table.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/weighted_ranking.h"

namespace qv::screening {
namespace {

// Creates the numbered scratch table for rankings and ranks codes by a weighted sum of scores,
// checking the tables, the generated statement and the resulting code list. The scratch table's
// name ends in the global TempTableCounter, so the counter decides whether a table is replaced or
// a new one is made. For the ranking, a test prepares a WeightedScoreTexts, sets the lists in
// Screening() and calls Sub_RankByWeightedScore, which leaves the statement in WeightedScoreSql
// and the codes in ScreenCodeList. The expected order is computed separately in C++ from the same
// quotes.
class RankScratchTable : public conditions::testing::ConditionsDatabase {};

TEST_F(RankScratchTable, NumbersTheRowsInInsertOrderAndIsReplacedWhenMadeAgain) {
    conditions::TempTableCounter() = 3;
    const std::string table = FunStr_RankTempTableName();
    // The last digit is the counter set above: the time ends in :00 and the 3 follows it directly.
    // The slashes, colons and the space are why the statements put the name in brackets.
    EXPECT_EQ(table, "PC01_temp2024/06/28 09:30:003");
    Sub_CreateRankTempTable("股票代號", "股票名稱", "收盤價");
    // The outcome of the creation is read from the query runner, with the error text shown if it
    // failed.
    ASSERT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
    Run("insert into [" + table + "] (股票代號,股票名稱,收盤價) values ('2330','甲',635.5)");
    Run("insert into [" + table + "] (股票代號,股票名稱,收盤價) values ('8069','乙',223)");
    EXPECT_EQ(Rows("select 自動編號, 股票代號, 股票名稱, 收盤價 from [" + table + "] order by 自動編號"),
              (std::vector<std::vector<std::string>>{{"1", "2330", "甲", "635.5"}, {"2", "8069", "乙", "223"}}));
    // The numbers come from the database alone; a row that brings its own 自動編號 is refused.
    EXPECT_THROW(Run("insert into [" + table + "] (自動編號,股票代號) values (1,'x')"), std::exception);

    // The counter is unchanged, so this makes the same name again with other columns. The old rows
    // are gone and the numbering starts at 1.
    Sub_CreateRankTempTable("代號", "名稱", "分數");
    ASSERT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Value("select count(*) from [" + table + "]"), "0");
    Run("insert into [" + table + "] (代號,名稱,分數) values ('1101','丙',1)");
    EXPECT_EQ(Value("select 自動編號 from [" + table + "]"), "1");
}

TEST_F(RankScratchTable, EachCounterValueHasItsOwnTable) {
    conditions::TempTableCounter() = 1;
    Sub_CreateRankTempTable("a", "b", "c");
    conditions::TempTableCounter() = 2;
    Sub_CreateRankTempTable("a", "b", "c");
    EXPECT_EQ(Value("select count(*) from sysobjects where name like 'PC01_temp%' and xtype='U'"), "2");
}

TEST_F(RankScratchTable, AClosingBracketInAColumnNameStaysPartOfTheName) {
    // Inside brackets a closing bracket is doubled, so the name 代號] is written [代號]]]. Without the
    // doubling the second name would end at its bracket, and " as x" would be read as SQL.
    Sub_CreateRankTempTable("代號]", "名稱", "分數] as x");
    ASSERT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
    Run("insert into [" + FunStr_RankTempTableName() + "] ([代號]]],[分數]] as x]) values ('1101',2.5)");
    EXPECT_EQ(Value("select [分數]] as x] from [" + FunStr_RankTempTableName() + "]"), "2.5");
}

class WeightedRanking : public conditions::testing::ConditionsDatabase {
protected:
    void SetUp() override {
        Screening() = {};
        // The trailing comma is needed: it separates the score columns from the round(...) column
        // that follows them in the statement.
        texts_.ScoreColumns = " [1].[價評分] as [價評分], [2].[量評分] as [量評分],";
        // The trailing plus is left as it stands after the last score; the ranking cuts it off.
        // The weights 30 and 70 add up to the TotalWeight of 100.
        texts_.WeightExpr = "(([1].[價評分]*30)/100)+(([2].[量評分]*70)/100)+";
        // The second join leaves out 2330, whose volume score is then NULL. That makes its whole
        // weighted sum NULL, and SQL Server sorts NULL last in descending order.
        texts_.ScoreJoins =
            " left outer join (SELECT 股票代號, 收盤價 AS [價評分] FROM sysdbase WHERE 日期='20240628') as [1] on "
            "sysb001.股票代號=[1].股票代號  left outer join (SELECT 股票代號, 成交量/1000.0 AS [量評分] FROM sysdbase "
            "WHERE 日期='20240628' and 股票代號<>'2330') as [2] on sysb001.股票代號=[2].股票代號 ";
        texts_.TotalWeight = 100;
    }

    // The codes of the sample ranked by the same weighted score, computed here; codes without every score
    // come last, in no particular order, so they are compared as a set.
    std::vector<std::string> ExpectedOrder() {
        std::vector<std::pair<double, std::string>> scored;
        std::vector<std::string> unscored;
        for (const auto& row : Rows("select b.股票代號, d.收盤價, d.成交量 from sysb001 b left join sysdbase d on "
                                    "d.股票代號=b.股票代號 and d.日期='20240628' order by b.股票代號")) {
            // Rows gives a database NULL as the text "NULL", which must be caught before std::stod
            // reads it.
            if (row[0] == "2330" || row[1] == "NULL") {
                unscored.push_back(row[0]);
                continue;
            }
            // A close of 200 and a volume of 10000 give 200*30/100 + 10*70/100 = 60 + 7 = 67.
            const double score = std::stod(row[1]) * 30 / 100 + std::stod(row[2]) / 1000.0 * 70 / 100;
            // Rounded before sorting, as the statement orders by the rounded score; scores that
            // differ only in decimals count as ties.
            scored.emplace_back(std::nearbyint(score), row[0]);
        }
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> order;
        for (const auto& [score, code] : scored) order.push_back(code);
        order.insert(order.end(), unscored.begin(), unscored.end());
        return order;
    }

    // `codes` with its unscored tail (2330, without a volume score, and codes without a quote) sorted.
    static std::vector<std::string> SortedTail(std::vector<std::string> codes, std::size_t scored) {
        // The scored codes in front keep their order. `scored` must not exceed the number of
        // codes.
        std::sort(codes.begin() + static_cast<long>(scored), codes.end());
        return codes;
    }

    static std::vector<std::string> Split(const std::string& list) {
        std::vector<std::string> codes;
        std::size_t start = 0;
        while (start < list.size()) {
            const std::size_t end = list.find(',', start);
            // Cuts the quotes off each entry. In '2330','1101' the first comma is at 6, so 4
            // characters from position 1 give 2330. Every entry must have both quotes.
            codes.push_back(list.substr(start + 1, (end == std::string::npos ? list.size() : end) - start - 2));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return codes;
    }

    // The reverse of Split for the first `count` codes; a count beyond the end lists them all.
    static std::string List(const std::vector<std::string>& codes, std::size_t count) {
        std::string list;
        for (std::size_t i = 0; i < count && i < codes.size(); ++i) list += (i ? ",'" : "'") + codes[i] + "'";
        return list;
    }

    WeightedScoreTexts texts_;
    // The joins in texts_ name sysb001 directly, so the base table has to be the same one.
    const RankBase base_{"股票代號", "sysb001", ""};
};

TEST_F(WeightedRanking, ListsTheTopCodesByWeightedScoreBestFirst) {
    texts_.ScoreTopText = " top 3 ";
    Sub_RankByWeightedScore(texts_, "", "", base_);
    EXPECT_EQ(Screening().ScreenCodeList, List(ExpectedOrder(), 3));
    // The caller's texts are changed by the call: the trailing plus is gone afterwards.
    EXPECT_EQ(texts_.WeightExpr, "(([1].[價評分]*30)/100)+(([2].[量評分]*70)/100)");
    EXPECT_EQ(Screening().WeightedScoreSql,
              "select  top 3      sysb001.*, [1].[價評分] as [價評分], [2].[量評分] as "
              "[量評分],round((([1].[價評分]*30)/100)+"
              "(([2].[量評分]*70)/100),0) as [加權評分] from  sysb001 " +
                  texts_.ScoreJoins + " where ((sysb001.[股票代號]<>'') ) order by 加權評分 desc ");
}

TEST_F(WeightedRanking, WithoutATopTextEveryCodeIsListedAndUnscoredCodesComeLast) {
    Sub_RankByWeightedScore(texts_, "", "", base_);
    const std::vector<std::string> order = ExpectedOrder();
    // Treats the last two codes as unscored: 2330 and one code without a quote on the date. A
    // sample with more codes lacking a quote needs a longer tail here.
    const std::size_t scored = order.size() - 2;
    EXPECT_EQ(SortedTail(Split(Screening().ScreenCodeList), scored), SortedTail(order, scored));
    // Searching backwards from position 0 finds the text only at the very start of the statement.
    EXPECT_EQ(Screening().WeightedScoreSql.rfind("select  top 100 percent    sysb001.*,", 0), 0u);
}

TEST_F(WeightedRanking, CandidatesRestrictTheRanking) {
    Screening().CandidateCodeList = "'8069','7402'";
    Sub_RankByWeightedScore(texts_, "", "", base_);
    EXPECT_NE(Screening().WeightedScoreSql.find("<>'') ) and    sysb001.[股票代號] in ('8069','7402') order by"),
              std::string::npos);
    const std::vector<std::string> order = ExpectedOrder();
    // Compares the positions of the two codes in the full expected order, so the test follows the
    // sample's prices instead of fixing which code wins.
    const bool first_8069 =
        std::find(order.begin(), order.end(), "8069") < std::find(order.begin(), order.end(), "7402");
    EXPECT_EQ(Screening().ScreenCodeList, first_8069 ? "'8069','7402'" : "'7402','8069'");
}

TEST_F(WeightedRanking, ANoughtTotalWeightBuildsTheStatementButListsNothing) {
    texts_.TotalWeight = 0;
    Screening().ScreenCodeList = "'2330'";
    // Running a statement with this join would raise a failure, so the quiet return shows that it
    // was only built.
    texts_.ScoreJoins = " left outer join no_such_table as [1] on x=y ";
    Sub_RankByWeightedScore(texts_, "", "", base_);
    EXPECT_FALSE(Screening().WeightedScoreSql.empty());
    EXPECT_EQ(Screening().ScreenCodeList, "");
}

TEST_F(WeightedRanking, AGroupSampleOnlyBuildsTheRankingOverTheRunningList) {
    for (const char* code : {"MA01", "MA02", "MA03", "MA04", "MA06", "MA07"}) {
        // A fresh copy for each code, because the call cuts the plus from the texts it is given.
        WeightedScoreTexts texts = texts_;
        Screening().ScreenCodeList = "'kept'";
        Screening().CandidateCodeList = "'8069'";
        Sub_RankByWeightedScore(texts, "'2330','1101'", code, base_);
        // With these codes the statement is built over the given sample, but the running list
        // stays as it was, and the candidate 8069 does not appear in the condition.
        EXPECT_EQ(Screening().ScreenCodeList, "'kept'") << code;
        EXPECT_NE(Screening().WeightedScoreSql.find(
                      "where ((sysb001.[股票代號]<>'')  and (sysb001.[股票代號] in ('2330','1101') )  ) order by"),
                  std::string::npos)
            << code;
    }
    WeightedScoreTexts texts = texts_;
    // Left in place, 8069 would restrict the ranking below. With MA05 the ranking does run, and
    // over every code, even though a sample of 2330 is passed.
    Screening().CandidateCodeList.clear();
    Sub_RankByWeightedScore(texts, "'2330'", "MA05", base_);
    const std::vector<std::string> order = ExpectedOrder();
    EXPECT_EQ(SortedTail(Split(Screening().ScreenCodeList), order.size() - 2), SortedTail(order, order.size() - 2));
}

TEST_F(WeightedRanking, CodesAreListedTrimmed) {
    Run("create table padded (股票代號 nvarchar(10))");
    Run("insert into padded values (' 2330 ')");
    // Clearing the texts also clears the total weight, which is set again because a weight of
    // nought lists nothing. "1+" becomes the constant score 1, with no score columns or joins.
    texts_ = {};
    texts_.WeightExpr = "1+";
    texts_.TotalWeight = 100;
    Sub_RankByWeightedScore(texts_, "", "", {"股票代號", "padded", ""});
    EXPECT_EQ(Screening().ScreenCodeList, "'2330'");
}

TEST_F(WeightedRanking, ARankingQueryThatFailsIsAFailure) {
    texts_.ScoreJoins = " left outer join no_such_table as [1] on x=y ";
    Screening().ScreenCodeList = "'2330'";
    // The exception keeps a broken query apart from a ranking that simply finds no codes.
    EXPECT_THROW(Sub_RankByWeightedScore(texts_, "", "", base_), ScreeningFailure);
}

}  // namespace
}  // namespace qv::screening
