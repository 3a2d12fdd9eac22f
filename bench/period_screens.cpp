// Two kind "3" screenings of the period-chain families over the whole market, through the whole request
// road, each next to its floor run straight through the engine in the same run: a 20-day new high of the
// close (saved condition 二十日新高) and the 5-day average of the close above its 20-day average (saved
// condition 五日均線在二十日之上). Each road call and floor run take turns (interleaved.h), and the medians
// of both sides' wall and CPU times and their ratios are printed. Two variants of each: first_call=0 repeats
// the call on unchanged data, which the road answers from the rows its connection kept, next to the final
// SELECT and the SELECT of the stocks it lists (the statement built once beforehand); first_call=1 changes
// the database files from another connection before every run, so the road screens again, next to the
// statement built (its window queries and scratch tables) and run. The straight runs below time the floor
// alone. Build the database with `qvlink sample-db` (or `--scale large`) in $QVLINK_HOME, whose connection
// settings the road runs use; QV_BENCH_DATABASE may name its folder for the straight runs (goals: 10 on the
// small sample, 2 on the large).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_database.h"
#include "catalogue/table_catalogue_load.h"
#include "kind_three_road.h"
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

// The road's call next to its floor (kind_three_road.h): the final statements, or with first_call the
// statement built (its window queries and scratch tables) and run.
void ThroughTheRoad(benchmark::State& state, const std::string& name, bool new_high) {
    qv::bench::KindThreeAgainstFloor(
        state, "qvlink sample-db", false, [&] { return "技術面篩選/" + name + "/" + NewestDay(); },
        [&] { return BuiltSql(new_high); },
        [](const qv::ado::ConnectionPtr& connection, const std::string& sql) { return RunFinal(connection, sql); });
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
BENCHMARK(NewHighKindThree)->Arg(0)->Arg(1)->ArgName("first_call")->Unit(benchmark::kMillisecond);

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
BENCHMARK(AveragesKindThree)->Arg(0)->Arg(1)->ArgName("first_call")->Unit(benchmark::kMillisecond);

void AveragesFinalSelect(benchmark::State& state) {
    Straight(state, false, false);
}
BENCHMARK(AveragesFinalSelect)->Unit(benchmark::kMillisecond);

void AveragesBuiltAndRun(benchmark::State& state) {
    Straight(state, false, true);
}
BENCHMARK(AveragesBuiltAndRun)->Unit(benchmark::kMillisecond);

}  // namespace
