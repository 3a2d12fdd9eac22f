// One kind "2" custom report through the whole request road, its translation alone (the report loaded,
// its SQL built and spliced into the command, the one-SELECT check), and the translated SELECT run straight
// through the engine: the list report 收盤漲幅營收一覽 over every listed stock and the daily main-table report
// 台積電日收盤. Build the database with `qvlink sample-db --profile large` in $QVLINK_HOME or set
// QV_BENCH_DATABASE to its folder (and QVLINK_HOME to a home whose connection settings open it, for the
// road). Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_database.h"
#include "catalogue/command_translator.h"
#include "catalogue/table_catalogue_load.h"
#include "qvlink/qv_connection.h"
#include "service/composition.h"

namespace {

const char* const kReports[] = {"select * from 收盤漲幅營收一覽", "select * from 台積電日收盤"};

const char* ReportOf(const benchmark::State& state) {
    return kReports[state.range(0)];
}

// The catalogue loaded and the system composed, as a request has them when it translates.
bool Prepared(benchmark::State& state) {
    const auto folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --profile large")) return false;
    qv::service::ComposeSystem();
    qv::bench::OpenAsRequest(folder, std::filesystem::temp_directory_path());
    qv::foundation::Context().ServerTime = "2024/06/28 09:30:00";
    bool lazy = true;
    std::string caller = "QvLink";
    qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    return true;
}

std::string Translated(const char* report) {
    std::string command = report;
    std::string usage;
    return qv::catalogue::GFun_ConvertToSql("SQL2", command, usage);
}

void KindTwoThroughTheRoad(benchmark::State& state) {
    const auto folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --profile large")) return;
    qv::bench::OpenAsRequest(folder, std::filesystem::temp_directory_path());
    qv::QvConnection connection;
    for (auto _ : state) {
        std::string kind = "2";
        auto rs = connection.QvExecute(kind, ReportOf(state));
        if (const char* failure = qv::bench::RoadCallFailure(rs, true)) state.SkipWithError(failure);
        benchmark::DoNotOptimize(rs);
    }
}
BENCHMARK(KindTwoThroughTheRoad)->Arg(0)->Arg(1)->ArgName("report")->Unit(benchmark::kMillisecond);

void KindTwoTranslationOnly(benchmark::State& state) {
    if (!Prepared(state)) return;
    for (auto _ : state) {
        const std::string sql = Translated(ReportOf(state));
        if (sql.rfind("Error_", 0) == 0) state.SkipWithError(sql.c_str());
        benchmark::DoNotOptimize(sql);
    }
}
BENCHMARK(KindTwoTranslationOnly)->Arg(0)->Arg(1)->ArgName("report")->Unit(benchmark::kMillisecond);

void TranslatedSelectStraight(benchmark::State& state) {
    if (!Prepared(state)) return;
    const std::string sql = Translated(ReportOf(state));
    auto connection = qv::foundation::QueryRunner().Conn;
    for (auto _ : state) {
        auto rs = connection->Execute(sql);
        if (!rs || rs->RecordCount() == 0) state.SkipWithError("no answer");
        benchmark::DoNotOptimize(rs);
    }
}
BENCHMARK(TranslatedSelectStraight)->Arg(0)->Arg(1)->ArgName("report")->Unit(benchmark::kMillisecond);

}  // namespace
