// One QvExecute("1", …) on the small sample database, through the whole road (preparation, translation,
// usage rows, query, clean-up), next to the statements the road needs written for SQLite and run straight
// through the sqlite3 C API in the same program. On a connection that was opened before, the road keeps the
// settings and the catalogue it read and runs only the two usage rows and the translated SELECT, so that is
// the floor's work too; a fresh connection reads the server clock, the settings rows and the catalogue rows
// first, and lists the scratch tables after. Each road call and straight call take
// turns, and the medians of both sides' wall and CPU times and their ratios are printed (interleaved.h);
// the goal is a ratio under 1.5. Three pairs, the first and the third also as a first call (first_call=1:
// the database files changed by another connection before every run, so no side answers from rows it kept):
//  - as a client process runs them: the library keeps its engine connection between calls, the floor
//    keeps its one connection open;
//  - a fresh connection per call on both sides (the library's kept connections closed after each call);
//  - a new client connection per call (a new QvConnection each time, whose closed engine connection the
//    process keeps for the next, as the original platform's data access pools its connections by default)
//    against the floor's fresh connection per call, which SQLite cannot pool.
// The floor opens its files as the engine does (write-ahead log, synchronous NORMAL), so both sides pay
// the same commits. It runs on a copy of the database files (interleaved.h's FloorCopy).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench_database.h"
#include "catalogue/table_catalogue_load.h"
#include "foundation/connection_settings.h"
#include "foundation/request_context.h"
#include "interleaved.h"
#include "platform/sqlite/connection_pool.h"
#include "qvlink/qv_connection.h"
#include "sampledb/sample_database.h"
#include "support/temp_home.h"

namespace {

constexpr const char* kCommand =
    "select top 3 股票代號,收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> order by 股票代號, 日期";

struct Fixture {
    qv::testing::TempHome home;
    Fixture() {
        ::setenv("QVLINK_COMPUTERNAME", "PC01", 1);
        qv::sampledb::SampleDbOptions options;
        qv::sampledb::BuildSampleDatabase(options);
        qv::foundation::WriteEmbeddedConnectionSettings();
        floor = std::make_unique<qv::bench::FloorCopy>(home.path() / "database");
    }

    std::unique_ptr<qv::bench::FloorCopy> floor;  // made once the database is built
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The text collation the database's columns are declared with: the same ICU stroke-order comparison,
// case not counted, that the engine registers.
int CompareTexts(void* collator, int a_size, const void* a, int b_size, const void* b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a),
                                                     a_size, static_cast<const char*>(b), b_size, &status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

UCollator* StrokeCollator() {
    static UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open("zh_TW@collation=stroke", &status);
        ucol_setStrength(opened, UCOL_SECONDARY);
        return opened;
    }();
    return collator;
}

// Runs `sql` and reads every value of every row, as the recordset does.
void RunRaw(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw statement failed: %s\n%s\n", sqlite3_errmsg(db), sql.c_str());
        std::abort();
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, i)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, i)); break;
                case SQLITE_TEXT: {
                    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
                    benchmark::DoNotOptimize(text);
                    break;
                }
                default: break;
            }
        }
    }
    sqlite3_finalize(statement);
}

// The same statements straight through SQLite: opening the files as the engine does, and one call.
// One connection stays open on the files while it lives, as the library's process keeps its own, so that
// closing a call's fresh connection is never the files' last close (which writes the log back and removes it).
struct RawCalls {
    std::string folder;
    std::string catalogue;
    sqlite3* keeper = nullptr;

    RawCalls() {
        Fixture& fixture = Shared();
        auto& context = qv::foundation::Context();
        context.ComputerName = "PC01";
        context.AdminName = "\\管理者";
        catalogue = qv::catalogue::CatalogueQuery();
        folder = fixture.floor->Path().string();
        keeper = Open();
    }
    ~RawCalls() { sqlite3_close(keeper); }
    RawCalls(const RawCalls&) = delete;
    RawCalls& operator=(const RawCalls&) = delete;

    sqlite3* Open() const {
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/northwind.db").c_str(), &db);
        sqlite3_create_collation(db, "tsql_ci", SQLITE_UTF8, StrokeCollator(), CompareTexts);
        RunRaw(db, "ATTACH DATABASE '" + folder + "/d06.db' AS d06");
        RunRaw(db, "PRAGMA main.synchronous=NORMAL");
        RunRaw(db, "PRAGMA d06.synchronous=NORMAL");
        return db;
    }

