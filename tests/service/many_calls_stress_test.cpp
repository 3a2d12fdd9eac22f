// Many client threads of one process calling at once, about half of the calls failing: every call answers as
// it does alone, the process keeps its locks on the database files throughout, and the files stay whole.
// QVLINK_STRESS_CALLS sets the number of calls (4,000 by default) for a longer run.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sqlite/kept_descriptors.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "support/database_integrity.h"
#include "support/held_locks.h"
#include "support/stress_runs.h"

namespace qv::service::testing {
namespace {

struct Call {
    const char* kind;
    const char* command;
};

// Failing and answering calls of kinds 1, 2 and 3.
const Call kCalls[] = {
    {"2", "seL"},
    {"1", "select * from 沒有這張表"},
    {"1", "select top 1 股票代號 from 日收盤表排行"},
    {"3", "技術面篩選/二十日新高/20240628"},
    {"3", "技術面篩選/沒有這個條件/20240628"},
    {"1", "select top 3 股票代號, 收盤價 from 日收盤表排行 where 日期 = 20240628 order by 股票代號"},
};

// What a call answers: the kind as the call left it and every row of its recordset.
std::string Answer(QvConnection& connection, const Call& call) {
    std::string kind = call.kind;
    const ado::RecordsetPtr rows = connection.QvExecute(kind, call.command);
    std::string answer = "kind " + kind + ":";
    if (!rows) return answer + " no recordset";
    for (; !rows->Eof(); rows->MoveNext()) {
        answer += "\n";
        for (long i = 0; i < rows->Fields().Count(); ++i) {
            const vb::Variant& value = rows->Fields(i).Value();
            answer += (value.IsNull() ? std::string("NULL") : vb::TextOf(value)) + "|";
        }
    }
    return answer;
}

class ManyCalls : public RoadDatabase {};

TEST_F(ManyCalls, ThreadsOfOneClientMixingFailingAndAnsweringCallsEachGetTheAnswerOfTheCallAlone) {
    std::vector<std::string> alone;
    {
        QvConnection connection;
        for (const Call& call : kCalls) alone.push_back(Answer(connection, call));
    }
    const int calls = qv::testing::StressCalls(4000);
    constexpr int kThreads = 8;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<std::string> wrong;  // the first few
    int wrong_count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            QvConnection connection;
            for (int i; (i = next++) < calls;) {
                const std::size_t which = static_cast<std::size_t>(i) % std::size(kCalls);
                const std::string answer = Answer(connection, kCalls[which]);
                if (answer == alone[which]) continue;
                std::lock_guard lock(mutex);
                if (wrong_count++ < 5) wrong.push_back(std::string(kCalls[which].command) + " answered " + answer);
            }
            ResetThreadState();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong_count, 0) << ::testing::PrintToString(wrong);
    // The process still holds every WAL index it opened, and the files are whole.
    const std::filesystem::path database = Home() / "database";
    for (const char* schema : {"northwind", "d06", "master"}) {
        const auto locks = qv::testing::LocksOnBytes(
            sqlite::KeptDescriptor(database / (std::string(schema) + ".db-shm")), qv::testing::WalIndexLockBytes());
        EXPECT_NE(std::find(locks.begin(), locks.end(), qv::testing::SharedIndexLock(::getpid())), locks.end())
            << schema;
        EXPECT_EQ(qv::testing::IntegrityOf(database, schema), "ok") << schema;
    }
    EXPECT_EQ(Value("select count(*) from Clients where Program = 'QvLink6'"),
              std::to_string(calls + std::size(kCalls)));
}

}  // namespace
}  // namespace qv::service::testing
