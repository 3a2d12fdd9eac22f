// Several client threads making this computer's very first call at the same moment: each call finds
// the user's stock-group tables missing and sets out to make them. Every call must answer, and the
// tables and views must come out whole, once.
#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/system/thread_state.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"

namespace qv::service::testing {
namespace {

// Whether the call's unusual-level lines are at most the runner's record of a create that another
// client won: the call went on with the object that client made.
bool OnlyLostRaces(const std::string& lines) {
    static const std::set<std::string> lost = {
        "資料庫查詢錯誤：There is already an object named 'PC01_sysgroupmain' in the database.",
        "資料庫查詢錯誤：There is already an object named 'PC01_sysgroupsecond' in the database."};
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && !lost.count(line)) return false;
    }
    return true;
}

class ConcurrentFirstCalls : public RoadDatabase {
protected:
    // Takes the computer back to before its first call: no group tables in D06, no views of them.
    void ForgetUserGroupTables() {
        Run("drop view [PC01_sysgroupmain]");
        Run("drop view [PC01_sysgroupsecond]");
        Run("drop table D06.dbo.[PC01_sysgroupmain]");
        Run("drop table D06.dbo.[PC01_sysgroupsecond]");
    }
};

TEST_F(ConcurrentFirstCalls, EveryThreadsFirstCallAnswersAndTheGroupTablesComeOutWhole) {
    constexpr int kThreads = 8;
    // The window between seeing the tables missing and making them is short; a few rounds of fresh
    // first calls make the threads meet in it.
    constexpr int kRounds = 6;
    const std::string command = "select top 1 股票代號 from 日收盤表排行";
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) ForgetUserGroupTables();
        ASSERT_EQ(Value("select count(*) from D06.dbo.sysobjects where name like 'PC01[_]%'"), "0");

        std::latch start(kThreads);
        std::atomic<int> answered{0};
        std::mutex report_mutex;
        std::string report;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                {
                    QvConnection connection;
                    std::string kind = "1";
                    start.arrive_and_wait();
                    auto rs = connection.QvExecute(kind, command);
                    if (rs && rs->RecordCount() == 1 && kind == "1" && OnlyLostRaces(connection.get_ErrorMessage())) {
                        ++answered;
                    } else {
                        std::lock_guard lock(report_mutex);
                        report += "kind=" + kind + " rs=" + (rs ? std::to_string(rs->RecordCount()) : "none") + " " +
                                  connection.get_ErrorMessage() + "\n";
                    }
                }
                ResetThreadState();
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(answered.load(), kThreads) << "round " << round << "\n" << report;

        // One copy of the system groups in D06 and the two views over it in the main database.
        EXPECT_EQ(Value("select count(*) from D06.dbo.sysobjects where name in ('PC01_sysgroupmain', "
                        "'PC01_sysgroupsecond')"),
                  "2");
        EXPECT_EQ(Value("select count(*) from sysobjects where name in ('PC01_sysgroupmain', 'PC01_sysgroupsecond')"),
                  "2");
        EXPECT_EQ(Rows("select 代號, 名稱, 上層ID from [PC01_sysgroupmain] order by 代號"),
                  Rows("select 代號, 名稱, 上層ID from sysa016 order by 代號"));
        EXPECT_EQ(Rows("select 所屬ID, 股票代號 from [PC01_sysgroupsecond] order by 所屬ID, 股票代號"),
                  Rows("select 所屬ID, 股票代號 from sysa017 order by 所屬ID, 股票代號"));
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace qv::service::testing
