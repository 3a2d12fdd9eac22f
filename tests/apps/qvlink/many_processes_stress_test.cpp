// Many host programs at once on one data folder, about half of their calls failing, beside back-tests: every
// program ends by itself with the answer the call gives alone, and the database files stay whole.
// QVLINK_STRESS_CALLS sets the number of calls (1,000 by default) for a longer run.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "sample_home.h"
#include "support/database_integrity.h"
#include "support/stress_runs.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Failing and answering calls of kinds 1, 2 and 3.
const std::vector<std::vector<std::string>> kCalls = {
    {"execute", "2", "seL"},
    {"execute", "1", "select * from 沒有這張表"},
    {"execute", "1", "select top 1 股票代號 from 日收盤表排行"},
    {"execute", "3", "技術面篩選/二十日新高/20240628"},
};

// A call as a program answers it: its exit status and what it wrote to standard output.
std::string Answer(const ProgramRun& run) {
    return fmt::format("exit {}\n{}", run.status, run.out);
}

TEST(ManyProcesses, ProgramsMixingFailingAndAnsweringCallsBesideBacktestsEachAnswerAsAloneAndEndByThemselves) {
    SampleHome sample;
    // What lone runs answer, on a copy of the same database.
    const fs::path alone = SecondHome(sample, "alone");
    std::vector<std::string> answers;
    for (const auto& call : kCalls) answers.push_back(Answer(Host(alone, call)));
    std::map<std::string, std::string> figures;
    for (const std::string id : {"S00140", "S00141"}) {
        const ProgramRun run = Host(alone, {"backtest", id});
        ASSERT_EQ(run.status, 0) << run.err;
        figures[id] = ReportFigures(run.out);
    }

    // Six programs at a time answer the calls in turn, while two more run back-tests one after another.
    const fs::path home = sample.path();
    const int calls = qv::testing::StressCalls(1000);
    constexpr int kCallLanes = 6;
    constexpr int kBacktests = 6;
    std::atomic<int> next_call{0};
    std::atomic<int> next_backtest{0};
    std::mutex mutex;
    std::vector<std::string> faults;  // the first few
    int fault_count = 0;
    const auto fault = [&](const std::string& what, const ProgramRun& run) {
        std::lock_guard lock(mutex);
        if (fault_count++ < 5) faults.push_back(fmt::format("{}: exit {}\n{}{}", what, run.status, run.out, run.err));
    };
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < kCallLanes; ++lane) {
        lanes.emplace_back([&] {
            for (int i; (i = next_call++) < calls;) {
                const std::size_t which = static_cast<std::size_t>(i) % kCalls.size();
                const ProgramRun run = Host(home, kCalls[which]);
                if (Answer(run) != answers[which]) fault(fmt::format("{}", fmt::join(kCalls[which], " ")), run);
            }
        });
    }
    for (int lane = 0; lane < 2; ++lane) {
        lanes.emplace_back([&] {
            for (int i; (i = next_backtest++) < kBacktests;) {
                const std::string id = i % 2 == 0 ? "S00140" : "S00141";
                const ProgramRun run = Host(home, {"backtest", id});
                if (run.status != 0 || ReportFigures(run.out) != figures.at(id)) fault("backtest " + id, run);
            }
        });
    }
    for (auto& lane : lanes) lane.join();
    EXPECT_EQ(fault_count, 0) << fmt::format("{}", fmt::join(faults, "\n----\n"));
    for (const char* schema : {"northwind", "d06", "master"})
        EXPECT_EQ(qv::testing::IntegrityOf(home / "database", schema), "ok") << schema;
    // The folder still serves a call.
    EXPECT_EQ(Answer(Host(home, kCalls[2])), answers[2]);
}

}  // namespace
}  // namespace qv::app
