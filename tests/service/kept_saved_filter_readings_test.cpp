// A kind "3" value condition called again on the client's kept connection finds its saved condition and
// the stock list from what the connection kept, and reads them again once another process or another
// connection changed them: a condition hidden from this computer meanwhile is not found, a stock taken off
// the list meanwhile is not answered, a newest day moved away meanwhile is not screened. So does the listing of this
// computer's scratch tables that each call cleans up: a table another connection left meanwhile is dropped by the next
// call.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "support/other_process.h"

namespace qv::service::testing {
namespace {

constexpr const char* kValueCondition = "技術面篩選/收盤價百元以上/20240628";

class KeptSavedFilterReadings : public RoadDatabase {
protected:
    // One kind "3" call of the value condition: the texts of the statements it ran, and its answer's first
    // column.
    struct CallFacts {
        std::vector<std::string> executed;
        std::vector<std::string> answer;
    };
    CallFacts Call() {
        sqlite::StatementTally& tally = sqlite::Statements();
        tally = {};
        tally.keep_texts = true;
        std::string kind = "3";
        auto rs = connection_.QvExecute(kind, kValueCondition);
        CallFacts facts;
        facts.executed = tally.executed_texts;
        tally = {};
        for (; rs && !rs->Eof(); rs->MoveNext()) facts.answer.push_back(vb::CStr(rs->Fields(0L).Value()));
        return facts;
    }

    static bool Reads(const CallFacts& facts, const std::string& table) {
        return std::any_of(facts.executed.begin(), facts.executed.end(), [&](const std::string& text) {
            return text.find("FROM \"northwind\".\"" + table + "\"") != std::string::npos;
        });
    }

    QvConnection connection_;
};

TEST_F(KeptSavedFilterReadings, ARepeatedCallReadsNeitherTheConditionNorTheStockListAgain) {
    const CallFacts first = Call();
    ASSERT_TRUE(Reads(first, "sysdisher"));
    ASSERT_TRUE(Reads(first, "sysb001"));
    ASSERT_FALSE(first.answer.empty());
    // The first call of a fresh home gives the catalogue tables of the files their counting triggers.
    Call();
    const CallFacts third = Call();
    EXPECT_FALSE(Reads(third, "sysdisher"));
    EXPECT_FALSE(Reads(third, "sysb001"));
    EXPECT_EQ(third.answer, first.answer);
}

TEST_F(KeptSavedFilterReadings, AConditionAnotherProcessHidesFromThisComputerIsNotFoundByTheNextCall) {
    Call();
    ASSERT_FALSE(Call().answer.at(0).starts_with("Error_"));
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        Home() / "database" / "northwind.db",
        "UPDATE sysclece SET 條件自訂不顯示之電腦名稱 = '\\PC01\\' WHERE 條件名稱 = '收盤價百元以上'"));
    const CallFacts hidden = Call();
    EXPECT_TRUE(Reads(hidden, "sysdisher"));
    EXPECT_EQ(hidden.answer, std::vector<std::string>{"Error_找不到指定的進階篩選！:4"});
}

TEST_F(KeptSavedFilterReadings, AConditionAnotherProcessMovesToAnotherFaceIsNotFoundByTheNextCall) {
    Call();
    ASSERT_FALSE(Call().answer.at(0).starts_with("Error_"));
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        Home() / "database" / "northwind.db",
        "UPDATE sysdisher SET 哪一面 = '4' WHERE 條件編號 IN (SELECT 條件編號 FROM sysclece WHERE 條件名稱 = "
        "'收盤價百元以上')"));
    const CallFacts moved = Call();
    EXPECT_TRUE(Reads(moved, "sysdisher"));
    EXPECT_EQ(moved.answer, std::vector<std::string>{"Error_找不到指定的進階篩選！:4"});
}

