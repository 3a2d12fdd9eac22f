// The engine's SQLite counts none of the memory it takes and gives back: counting would lock a process-wide
// lock around each allocation and release. Checked in a process of its own, with SQLite stopped first, so
// that what this test program ran before it does not count.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/sqlite/sqlite_handle.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

TEST(SqliteHandle, TheEngineOpensItsFilesAndRunsStatementsWithoutCountingMemory) {
    qv::testing::TempHome home;
    EXPECT_TRUE(qv::testing::RunInOtherProcess([&] {
        sqlite3_shutdown();
        const sqlite3_int64 before = sqlite3_memory_used();
        SqliteConnection connection(testing::OptionsIn(home));
        const std::string rows = testing::Rows(connection, "SELECT count(*) > 0 FROM northwind.sqlite_master");
        // The engine's files were made and opened, their schemas read and a statement run.
        return rows == "1" && sqlite3_memory_used() == before && sqlite3_memory_highwater(0) <= before;
    }));
}

TEST(SqliteHandle, OpensAsSqliteDoesAndReportsAFileItCannotOpen) {
    qv::testing::TempHome home;
    sqlite3* db = nullptr;
    const std::string missing = (home.path() / "no such folder" / "x.db").string();
    EXPECT_NE(OpenSqliteHandle(missing.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    sqlite3_close_v2(db);
    db = nullptr;
    ASSERT_EQ(OpenSqliteHandle(":memory:", &db, SQLITE_OPEN_READWRITE), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
}

}  // namespace
}  // namespace qv::sqlite
