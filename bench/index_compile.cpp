// The daily series of a 50-member portfolio index (values and indicators) over the whole history of a
// sample database: computed from nothing, and brought up to date for one new day (the current quote
// day, which every run computes again). Next to it the floor: the members' weighted closes summed per day
// by the engine, one row a day read. Runs and floors take turns (interleaved.h): the medians of both sides'
// wall and CPU times and their ratios, and days per second. Goals: from nothing within 5 × the floor; one new day under
// 50 ms. QV_BENCH_DATABASE names a database with at least 50 stocks (the large profile); without it a
// database of 60 stocks over the small profile's window is built in a temporary folder.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "built_database.h"
#include "catalogue/table_catalogue_load.h"
#include "foundation/call_log_files.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "indexes/daily_index_values.h"
#include "indexes/index_compile_def.h"
#include "interleaved.h"
#include "platform/vb/conversions.h"
#include "support/temp_home.h"
#include "windows/progress_window.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kIndex = "S09050";

struct Fixture {
    qv::testing::TempHome home;
    fs::path folder;
    std::string members;  // the 50 codes, quoted, comma-separated
    long days = 0;

    Fixture() {
        folder = qv::bench::GivenOrBuiltDatabase(home.path(), 60);
        Open();
        auto& conn = *qv::foundation::QueryRunner().Conn;
        const auto codes = conn.Run(
                                   "SELECT TOP 50 股票代號 FROM sysdbase GROUP BY 股票代號 HAVING COUNT(*) > 200 AND "
                                   "股票代號 NOT LIKE 'TW%' "
                                   "ORDER BY 股票代號")[0]
                               .rows;
        std::string weights;
        for (const auto& row : codes) {
            members += (members.empty() ? "" : ",") + qv::vb::CStr(row[0]);
            weights += weights.empty() ? "2" : ",2";
        }
        const std::string first = qv::vb::CStr(conn.Run("SELECT MIN(日期) FROM sysdbase")[0].rows[0][0]);
        days = qv::vb::CLng(conn.Run("SELECT COUNT(DISTINCT 日期) FROM sysdbase")[0].rows[0][0]);
        conn.Run(
            fmt::format("DELETE FROM sysindex WHERE 條件編號='{0}'\nINSERT INTO sysindex (條件編號, 股票代號, "
                        "[權重(%)], 個股權重計算方式, 基準日, 基準日指數初始值, 除權息計算方式, 副表暫存) VALUES "
                        "('{0}', '{1}', '{2}', '1', '{3}', 1000, '1', 0)",
                        kIndex, members, weights, first));
    }

    void Open() {
        qv::bench::OpenAsRequest(folder, home.path());
        qv::foundation::Context().ServerTime = "2024/06/28 20:00:00";
        bool lazy = true;
        std::string caller = "QvLink";
        qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    }

    // The floor: the members' weighted closes summed per day by the engine, one row a day read, which is the
    // least work that gives the index's daily values.
    void Floor() {
        auto& conn = *qv::foundation::QueryRunner().Conn;
        std::string list;
        for (char ch : members) list += ch == ',' ? std::string("','") : std::string(1, ch);
        const auto days =
            conn.Run("SELECT 日期, SUM(收盤價 * [股本(百萬)] * 0.02) FROM sysdbase WHERE 股票代號 IN ('" + list +
                     "') AND 收盤價 IS NOT NULL AND [股本(百萬)] IS NOT NULL GROUP BY 日期 ORDER BY 日期");
        benchmark::DoNotOptimize(days);
    }

    // One compilation as a call does it: the log files it writes stay open until it returns, as the
    // library's public boundary keeps them.
    std::string Compile() {
        const qv::foundation::CallLogFiles log_files;
        const qv::indexes::IndexCompileDef def = qv::indexes::GFunRec_LoadIndexDefinition(kIndex, "H");
        auto& window = qv::windows::Frm進度畫面::Default();
        return qv::indexes::GFunStr_CalcDailyIndexCompilation(def, "", "", 0, window.PB1(), window.Label1());
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The index computed from nothing next to its floor, interleaved (interleaved.h); the index's stored
// values are deleted untimed before each run.
void IndexFromNothing(benchmark::State& state) {
    Fixture& fixture = Shared();
    auto& conn = *qv::foundation::QueryRunner().Conn;
    qv::bench::Interleave(
        state, [&] { conn.Run(std::string("DELETE FROM sysindexcomp WHERE 代號='") + kIndex + "'"); },
        [&] {
            if (fixture.Compile().empty()) state.SkipWithError("the compilation failed");
        },
        [&] { fixture.Floor(); });
    state.counters["days"] = static_cast<double>(fixture.days);
    state.counters["days_per_second"] = fixture.days / (state.counters["ms"] / 1000);
}
BENCHMARK(IndexFromNothing)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One new day brought up to date (goal: under 50 ms); the median of the runs.
void IndexOneNewDay(benchmark::State& state) {
    Fixture& fixture = Shared();
    auto& conn = *qv::foundation::QueryRunner().Conn;
    const auto stored = conn.Run(std::string("SELECT COUNT(*) FROM sysindexcomp WHERE 代號='") + kIndex + "'");
    if (qv::vb::CLng(stored[0].rows[0][0]) == 0) fixture.Compile();
    qv::bench::Runs runs;
    for (auto _ : state)
        runs.Add(qv::bench::Timed([&] {
            if (fixture.Compile().empty()) state.SkipWithError("the compilation failed");
        }));
    state.counters["ms"] = qv::bench::Median(runs.wall) * 1000;
    state.counters["cpu_ms"] = qv::bench::Median(runs.cpu) * 1000;
}
BENCHMARK(IndexOneNewDay)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
