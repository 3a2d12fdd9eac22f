// The sample's own weekly decision S00140's rule as a back-test over its period (2023-01-03 to 2024-06-28):
// long, checked weekly on trading days, buying the codes closing at 100 or more (S00166) and selling on a
// 20-day new low of the close (S00162, through its new-extreme scratch tables), returns computed from the
// members' quotes. Next to it the floor: the same quote rows of the period read straight from the engine in
// one statement, on the run's own connection (so with the page cache the run has). Runs and floor reads
// take turns (interleaved.h): the medians of both sides' wall and CPU times and their ratios; besides,
// stock-days (quote rows of the sample in the period) per second and the statements the engine compiled and
// ran per trading day. QV_BENCH_DATABASE names a database to use; without it the small profile is built in a
// temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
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
#include "interleaved.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStart = "20230103";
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
        s.買賣條件計算週期 = "週";
        s.買賣價位取用原則 = "1";
        s.投資組合的漲幅計算原則 = "1";
        s.起始金額 = 100;
        qv::screening::StrategySide& side = inputs.Strategies.Long;
        inputs.Strategies.OperationMode = "作多";
        side.EventIds = {""};
        side.EventFaces = {""};
        side.EntryIds = {"S00166"};
        side.EntryFaces = {"3"};
        side.ExitIds = {"S00162"};
        side.ExitFaces = {"3"};
        side.Samples = {""};
        side.GroupCount = "1";
        side.Enabled = {{1, true}};
    }

    // The sample's quote rows of the period, read through the engine: the least any run reads.
    void ReadFloor() {
        auto& conn = *qv::foundation::QueryRunner().Conn;
        const auto rows = conn.Run("SELECT 日期, 股票代號, 收盤價, [漲幅(%)] FROM " + inputs.Sample.QuoteTable +
                                   " WHERE 日期 >= '" + kStart + "' AND 日期 <= '" + kEnd +
                                   "' AND 股票代號 IN (SELECT 股票代號 FROM sysb001) ORDER BY 日期");
        benchmark::DoNotOptimize(rows);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void S00140Rule(benchmark::State& state) {
    Fixture& fixture = Shared();
    std::uint64_t prepares = 0;
    std::uint64_t executions = 0;
    long days = 0;
    qv::bench::Interleave(
        state, [] {},
        [&] {
            qv::backtest::BacktestRunState run;
            const qv::sqlite::StatementTally before = qv::sqlite::Statements();
            const std::string end = qv::backtest::FunStr_RunBacktest(run, fixture.inputs);
            prepares += qv::sqlite::Statements().prepares - before.prepares;
            executions += qv::sqlite::Statements().executions - before.executions;
            if (end == "EOF" || !qv::foundation::QueryRunner().QueryOk) state.SkipWithError("the run failed");
            days += run.RecordCount;
        },
        [&] { fixture.ReadFloor(); });
    if (days > 0) {
        state.counters["prepares_per_day"] = static_cast<double>(prepares) / days;
        state.counters["executions_per_day"] = static_cast<double>(executions) / days;
    }
    state.counters["stock_days"] = static_cast<double>(fixture.stock_days);
    state.counters["stock_days_per_second"] = fixture.stock_days / (state.counters["ms"] / 1000);
}
BENCHMARK(S00140Rule)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
