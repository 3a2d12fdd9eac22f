// One kind "3" screening of a value condition (收盤價 above 100 on the newest day; the sample's condition of
// computer PC01) over the whole market, through the whole request road, next to its floor in the same run:
// the field condition's SELECT and the SELECT of the stocks it lists, run straight through the engine.
// Road calls and floor runs take turns (interleaved.h); the medians of both sides' wall and CPU times and
// their ratios are printed. first_call=0 repeats the call on unchanged data (the road answers from the rows
// its connection kept); first_call=1 changes the database files from another connection before every run,
// so the road screens again, and the floor builds its statement as well. Build the database with
// `qvlink sample-db` (or `--scale large`) in $QVLINK_HOME, whose connection settings the road run uses;
// QV_BENCH_DATABASE may name its folder for the straight runs (goal 5).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_database.h"
#include "catalogue/table_catalogue_load.h"
#include "kind_three_road.h"
#include "screening/field_condition.h"
#include "screening/saved_filter_commands.h"

namespace {

// The newest day of the daily quotes.
std::string NewestDay() {
    return qv::foundation::GFunStr_QueryFirstValue("select max(日期) from sysdbase", "");
}

// The field condition's statement, built on the runner's connection.
std::string ConditionSql() {
    bool lazy = true;
    std::string caller = "QvLink";
    qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    qv::screening::FieldConditionArgs args;
    args.Str_Date = NewestDay();
    args.Str_QvMenuId = "M002";
    args.Str_分析類別 = "1";
    args.Str_比較方式 = ">";
    args.Str_比較數值 = "100";
    args.Str_比較單位 = "絕對值";
    args.Str_欄位名稱一 = "收盤價";
    args.Str_欄位名稱二 = "- - 不選擇 - -";
    args.Str_期間種類 = "1";
    args.Int_期間數目 = 1;
    args.Str_期間計算方式 = "0";
    args.Str_哪一面 = "3";
    args.Str_PeriodContext = "D";
    return qv::screening::FunStr_FieldConditionSql(args);
}

// The final statements once: the condition's SELECT and the SELECT of the stocks it lists.
bool RunStraight(const qv::ado::ConnectionPtr& connection, const std::string& sql) {
    const std::string codes = qv::bench::CodesRunStraight(connection, sql);
    auto rs = connection->Execute(qv::screening::FunStr_SavedFilterResultSql(codes, false));
    benchmark::DoNotOptimize(rs);
    return rs && rs->RecordCount() > 0;
}

// The road's call next to its floor (kind_three_road.h).
void KindThreeValueCondition(benchmark::State& state) {
    qv::bench::KindThreeAgainstFloor(
        state, "qvlink sample-db --profile large", true, [] { return "技術面篩選/收盤價百元以上/" + NewestDay(); },
        [] { return ConditionSql(); },
        [](const qv::ado::ConnectionPtr& connection, const std::string& sql) { return RunStraight(connection, sql); });
}
BENCHMARK(KindThreeValueCondition)->Arg(0)->Arg(1)->ArgName("first_call")->Unit(benchmark::kMillisecond);

void SameStatementsStraight(benchmark::State& state) {
    const auto folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --profile large")) return;
    auto connection = qv::bench::OpenAsRequest(folder, std::filesystem::temp_directory_path());
    const std::string sql = ConditionSql();
    for (auto _ : state)
        if (!RunStraight(connection, sql)) state.SkipWithError("no answer");
}
BENCHMARK(SameStatementsStraight)->Unit(benchmark::kMillisecond);

}  // namespace
