// A two-year back-test over the sample database: a long decision checked every trading day that buys
// the codes closing above 100 and sells on heavy volume, equal weights, returns computed from the
// members' quotes. Next to it the floor: the same quote rows of the period read straight from the engine
// in one statement, on the run's own connection (so with the page cache the run has). The floor is read
// once to warm the caches, then twice right before and twice right after each run, and a run is measured
// against the fastest of the reads around it: on this shared machine the load moves the floor 2-3×
// within minutes, and the reads next to a run meet the load the run met. Counters: stock-days (quote rows
// of the sample in the period) per second, the ratio of the run's wall time to the floor's and of its CPU
// time (this thread's) to the floor's, and the statements the engine compiled and ran per trading day.
// QV_BENCH_DATABASE names a database to use; without it the small profile is built in a temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "backtest/engine/backtest_run.h"
#include "bench_database.h"
#include "built_database.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/table_catalogue_load.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The CPU time this thread has used, in seconds.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall and CPU seconds of one piece of work.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <typename Work>
Timing Timed(Work&& work) {
    const auto start = Clock::now();
    const double cpu_start = ThreadCpuSeconds();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), ThreadCpuSeconds() - cpu_start};
}

constexpr const char* kStart = "20220701";
constexpr const char* kEnd = "20240628";

struct Fixture {
    qv::testing::TempHome home;
    fs::path folder;
    qv::backtest::BacktestRunInputs inputs;
    long stock_days = 0;

    Fixture() {
        folder = qv::bench::GivenOrBuiltDatabase(home.path(), 0);
        qv::bench::OpenAsRequest(folder, home.path());
        qv::foundation::Context().ServerTime = "2024/06/28 20:00:00";
        bool lazy = true;
        std::string caller = "QvLink";
        qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
        qv::screening::SetFaceBuilders(qv::screening::FunRec_FieldFaceBuilders());
        auto& samples = qv::catalogue::SampleMembers();
        auto& conn = *qv::foundation::QueryRunner().Conn;
        const auto members = conn.Run("SELECT 股票代號 FROM sysb001 ORDER BY 1");
        for (const auto& row : members[0].rows)
            samples.GroupSampleSource += (samples.GroupSampleSource.empty() ? "'" : ",'") + qv::vb::CStr(row[0]) + "'";
        samples.GroupSampleSelection = samples.GroupSampleSource;
        Decision();
        stock_days =
            qv::vb::CLng(conn.Run("SELECT COUNT(*) FROM " + inputs.Sample.QuoteTable + " WHERE 日期 >= '" + kStart +
                                  "' AND 日期 <= '" + kEnd + "' AND 股票代號 IN (SELECT 股票代號 FROM sysb001)")[0]
                             .rows[0][0]);
        ReadFloor();  // the first read warms the caches and does not count
    }

    void Decision() {
        inputs.Sample.QuoteTable = qv::catalogue::FunStr_TableDefViewName("M061");
        inputs.Sample.IndexStock = "TWA00";
        inputs.PeriodEnd = kEnd;
        qv::backtest::BacktestSettingsRecord& s = inputs.Settings;
        s.操作方式 = "作多";
        s.期間起 = kStart;
        s.買賣條件計算週期方式 = "交易日";
        s.買賣條件計算週期 = "日";
        s.買賣價位取用原則 = "1";
        s.投資組合的漲幅計算原則 = "1";
        s.起始金額 = 100;
        qv::screening::StrategySide& side = inputs.Strategies.Long;
        inputs.Strategies.OperationMode = "作多";
        side.EventIds = {""};
        side.EventFaces = {""};
        side.EntryIds = {"S00103"};
        side.EntryFaces = {"3"};
        side.ExitIds = {"S00104"};
        side.ExitFaces = {"4"};
        side.Samples = {""};
        side.GroupCount = "1";
        side.Enabled = {{1, true}};
    }

    // The sample's quote rows of the period, read through the engine: the least any run reads.
    Timing ReadFloor() {
        auto& conn = *qv::foundation::QueryRunner().Conn;
        return Timed([&] {
            const auto rows = conn.Run("SELECT 日期, 股票代號, 收盤價, [漲幅(%)] FROM " + inputs.Sample.QuoteTable +
                                       " WHERE 日期 >= '" + kStart + "' AND 日期 <= '" + kEnd +
                                       "' AND 股票代號 IN (SELECT 股票代號 FROM sysb001) ORDER BY 日期");
            benchmark::DoNotOptimize(rows);
        });
    }

    // Lowers `fastest` to two reads of the floor, wall and CPU each.
    void ReadFloorTwice(Timing& fastest) {
        for (int i = 0; i < 2; ++i) {
            const Timing read = ReadFloor();
            fastest.wall = std::min(fastest.wall, read.wall);
            fastest.cpu = std::min(fastest.cpu, read.cpu);
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void TwoYearLongRun(benchmark::State& state) {
    Fixture& fixture = Shared();
    Timing total;
    Timing floor{1e9, 1e9};
    std::uint64_t prepares = 0;
    std::uint64_t executions = 0;
    long days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.ReadFloorTwice(floor);
        state.ResumeTiming();
        qv::backtest::BacktestRunState run;
        std::string end;
        const qv::sqlite::StatementTally before = qv::sqlite::Statements();
        const Timing once = Timed([&] { end = qv::backtest::FunStr_RunBacktest(run, fixture.inputs); });
        total.wall += once.wall;
        total.cpu += once.cpu;
        prepares += qv::sqlite::Statements().prepares - before.prepares;
        executions += qv::sqlite::Statements().executions - before.executions;
        if (end == "EOF" || !qv::foundation::QueryRunner().QueryOk) state.SkipWithError("the run failed");
        days += run.RecordCount;
    }
    fixture.ReadFloorTwice(floor);  // the loop's timing has ended
    const auto iterations = static_cast<double>(state.iterations());
    const double seconds = total.wall / iterations;
    if (days > 0) {
        state.counters["prepares_per_day"] = static_cast<double>(prepares) / days;
        state.counters["executions_per_day"] = static_cast<double>(executions) / days;
    }
    state.counters["stock_days"] = static_cast<double>(fixture.stock_days);
    state.counters["stock_days_per_second"] = fixture.stock_days / seconds;
    state.counters["floor_ms"] = floor.wall * 1000;
    state.counters["floor_cpu_ms"] = floor.cpu * 1000;
    state.counters["ratio_to_floor"] = seconds / floor.wall;
    state.counters["cpu_ratio_to_floor"] = total.cpu / iterations / floor.cpu;
}
BENCHMARK(TwoYearLongRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
