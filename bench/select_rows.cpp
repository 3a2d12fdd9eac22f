// Reading 10,000 rows: through ado::Connection.Execute into a Recordset on the embedded engine (parse,
// emit, run, convert to Variants) against the same SQL straight through the sqlite3 C API into the
// same Variant rows. The engine's overhead should stay under 20 %. Both sides start with a filled page
// cache: a cache filled during the timed runs would lie among the result rows and keep glibc from handing
// the freed result back to the system, which a side with a filled cache does after each run (and faults
// the memory in again on the next). Compare them with the default allocator and with its state held
// equal (trimming and mapping thresholds out of reach), interleaved, e.g.
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=4294967295:glibc.malloc.mmap_threshold=4294967295
//     bench_select_rows --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "platform/ado/connection.h"
#include "qvlink/recordset.h"
#include "qvlink/variant.h"
#include "support/temp_home.h"

namespace {

constexpr int kRows = 10'000;
const char* const kEngineSql = "SELECT id, 代號, 名稱, 收盤價, 張數 FROM Quotes";
const char* const kRawSql = "SELECT id, \"代號\", \"名稱\", \"收盤價\", \"張數\" FROM northwind.Quotes";

// A database folder with the Quotes table filled once for every benchmark of this program.
struct Fixture {
    qv::testing::TempHome home;
    std::string connection_string;

    Fixture() {
        connection_string = qv::bench::FreshDatabase(home.path() / "database");
        auto connection = qv::ado::Connection::Create();
        connection->Open(connection_string);
        connection->Run(
            "CREATE TABLE [dbo].[Quotes] ([id] [int] NOT NULL, [代號] [nvarchar] (10) NOT NULL, "
            "[名稱] [nvarchar] (20) NULL, [收盤價] [float] NULL, [張數] [int] NULL, "
            "CONSTRAINT [PK_Quotes] PRIMARY KEY CLUSTERED ([id]))");
        connection->BeginTrans();
        for (int i = 0; i < kRows; ++i)
            connection->Run("INSERT INTO Quotes VALUES (" + std::to_string(i) + ", '" + std::to_string(1000 + i) +
                            "', N'台積電" + std::to_string(i % 97) + "', " + std::to_string(100.0 + i * 0.25) + ", " +
                            std::to_string(i * 3) + ")");
        connection->CommitTrans();
        connection->Close();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void EngineExecute(benchmark::State& state) {
    Fixture& fixture = Shared();
    auto connection = qv::ado::Connection::Create();
    connection->Open(fixture.connection_string);
    for (auto _ : state) {
        qv::ado::RecordsetPtr rs = connection->Execute(kEngineSql);
        if (rs->RecordCount() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rs);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(EngineExecute)->Unit(benchmark::kMillisecond);

// Every client call opens its own connection: the cost of opening on existing files and reading one row.
void OpenAndReadOneRow(benchmark::State& state) {
    Fixture& fixture = Shared();
    for (auto _ : state) {
        auto connection = qv::ado::Connection::Create();
        connection->Open(fixture.connection_string);
        qv::ado::RecordsetPtr rs = connection->Execute("SELECT 名稱 FROM Quotes WHERE id = 42");
        benchmark::DoNotOptimize(rs);
        connection->Close();
    }
}
BENCHMARK(OpenAndReadOneRow)->Unit(benchmark::kMicrosecond);

qv::vb::Variant ByStorage(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL: return qv::vb::Variant::Null();
        case SQLITE_INTEGER: return qv::vb::Variant(static_cast<std::int32_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT: return qv::vb::Variant(sqlite3_column_double(statement, column));
        default:
            return qv::vb::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
}

void RawSqlite(benchmark::State& state) {
    Fixture& fixture = Shared();
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string attach =
        "ATTACH DATABASE '" + (fixture.home.path() / "database" / "northwind.db").string() + "' AS northwind";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    // Read once untimed: the page cache is then filled before the timed runs, as the engine's pooled
    // connection (the one that filled the table) has it.
    sqlite3_exec(db, kRawSql, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kRawSql, -1, &statement, nullptr);
        std::vector<std::vector<qv::vb::Variant>> rows;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<qv::vb::Variant> row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) row.push_back(ByStorage(statement, c));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        if (rows.size() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(RawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