TEST_F(KeptSavedFilterReadings, AConditionAnotherProcessShowsAgainIsFoundByTheNextCall) {
    Call();
    const CallFacts shown = Call();
    ASSERT_FALSE(shown.answer.at(0).starts_with("Error_"));
    const auto hide_from = [&](const std::string& computers) {
        return qv::testing::RunSqlInOtherProcess(
            Home() / "database" / "northwind.db",
            "UPDATE sysclece SET 條件自訂不顯示之電腦名稱 = '" + computers + "' WHERE 條件名稱 = '收盤價百元以上'");
    };
    ASSERT_TRUE(hide_from("\\PC01\\"));
    Call();
    ASSERT_EQ(Call().answer, std::vector<std::string>{"Error_找不到指定的進階篩選！:4"});
    ASSERT_TRUE(hide_from("\\PC02\\"));
    const CallFacts again = Call();
    EXPECT_TRUE(Reads(again, "sysdisher"));
    EXPECT_EQ(again.answer, shown.answer);
}

TEST_F(KeptSavedFilterReadings, AStockAnotherConnectionTakesOffTheListIsNotAnsweredByTheNextCall) {
    Call();
    const CallFacts before = Call();
    ASSERT_GE(before.answer.size(), 2u);
    const std::string gone = before.answer.front();
    Run("delete from sysb001 where 股票代號='" + gone + "'");
    const CallFacts after = Call();
    EXPECT_TRUE(Reads(after, "sysb001"));
    EXPECT_EQ(after.answer, std::vector<std::string>(before.answer.begin() + 1, before.answer.end()));
}

// Whether `facts` read the days of the daily quotes: the latest day not after the asked one.
bool ReadsTheDays(const std::vector<std::string>& executed) {
    return std::any_of(executed.begin(), executed.end(), [](const std::string& text) {
        return text.starts_with("SELECT \"sysdbase\".\"日期\" AS \"日期\" FROM \"northwind\".\"sysdbase\"");
    });
}

TEST_F(KeptSavedFilterReadings, ANewestDayAnotherProcessMovesAwayIsNotScreenedByTheNextCall) {
    const CallFacts first = Call();
    ASSERT_TRUE(ReadsTheDays(first.executed));
    Call();
    const CallFacts kept = Call();
    EXPECT_FALSE(ReadsTheDays(kept.executed));
    EXPECT_EQ(kept.answer, first.answer);
    // A listed stock that does not meet the condition on the newest day meets it on the day before; the newest
    // day then moves past the asked one.
    const auto listed_below = Rows(
        "select d.股票代號 from sysdbase d where d.日期='20240628' and d.收盤價<=100 and d.股票代號 in (select "
        "股票代號 "
        "from sysb001) order by d.股票代號");
    ASSERT_FALSE(listed_below.empty());
    const std::string raised = listed_below.front().at(0);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        Home() / "database" / "northwind.db",
        "UPDATE sysdbase SET 收盤價 = 500 WHERE 日期 = '20240627' AND 股票代號 = '" + raised +
            "'; UPDATE sysdbase SET 日期 = '20240629' WHERE 日期 = '20240628'"));
    const CallFacts moved = Call();
    EXPECT_TRUE(ReadsTheDays(moved.executed));
    std::vector<std::string> expected;
    for (const auto& row : Rows("select 股票代號 from sysdbase where 日期='20240627' and 收盤價>100 and 股票代號 in "
                                "(select 股票代號 from sysb001) order by 股票代號"))
        expected.push_back(row.at(0));
    EXPECT_NE(std::find(expected.begin(), expected.end(), raised), expected.end());
    EXPECT_EQ(moved.answer, expected);
}

TEST_F(KeptSavedFilterReadings, AScratchTableAnotherConnectionLeftIsDroppedByTheNextCall) {
    const auto lists_scratch_tables = [](const CallFacts& facts) {
        return std::any_of(facts.executed.begin(), facts.executed.end(), [](const std::string& text) {
            return text.find("tsql_objects") != std::string::npos && text.find("tsql_like") != std::string::npos;
        });
    };
    ASSERT_TRUE(lists_scratch_tables(Call()));
    Call();
    EXPECT_FALSE(lists_scratch_tables(Call()));
    Run("create table [PC01_temp留下] (編號 int)");
    EXPECT_TRUE(lists_scratch_tables(Call()));
    EXPECT_EQ(Value("select count(*) from sysobjects where name = 'PC01_temp留下'"), "0");
}

}  // namespace
}  // namespace qv::service::testing
