// The period a table's data had reached on a day (GFunStr_DataPeriodAsOfDate) on the sample database: a
// first lookup of a table (the release-calendar SELECT through the query runner, the rows detached and
// filtered), a lookup of another day of the table whose rows are held (filters only), and a repeated
// lookup (the answer cache); against the same calendar SELECT straight through the engine
// (ado::Connection.Execute) and through the sqlite3 C API. The calendar and the catalogue are the same in
// every profile. The database is the one `qvlink sample-db` builds in $QVLINK_HOME/database, or the
// folder named by QV_BENCH_DATABASE.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "bench_database.h"
#include "catalogue/condition_sources.h"
#include "catalogue/period_availability.h"
#include "catalogue/table_catalogue_load.h"
#include "conditions/latest_period_value.h"
#include "foundation/query_runner.h"
#include "platform/ado/connection.h"
#include "platform/sqlite/connection_context.h"
#include "platform/sqlite/functions.h"
#include "platform/system/thread_state.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using qv::catalogue::GFunStr_DataPeriodAsOfDate;

constexpr const char* kBuild = "qvlink sample-db";
const char* const kEngineSql = "SELECT * FROM sysa187 WHERE [QvMenuID] = 'M520' ORDER BY  取得資料日期 DESC ";
const char* const kRawSql = "SELECT * FROM sysa187 WHERE QvMenuID = 'M520' ORDER BY 取得資料日期 DESC";

// A request of PC01 with its catalogue loaded, as the screening builders find it.
struct Request {
    qv::testing::TempHome logs;
    Request() {
        qv::bench::OpenAsRequest(qv::bench::DatabaseFolder(), logs.path());
        qv::catalogue::SetConditionSources({&qv::conditions::FunStr_LatestValueNotAfter});
        bool lazy = true;
        std::string caller = "QvLink";
        qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    }
    ~Request() {
        qv::foundation::Sub_CloseConnection(qv::foundation::QueryRunner().Conn);
        qv::ResetThreadState();
    }
};

void PeriodFirstLookup(benchmark::State& state) {
    if (qv::bench::SkippedWithoutDatabase(state, qv::bench::DatabaseFolder(), kBuild)) return;
    Request request;
    bool quarterly = false;
    for (auto _ : state) {
        // Every call asks the other table, so every call reads its calendar.
        quarterly = !quarterly;
        benchmark::DoNotOptimize(GFunStr_DataPeriodAsOfDate("20240520", quarterly ? "M520" : "M009", "", "", ""));
    }
}
BENCHMARK(PeriodFirstLookup)->Unit(benchmark::kMicrosecond);

void PeriodHeldCalendarLookup(benchmark::State& state) {
    if (qv::bench::SkippedWithoutDatabase(state, qv::bench::DatabaseFolder(), kBuild)) return;
    Request request;
    bool later = false;
    for (auto _ : state) {
        later = !later;
        benchmark::DoNotOptimize(GFunStr_DataPeriodAsOfDate(later ? "20240820" : "20240520", "M520", "", "", ""));
    }
}
BENCHMARK(PeriodHeldCalendarLookup)->Unit(benchmark::kMicrosecond);

void PeriodRepeatedLookup(benchmark::State& state) {
    if (qv::bench::SkippedWithoutDatabase(state, qv::bench::DatabaseFolder(), kBuild)) return;
    Request request;
    for (auto _ : state) benchmark::DoNotOptimize(GFunStr_DataPeriodAsOfDate("20240520", "M520", "", "", ""));
}
BENCHMARK(PeriodRepeatedLookup)->Unit(benchmark::kMicrosecond);

void CalendarSelectEngine(benchmark::State& state) {
    if (qv::bench::SkippedWithoutDatabase(state, qv::bench::DatabaseFolder(), kBuild)) return;
    Request request;
    qv::ado::ConnectionPtr connection = qv::foundation::QueryRunner().Conn;
    for (auto _ : state) {
        qv::ado::RecordsetPtr rows = connection->Execute(kEngineSql);
        benchmark::DoNotOptimize(rows->RecordCount());
    }
}
BENCHMARK(CalendarSelectEngine)->Unit(benchmark::kMicrosecond);

void CalendarSelectRaw(benchmark::State& state) {
    const fs::path folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, kBuild)) return;
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder / "northwind.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The engine's collation, so the ORDER BY does the same work.
    qv::sqlite::ConnectionContext context;
    context.collator = qv::sqlite::OpenCollator();
    qv::sqlite::RegisterRuntime(db, &context);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kRawSql, -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(CalendarSelectRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
