// What a long command costs the translator: a kind "1" command whose subqueries nest N levels deep (refused
// past the parser's depth, as the server refuses it, after the translator has put every view in place), a
// kind "2" command of N sample placeholders and one whose condition runs 25 N blanks long. The cost must
// grow with N, not with its square: the reported complexity is O(N). The database is the sample database in
// $QVLINK_HOME/database (`qvlink sample-db`), or the folder named by QV_BENCH_DATABASE.
#include <benchmark/benchmark.h>

#include <string>

#include "support/nested_command.h"
#include "translation_timing.h"

namespace {

// A kind "2" command on a custom report with `placeholders` market placeholders in its condition.
std::string PlaceholderCommand(long placeholders) {
    std::string command = "select * from 台積電月營收 where 年月 > '202001'";
    for (long i = 0; i < placeholders; ++i) command += " or 股票代號 in <Qv代號," + std::to_string(i % 3 + 1) + ">";
    return command;
}

// A kind "2" command on a custom report whose condition on the report's month runs `blanks` blanks long.
std::string LongConditionCommand(long blanks) {
    return "select * from 台積電月營收 where 年月 " + std::string(static_cast<std::size_t>(blanks), ' ') + "> '202001'";
}

// Times the translation of `command` as `kind`, its cost reported against its size.
void Translate(benchmark::State& state, const std::string& kind, const std::string& command) {
    qv::bench::TimeTranslation(state, kind, command);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * command.size()));
}

void NestedKindOneCommand(benchmark::State& state) {
    Translate(state, "SQL1", qv::testing::NestedCommand(state.range(0)));
}
BENCHMARK(NestedKindOneCommand)
    ->RangeMultiplier(2)
    ->Range(1000, 16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void LongKindTwoCommand(benchmark::State& state) {
    Translate(state, "SQL2", PlaceholderCommand(state.range(0)));
}
BENCHMARK(LongKindTwoCommand)
    ->RangeMultiplier(2)
    ->Range(1000, 16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void LongKindTwoCondition(benchmark::State& state) {
    Translate(state, "SQL2", LongConditionCommand(state.range(0) * 25));
}
BENCHMARK(LongKindTwoCondition)
    ->RangeMultiplier(2)
    ->Range(1000, 16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
