/*
 * Saves conditions to a test database and counts the rows left in the header, main and combination
 * tables. Two helpers build input that the save accepts, and the tests then spoil one part of it,
 * so a refusal has a single cause. A refused save returns an empty id, leaves QueryOk false and
 * writes no rows. The last test repeats saving and listing from several threads on one database,
 * each with its own context and connection.
 */
#include "conditions/condition_save.h"

#include <barrier>
#include <thread>

#include <gtest/gtest.h>

#include "catalogue/table_catalogue_load.h"
#include "catalogue/well_known_views.h"
#include "column_values.h"
#include "conditions/condition_lists.h"
#include "conditions/condition_visibility.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "sampledb/sample_database.h"

namespace qv::conditions {
namespace {

using testing::ColumnOf;
using testing::Holds;

// Id stays unset, which makes the save take a fresh one. The owner is read from the calling
// thread's context, so ComputerName must be set before this is called.
ConditionToSave UserCondition(const std::string& name) {
    ConditionToSave condition;
    condition.Name = name;
    condition.Scope = "\\使用者";
    condition.Owner = foundation::Context().ComputerName;
    condition.Face = "1";
    return condition;
}

// MemberIds and MemberFaces belong together by position and must have the same length: S00101 goes
// with face 1 and the negated S00104 with face 4.
ConditionToSave Combination(const std::string& name) {
    ConditionToSave condition = UserCondition(name);
    condition.Face = "0";
    condition.MemberIds = {"S00101", "NOT S00104"};
    condition.MemberFaces = {"1", "4"};
    condition.Rule = "2";
    return condition;
}

class ConditionSave : public testing::ConditionsDatabase {
protected:
    // Rows of the id in the header, main and combination tables.
    std::string RowsOf(const std::string& id) {
        // Packs three counts into the digits of one number: header rows are hundreds, main rows
        // tens and combination rows units. One header, one main row and two members give "112".
        // The digits stay apart only while each count is below ten.
        return Value("SELECT (SELECT COUNT(*) FROM sysclece WHERE 條件編號='" + id +
                     "') * 100 + (SELECT COUNT(*) FROM sysdisher WHERE 條件編號='" + id +
                     "') * 10 + (SELECT COUNT(*) FROM sysa037 WHERE 條件編號='" + id + "')");
    }
    // One sum over the three tables is enough to compare the state before and after a refused
    // save.
    std::string TotalRows() {
        return Value(
            "SELECT (SELECT COUNT(*) FROM sysclece) + (SELECT COUNT(*) FROM sysdisher) + "
            "(SELECT COUNT(*) FROM sysa037)");
    }
};

TEST_F(ConditionSave, NewCombinationGetsAFreshIdAndAllItsRows) {
    ConditionToSave condition = Combination("組合甲");
    condition.EncipheredPassword = "密文";
    const std::string id = SaveCondition(condition);
    ASSERT_EQ(id.size(), 6u) << foundation::QueryRunner().LastQueryError;
    EXPECT_EQ(RowsOf(id), "112");
    EXPECT_EQ(Value("SELECT 條件密碼 FROM sysclece WHERE 條件編號='" + id + "'"), "密文");
    // Goes through the list statement as well, so the new rows must also pass the join and the
    // visibility filter, not just exist.
    const auto listed =
        ColumnOf(FunStr_ConditionListSql(catalogue::Views().View_A036, "'0'", "", "sysclece", kAllScopes, "NULL", ""),
                 "條件編號");
    EXPECT_TRUE(Holds(listed, id));
}

TEST_F(ConditionSave, BadInputWritesNothingOrOnlyWhatTheRulesAllow) {
    struct Case {
        const char* what;
        ConditionToSave condition;
        bool saved;
    };
    // Saving under an id that exists succeeds but keeps the stored name, so the check further down
    // expects the old name and not 重複.
    ConditionToSave duplicate = UserCondition("重複");
    duplicate.Id = "S00103";  // PC01's own condition: its header and main row exist
    ConditionToSave short_faces = Combination("少了一面");
    // Leaves two member ids with one face.
    short_faces.MemberFaces.pop_back();
    ConditionToSave no_members = Combination("沒有成員");
    no_members.MemberIds.clear();
    // The limit counts characters and not bytes: 名 takes more than one byte, yet a name of 100 of
    // them is saved and one of 101 is refused.
    const Case cases[] = {
        {"name of 101 characters", UserCondition(vb::String(101, "名")), false},
        {"name of 100 characters", UserCondition(vb::String(100, "名")), true},
        {"empty name", UserCondition(""), false},
        {"blank name", UserCondition("   "), false},
        {"quotes, brackets and Chinese punctuation", UserCondition("甲'乙\"[丙]」，、；：？！（）"), true},
        {"duplicate of an existing condition", duplicate, true},
        {"combination whose member faces run short", short_faces, false},
        {"combination without members", no_members, false},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, because the accepted cases before it have added rows.
        const std::string before = TotalRows();
        const std::string id = SaveCondition(c.condition);
        EXPECT_EQ(!id.empty(), c.saved) << c.what;
        EXPECT_EQ(foundation::QueryRunner().QueryOk, c.saved) << c.what;
        if (!c.saved) {
            EXPECT_EQ(TotalRows(), before) << c.what;
            EXPECT_FALSE(foundation::QueryRunner().LastQueryError.empty()) << c.what;
            continue;
        }
        const bool existing = !c.condition.Id.empty();
        EXPECT_EQ(RowsOf(id), "110") << c.what;
        EXPECT_EQ(Value("SELECT 條件名稱 FROM sysclece WHERE 條件編號='" + foundation::SqlTextValue(id) + "'"),
                  existing ? "收盤價百元以上" : c.condition.Name)
            << c.what;
    }
}

TEST_F(ConditionSave, FailureAfterTheMainRowRollsTheMainRowBack) {
    Run("DROP TABLE sysa037");
    // Counted after the drop and before the save. The combination's member rows have no table to
    // go to, so the save fails and must take back the main row it has already written.
    const std::string before = Value("SELECT COUNT(*) FROM sysdisher");
    EXPECT_EQ(SaveCondition(Combination("表不見了")), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysdisher"), before);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysclece WHERE 條件名稱='表不見了'"), "0");
}

// Eight clients, each with its own computer name and connection, save private conditions and list
// them at once: each sees all of its own and none of the others'.
TEST_F(ConditionSave, EightClientsSaveAndListAtOnce) {
    constexpr int kClients = 8;
    constexpr int kConditionsEach = 4;
    const auto folder = DatabaseFolder();
    // Sized before the threads start. Each thread writes only to its own element k, so no lock is
    // needed.
    std::vector<std::vector<std::string>> saved(kClients), visible(kClients);
    std::vector<std::string> failures(kClients);
    // Holds the final listing back until every client has saved. Without it a client could list
    // before the others' rows exist and pass without having tested anything. A thread that ended
    // before arriving would leave the rest waiting.
    std::barrier all_saved(kClients);
    std::vector<std::thread> clients;
    for (int k = 0; k < kClients; ++k) {
        // k is captured by value because the loop goes on changing it while the threads run.
        clients.emplace_back([&, k] {
            // Context and QueryRunner belong to the thread, so each client sets its own names and
            // connection instead of using the fixture's.
            auto& context = foundation::Context();
            context.ComputerName = "CLIENT" + std::to_string(k);
            context.AdminName = "\\管理者";
            auto connection = ado::Connection::Create();
            connection->Open(sampledb::EmbeddedConnectionString(folder));
            foundation::QueryRunner().Conn = connection;
            bool lazy = true;
            std::string caller = "QvLink";
            catalogue::Sub_LoadTableDefinitions(lazy, caller);
            for (int i = 0; i < kConditionsEach; ++i) {
                // Odd numbers save a combination and even ones a plain condition. The plain ones
                // all share the name 自訂, within a client and between clients, so the saves cannot
                // depend on names being unique.
                ConditionToSave condition = i % 2 ? Combination("組合" + std::to_string(i)) : UserCondition("自訂");
                const std::string id = SaveCondition(condition);
                // Errors are gathered as text and checked after the join, on the main thread.
                if (id.empty()) failures[k] += foundation::QueryRunner().LastQueryError + ";";
                saved[k].push_back(id);
                // Listing while the others save.
                ColumnOf(FunStr_ConditionListSql(catalogue::Views().View_A036, "'0','1'", "", "sysclece", "\\使用者",
                                                 "NULL", ""),
                         "條件編號");
            }
            all_saved.arrive_and_wait();
            visible[k] = ColumnOf(FunStr_ConditionListSql(catalogue::Views().View_A036, "'0','1'", "", "sysclece",
                                                          kAllScopes, "NULL", "按時間排序"),
                                  "條件編號");
            // Closed while the thread still has its query runner, before the state is reset.
            foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
            ResetThreadState();
        });
    }
    for (auto& client : clients) client.join();
    for (int k = 0; k < kClients; ++k) {
        EXPECT_EQ(failures[k], "") << k;
        // Each of the 8 lists is tested against all 32 saved ids: 4 must be in it and 28 must not.
        for (int other = 0; other < kClients; ++other)
            for (const std::string& id : saved[other])
                EXPECT_EQ(Holds(visible[k], id), other == k) << "client " << k << " condition " << id;
    }
}

}  // namespace
}  // namespace qv::conditions
