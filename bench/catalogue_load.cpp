// One catalogue load (Sub_LoadTableDefinitions: the ordered join of sysqan and sysclece read once, 60 fields
// per entry, deciphering, well-known views, D06 existence checks) on the large sample database, against
// the same ordered SELECT straight through the sqlite3 C API reading every column as text.
// The database is the one `qvlink sample-db --scale large` builds in $QVLINK_HOME/database, or the folder
// named by QV_BENCH_DATABASE.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_database.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/table_catalogue_load.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/sqlite/connection_context.h"
#include "platform/sqlite/functions.h"
#include "platform/system/thread_state.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// The catalogue SELECT of PC01 in SQLite's own syntax.
const char* const kRawSql =
    "SELECT * FROM sysqan AS M LEFT OUTER JOIN (SELECT * FROM sysclece WHERE (權限 = '\\系統的' AND "
    "使用者名稱 = '\\系統的') OR (權限 = '\\管理者' AND 使用者名稱 = '\\管理者') OR (權限 = '\\使用者' AND "
    "使用者名稱 = 'PC01') OR (權限 = '\\系統的' AND 使用者名稱 = 'PC01')) AS D ON M.編號 = D.條件編號 "
    "WHERE (M.系統或匯入表 = 'U' AND ((D.權限 = '\\系統的' AND D.使用者名稱 = '\\系統的') OR (D.權限 = '\\管理者' "
    "AND D.使用者名稱 = '\\管理者') OR (D.權限 = '\\使用者' AND D.使用者名稱 = 'PC01') OR (D.權限 = '\\系統的' AND "
    "D.使用者名稱 = 'PC01'))) OR (M.系統或匯入表 = 'S') "
    "ORDER BY M.系統或匯入表, M.選單排序, M.顯示名稱 DESC, D.條件名稱 DESC";

void CatalogueLoad(benchmark::State& state) {
    const fs::path folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --scale large")) return;
    qv::testing::TempHome logs;
    qv::bench::OpenAsRequest(folder, logs.path());
    bool lazy = true;
    std::string caller = "QvLink";
    qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);  // the first load provisions the D06 tables
    for (auto _ : state) {
        qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
        benchmark::DoNotOptimize(qv::catalogue::Catalogue().TableDefinitions.data());
    }
    state.counters["entries"] = static_cast<double>(qv::catalogue::Catalogue().TableDefinitions.size());
    qv::foundation::Sub_CloseConnection(qv::foundation::QueryRunner().Conn);
    qv::ResetThreadState();
}
BENCHMARK(CatalogueLoad)->Unit(benchmark::kMillisecond);

// What a call pays instead of the load while nothing changed: the change stamp of the catalogue tables and
// of the stock-group objects, read from the database files.
void CatalogueStamp(benchmark::State& state) {
    const fs::path folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --scale large")) return;
    qv::testing::TempHome logs;
    const auto connection = qv::bench::OpenAsRequest(folder, logs.path());
    const std::vector<std::string> objects{"sysgroupmain", "sysgroupsecond", "PC01_sysgroupmain",
                                           "PC01_sysgroupsecond"};
    for (auto _ : state) benchmark::DoNotOptimize(connection->ChangeStamp({"sysqan", "sysclece"}, objects));
    qv::foundation::Sub_CloseConnection(qv::foundation::QueryRunner().Conn);
    qv::ResetThreadState();
}
BENCHMARK(CatalogueStamp)->Unit(benchmark::kMicrosecond);

void CatalogueSelectRaw(benchmark::State& state) {
    const fs::path folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --scale large")) return;
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder / "northwind.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The engine's collation, so the text comparisons and the ORDER BY do the same work.
    qv::sqlite::ConnectionContext context;
    context.collator = qv::sqlite::OpenCollator();
    qv::sqlite::RegisterRuntime(db, &context);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kRawSql, -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
            ++rows;
        }
        sqlite3_reset(statement);
    }
    state.counters["entries"] = static_cast<double>(rows);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(CatalogueSelectRaw)->Unit(benchmark::kMillisecond);

}  // namespace
