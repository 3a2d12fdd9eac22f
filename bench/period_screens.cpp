// Two kind "3" screenings of the period-chain families over the whole market, through the whole request
// road, each next to its final statement run straight through the engine: a 20-day new high of the close
// (saved condition 二十日新高) and the 5-day average of the close above its 20-day average (saved condition
// 五日均線在二十日之上). The straight runs build the statement once (its window queries and scratch tables
// included) and time the final SELECT and the SELECT of the stocks it lists; the built-and-run ones build
// the statement in every iteration as well. Build the database with `qvlink sample-db` (or `--profile
// large`) in $QVLINK_HOME, whose connection settings the road runs use; QV_BENCH_DATABASE may name its
// folder for the straight runs. The road runs print their ratio to the final statements timed in the same
// process (ratio_to_floor; goals: 10 on the small sample, 2 on the large). Run with
// --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_database.h"
#include "catalogue/table_catalogue_load.h"
#include "qvlink/qv_connection.h"
#include "screening/field_condition.h"
#include "screening/saved_filter_commands.h"

namespace {

std::string NewestDay() {
    return qv::foundation::GFunStr_QueryFirstValue("select max(日期) from sysdbase", "");
}

// The saved row of each screening, as the screening service hands it on.
qv::screening::FieldConditionArgs Row(bool new_high) {
    qv::screening::FieldConditionArgs args;
    args.Str_Date = NewestDay();
    args.Str_QvMenuId = "M002";
    args.Str_分析類別 = new_high ? "1" : "2";
    args.Str_比較方式 = new_high ? "新高" : ">";
    args.Str_比較數值 = new_high ? "20" : "0";
    args.Str_比較單位 = "絕對值";
    args.Str_欄位名稱一 = "收盤價";
    args.Str_欄位名稱二 = "- - 不選擇 - -";
    args.Str_期間種類 = "1";
    args.Int_期間數目 = 1;
    args.Int_MA1 = new_high ? 0 : 5;
    args.Int_MA2 = new_high ? 0 : 20;
    args.Str_期間計算方式 = "0";
    args.Str_哪一面 = "3";
    args.Str_PeriodContext = "D";
    return args;
}

// The catalogue loaded on the runner's connection and the screening's statement built on it.
std::string BuiltSql(bool new_high) {
    bool lazy = true;
    std::string caller = "QvLink";
    qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    return qv::screening::FunStr_FieldConditionSql(Row(new_high));
}

// The final SELECT `sql` and the SELECT of the stocks it lists, run straight through the engine.
bool RunFinal(const qv::ado::ConnectionPtr& connection, const std::string& sql) {
    const std::string codes = qv::bench::CodesRunStraight(connection, sql);
    auto rs = connection->Execute(qv::screening::FunStr_SavedFilterResultSql(codes.empty() ? "''" : codes, false));
    benchmark::DoNotOptimize(rs);
    return rs != nullptr;
}

// The fastest of `runs` runs of the final statements in seconds, the statement built once beforehand.
double FinalSelectSeconds(bool new_high, int runs) {
    auto connection = qv::bench::OpenAsRequest(qv::bench::DatabaseFolder(), std::filesystem::temp_directory_path());
    const std::string sql = BuiltSql(new_high);
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        RunFinal(connection, sql);
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
}

// The road's calls, and its ratio to the final statements measured in the same run (ratio_to_floor).
void ThroughTheRoad(benchmark::State& state, const std::string& name, bool new_high) {
    const auto folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db")) return;
    qv::bench::OpenAsRequest(folder, std::filesystem::temp_directory_path());
    const std::string command = "技術面篩選/" + name + "/" + NewestDay();
    qv::QvConnection connection;
    const double seconds = qv::bench::MeanCallSeconds(state, [&] {
        std::string kind = "3";
        auto rs = connection.QvExecute(kind, command);
        if (const char* failure = qv::bench::RoadCallFailure(rs, false)) state.SkipWithError(failure);
        benchmark::DoNotOptimize(rs);
    });
    qv::bench::ReportRatioToFloor(state, seconds, FinalSelectSeconds(new_high, 20));
}

// With `build`, each iteration builds the statement too (window queries and scratch tables).
void Straight(benchmark::State& state, bool new_high, bool build) {
    const auto folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db")) return;
    auto connection = qv::bench::OpenAsRequest(folder, std::filesystem::temp_directory_path());
    const std::string sql = BuiltSql(new_high);
    if (sql.empty() || sql.starts_with("Error_")) {
        state.SkipWithError("no statement");
        return;
    }
    for (auto _ : state)
        if (!RunFinal(connection, build ? qv::screening::FunStr_FieldConditionSql(Row(new_high)) : sql))
            state.SkipWithError("no answer");
}

void NewHighKindThree(benchmark::State& state) {
    ThroughTheRoad(state, "二十日新高", true);
}
BENCHMARK(NewHighKindThree)->Unit(benchmark::kMillisecond);

void NewHighFinalSelect(benchmark::State& state) {
    Straight(state, true, false);
}
BENCHMARK(NewHighFinalSelect)->Unit(benchmark::kMillisecond);

void NewHighBuiltAndRun(benchmark::State& state) {
    Straight(state, true, true);
}
BENCHMARK(NewHighBuiltAndRun)->Unit(benchmark::kMillisecond);

void AveragesKindThree(benchmark::State& state) {
    ThroughTheRoad(state, "五日均線在二十日之上", false);
}
BENCHMARK(AveragesKindThree)->Unit(benchmark::kMillisecond);

void AveragesFinalSelect(benchmark::State& state) {
    Straight(state, false, false);
}
BENCHMARK(AveragesFinalSelect)->Unit(benchmark::kMillisecond);

void AveragesBuiltAndRun(benchmark::State& state) {
    Straight(state, false, true);
}
BENCHMARK(AveragesBuiltAndRun)->Unit(benchmark::kMillisecond);

}  // namespace
