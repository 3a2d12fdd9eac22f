// The SQLite extension libqvlink_sqlite.so: a plain SQLite connection that loads it reads the engine's
// database files with the engine's collation and runtime functions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

// Every row of `sql` with its values joined by " | ", rows joined by "\n"; "error: …" when it fails.
std::string Rows(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db);
    std::string out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!out.empty()) out += "\n";
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            if (i) out += " | ";
            const auto* text = sqlite3_column_text(statement, i);
            out += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
    }
    sqlite3_finalize(statement);
    return out;
}

TEST(SqliteExtension, APlainConnectionReadsTheEngineFilesOnceItLoadsTheExtension) {
    qv::testing::TempHome home;
    const auto folder = home.path() / "database";
    CreateDatabaseFiles(folder);
    {
        ado::ConnectionString settings;
        settings.items = {{"Data Source", std::string(ado::kEmbeddedServer)}, {"Database Folder", folder.string()}};
        auto provider = OpenEmbeddedProvider(settings);
        provider->Execute(
            "CREATE TABLE 名單 (名稱 nvarchar(10) NULL, 股本 decimal(10,2) NULL) "
            "INSERT INTO 名單 VALUES (N'b', 1.5) INSERT INTO 名單 VALUES (N'C', 2.25) "
            "INSERT INTO 名單 VALUES (N'A', 3)");
    }
    CheckpointDatabaseFiles(folder);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(Rows(db, "SELECT 名稱 FROM 名單 ORDER BY 名稱"), "error: no such collation sequence: tsql_ci");
    sqlite3_enable_load_extension(db, 1);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_load_extension(db, QVLINK_SQLITE_EXTENSION, nullptr, &error), SQLITE_OK) << (error ? error : "");
    EXPECT_EQ(Rows(db, "SELECT 名稱 FROM 名單 ORDER BY 名稱"), "A\nb\nC");
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM 名單 WHERE 名稱 = 'B'"), "1");
    // Stroke order, not code order: the collator opens at the first comparison that needs it.
    EXPECT_EQ(Rows(db, "SELECT x FROM (SELECT '三' AS x UNION ALL SELECT '十') ORDER BY x COLLATE tsql_ci"), "十\n三");
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM 名單 WHERE tsql_like(名稱, 'b%')"), "1");
    EXPECT_EQ(Rows(db, "SELECT tsql_convert(股本, 'varchar(20)', NULL, 'decimal(10,2)') FROM 名單 WHERE 名稱 = 'c'"),
              "2.25");
    sqlite3_close(db);
}

}  // namespace
}  // namespace qv::sqlite
