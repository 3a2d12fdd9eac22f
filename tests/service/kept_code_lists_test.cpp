// The code list of a kind "3" screening (its condition's statement) called again on the client's kept
// connection is answered from what the connection kept of it while nothing it read has changed, and read
// again once another process or another connection changed a close: a stock whose close no longer meets the
// condition drops out, one whose close meets it now comes in. Both for a value condition and for a new high,
// whose statement reads a scratch table each call makes under a name of its own.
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

class KeptCodeLists : public RoadDatabase {
protected:
    // One kind "3" call of `command`: whether it ran the condition's statement, and its answer's first column.
    struct CallFacts {
        bool ran_condition = false;
        std::vector<std::string> answer;
    };
    CallFacts Call(const std::string& command) {
        sqlite::StatementTally& tally = sqlite::Statements();
        tally = {};
        tally.keep_texts = true;
        std::string kind = "3";
        auto rs = connection_.QvExecute(kind, command);
        CallFacts facts;
        facts.ran_condition = std::any_of(tally.executed_texts.begin(), tally.executed_texts.end(),
                                          [](const std::string& text) { return text.starts_with(kConditionStart); });
        tally = {};
        for (; rs && !rs->Eof(); rs->MoveNext()) facts.answer.push_back(vb::CStr(rs->Fields(0L).Value()));
        return facts;
    }

    // The SQLite text of a condition's statement begins so: it lists the stocks that meet the condition.
    static constexpr const char* kConditionStart = "SELECT \"條件下的股票\".\"股票代號\"";

    QvConnection connection_;
};

TEST_F(KeptCodeLists, ACloseChangedElsewhereIsScreenedByTheNextCall) {
    struct Case {
        const char* command;
        bool other_process;
    };
    const Case cases[] = {
        {"技術面篩選/收盤價百元以上/20240628", true},
        {"技術面篩選/收盤價百元以上/20240628", false},
        {"技術面篩選/二十日新高/20240628", true},
        {"技術面篩選/二十日新高/20240628", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.other_process ? " (another process)" : " (another connection)"));
        Call(c.command);
        const CallFacts first = Call(c.command);
        ASSERT_FALSE(first.answer.empty());
        ASSERT_FALSE(first.answer.front().starts_with("Error_"));
        const CallFacts again = Call(c.command);
        EXPECT_FALSE(again.ran_condition);
        EXPECT_EQ(again.answer, first.answer);
        // A close of 1 is neither above 100 nor the highest of 20 days; one of 99999 is both.
        const std::string dropped = first.answer.front();
        std::string raised;
        for (const auto& row : Rows("select 股票代號 from sysb001 order by 股票代號"))
            if (std::find(first.answer.begin(), first.answer.end(), row.at(0)) == first.answer.end() &&
                Value("select count(*) from sysdbase where 日期 = '20240628' and 股票代號 = '" + row.at(0) + "'") ==
                    "1") {
                raised = row.at(0);
                break;
            }
        ASSERT_FALSE(raised.empty());
        const std::string change = "UPDATE sysdbase SET 收盤價 = 1 WHERE 日期 = '20240628' AND 股票代號 = '" + dropped +
                                   "'; UPDATE sysdbase SET 收盤價 = 99999 WHERE 日期 = '20240628' AND 股票代號 = '" +
                                   raised + "'";
        ASSERT_TRUE(qv::testing::MakeChange(Home() / "database" / "northwind.db", change, c.other_process,
                                            [&](const std::string& sql) { Run(sql); }));
        std::vector<std::string> expected(first.answer.begin() + 1, first.answer.end());
        expected.push_back(raised);
        std::sort(expected.begin(), expected.end());
        const CallFacts changed = Call(c.command);
        EXPECT_TRUE(changed.ran_condition);
        EXPECT_EQ(changed.answer, expected);
        EXPECT_EQ(Call(c.command).answer, expected);
    }
}

}  // namespace
}  // namespace qv::service::testing
