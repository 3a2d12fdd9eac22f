// A two-year back-test over the sample database: a long decision checked every trading day that buys
// the codes closing above 100 and sells on heavy volume, equal weights, returns computed from the
// members' quotes. Next to it the floor: the same quote rows of the period read straight from the engine
// in one statement. Counters: stock-days (quote rows of the sample in the period) per second, the ratio
// of the run to the floor measured in the same process, and the statements the engine compiled and ran
// per trading day. QV_BENCH_DATABASE names a database to
// use; without it the small profile is built in a temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kStart = "20220701";
constexpr const char* kEnd = "20240628";

struct Fixture {
    qv::testing::TempHome home;
    fs::path folder;
    qv::backtest::BacktestRunInputs inputs;
    long stock_days = 0;
    double floor_seconds = 0;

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
        floor_seconds = Floor();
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

    // The sample's quote rows of the period, read through the engine: the least any run reads. The
    // fastest of five reads, so the machine's load moves the floor as little as it can.
    double Floor() {
        double fastest = 1e9;
        auto& conn = *qv::foundation::QueryRunner().Conn;
        for (int i = 0; i < 5; ++i) {
            const auto start = Clock::now();
            const auto rows = conn.Run("SELECT 日期, 股票代號, 收盤價, [漲幅(%)] FROM " + inputs.Sample.QuoteTable +
                                       " WHERE 日期 >= '" + kStart + "' AND 日期 <= '" + kEnd +
                                       "' AND 股票代號 IN (SELECT 股票代號 FROM sysb001) ORDER BY 日期");
            benchmark::DoNotOptimize(rows);
            fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return fastest;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void TwoYearLongRun(benchmark::State& state) {
    Fixture& fixture = Shared();
    double total = 0;
    const qv::sqlite::StatementTally before = qv::sqlite::Statements();
    long days = 0;
    for (auto _ : state) {
        qv::backtest::BacktestRunState run;
        const auto start = Clock::now();
        const std::string end = qv::backtest::FunStr_RunBacktest(run, fixture.inputs);
        total += std::chrono::duration<double>(Clock::now() - start).count();
        if (end == "EOF" || !qv::foundation::QueryRunner().QueryOk) state.SkipWithError("the run failed");
        days += run.RecordCount;
    }
    const qv::sqlite::StatementTally& after = qv::sqlite::Statements();
    const double seconds = total / static_cast<double>(state.iterations());
    if (days > 0) {
        state.counters["prepares_per_day"] = static_cast<double>(after.prepares - before.prepares) / days;
        state.counters["executions_per_day"] = static_cast<double>(after.executions - before.executions) / days;
    }
    state.counters["stock_days"] = static_cast<double>(fixture.stock_days);
    state.counters["stock_days_per_second"] = fixture.stock_days / seconds;
    state.counters["floor_ms"] = fixture.floor_seconds * 1000;
    state.counters["ratio_to_floor"] = seconds / fixture.floor_seconds;
}
BENCHMARK(TwoYearLongRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
