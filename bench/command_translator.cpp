// GFun_ConvertToSql on a typical command: two tables by display name and a market placeholder, then the
// same with a stock-group placeholder, which reads the folder tree from the database on every call.
// The database is the sample database in $QVLINK_HOME/database (`qvlink sample-db`), or the folder named
// by QV_BENCH_DATABASE.
#include <benchmark/benchmark.h>

#include <string>

#include "translation_timing.h"

namespace {

void Translate(benchmark::State& state, const std::string& command) {
    qv::bench::TimeTranslation(state, "SQL1", command);
}

void TwoTablesAndAMarketPlaceholder(benchmark::State& state) {
    Translate(
        state,
        "select a.股票代號, a.日期, a.收盤價, b.年月 from 日收盤表排行 a join 月營收表 b on a.股票代號 = b.股票代號 "
        "where a.股票代號 in <Qv代號,1> and a.日期 = '20240102' order by a.股票代號");
}
BENCHMARK(TwoTablesAndAMarketPlaceholder)->Unit(benchmark::kMicrosecond);

void TwoTablesAndAGroupPlaceholder(benchmark::State& state) {
    Translate(
        state,
        "select a.股票代號, a.日期, a.收盤價, b.年月 from 日收盤表排行 a join 月營收表 b on a.股票代號 = b.股票代號 "
        "where a.股票代號 in <Qv產業,1> and a.日期 = '20240102' order by a.股票代號");
}
BENCHMARK(TwoTablesAndAGroupPlaceholder)->Unit(benchmark::kMicrosecond);

}  // namespace