    // One call's statements; `fresh` when the connection was opened for it.
    void Call(sqlite3* db, bool fresh) const {
        if (fresh) Preparation(db);
        RunRaw(db,
               "INSERT INTO Clients (Program, UserName, UseTime, UseLogoutTime) VALUES "
               "('QvLink6', 'PC01', datetime('now'), datetime('now'))");
        RunRaw(db, "INSERT INTO UseTableTime (ProID, FunctionID, QvMenuID, UserName) VALUES (6, 1, 'M002', 'PC01')");
        RunRaw(db,
               "select 股票代號,收盤價 from sysdbase where 股票代號 in (select 股票代號 from sysindicall where "
               "上市上櫃 = '1') order by 股票代號, 日期 limit 3");
        if (fresh) RunRaw(db, "SELECT name FROM tsql_objects WHERE name LIKE 'PC01\\_temp%' ESCAPE '\\'");
    }

    // What a call on a fresh connection reads before its request: the server clock, the settings, the catalogue.
    void Preparation(sqlite3* db) const {
        const auto setting = [](const char* app, const char* section, const char* key) {
            return std::string("SELECT setting FROM sysdata WHERE appname = '") + app + "' AND sectionname = '" +
                   section + "' AND keyname = '" + key + "'";
        };
        RunRaw(db, "SELECT strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime')");
        RunRaw(db, setting("DrevonaServer", "TYPE", "DownLoadStyle"));
        for (const char* key : {"News", "Do", "TIME"}) RunRaw(db, setting("QvQuote", "TYPE", key));
        RunRaw(db, setting("DrevonaServer", "TYPE", "TIME"));
        RunRaw(db, setting("DrevonaServer", "TYPE", "MainTable"));
        RunRaw(db, catalogue + " ORDER BY M.系統或匯入表,M.選單排序,M.顯示名稱 DESC,D.條件名稱 DESC");
    }
};

void SameStatementsStraightThroughSqlite(benchmark::State& state) {
    const RawCalls raw;
    const bool fresh_connection = state.range(0) == 1;
    sqlite3* db = fresh_connection ? nullptr : raw.Open();
    for (auto _ : state) {
        if (fresh_connection) db = raw.Open();
        raw.Call(db, fresh_connection);
        if (fresh_connection) sqlite3_close(db);
    }
    if (!fresh_connection) sqlite3_close(db);
}
BENCHMARK(SameStatementsStraightThroughSqlite)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("fresh_connection")
    ->Unit(benchmark::kMillisecond);

// The road's call next to the straight call, interleaved (interleaved.h). fresh_connection: 0 one client
// connection for every call against one kept SQLite connection, 1 a fresh engine connection per call (the
// kept ones closed) against a fresh SQLite connection per call, 2 a new client connection per call whose
// engine connection comes from the pool against a fresh SQLite connection per call. first_call: 1 changes
// the database files from another connection before each run, so that no side answers from rows it kept.
void QvExecuteKindOne(benchmark::State& state) {
    Fixture& fixture = Shared();
    const bool fresh_engine = state.range(0) == 1;
    const bool new_client = state.range(0) == 2;
    const bool first_call = state.range(1) == 1;
    const RawCalls raw;
    sqlite3* kept = state.range(0) == 0 ? raw.Open() : nullptr;
    qv::QvConnection connection;
    qv::bench::Interleave(
        state,
        [&] {
            if (!first_call) return;
            qv::bench::TouchDatabaseFiles(fixture.home.path() / "database");
            qv::bench::TouchDatabaseFiles(fixture.floor->Path());
        },
        [&] {
            std::string kind = "1";
            qv::QvConnection client;
            auto rs = (new_client ? client : connection).QvExecute(kind, kCommand);
            if (!rs || rs->RecordCount() != 3) state.SkipWithError("wrong answer");
            benchmark::DoNotOptimize(rs);
            if (fresh_engine) qv::sqlite::CloseKeptConnections();
        },
        [&] {
            sqlite3* db = kept ? kept : raw.Open();
            raw.Call(db, !kept);
            if (!kept) sqlite3_close(db);
        });
    if (kept) sqlite3_close(kept);
}
BENCHMARK(QvExecuteKindOne)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->ArgNames({"fresh_connection", "first_call"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
