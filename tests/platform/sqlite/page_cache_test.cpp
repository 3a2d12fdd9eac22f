// The pages an engine connection keeps: a table of some megabytes read a second time is read from the
// connection's own memory, not from the file again, and a row another process changes meanwhile is read
// as that process committed it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/sqlite/sqlite_connection.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::OptionsIn;
using testing::Rows;

// 4,000 rows of 4,000 bytes each: about 16 MB of pages, eight times SQLite's own cache of 2 MB and a
// quarter of the connection's.
constexpr const char* kFill =
    "CREATE TABLE northwind.行情(編號 INTEGER PRIMARY KEY, 內容 BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
    "INSERT INTO northwind.行情 SELECT i, randomblob(4000) FROM n";
constexpr const char* kReadAll = "SELECT COUNT(*), SUM(LENGTH(內容)) FROM northwind.行情";

// Pages this connection read from its files since the last call (SQLite's cache misses, reset on reading).
int PagesReadFromFiles(SqliteConnection& connection) {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(connection.Handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
    return current;
}

class PageCacheTest : public ::testing::Test {
protected:
    PageCacheTest() : connection_(OptionsIn(home_)) { connection_.Exec(kFill); }

    qv::testing::TempHome home_;
    SqliteConnection connection_;
};

TEST_F(PageCacheTest, ATableOfSixteenMegabytesReadAgainComesFromTheConnectionsMemory) {
    EXPECT_EQ(Rows(connection_, kReadAll), "4000 | 16000000");
    PagesReadFromFiles(connection_);
    EXPECT_EQ(Rows(connection_, kReadAll), "4000 | 16000000");
    EXPECT_EQ(PagesReadFromFiles(connection_), 0);
}

TEST_F(PageCacheTest, ARowAnotherProcessChangedIsReadAsItCommittedIt) {
    EXPECT_EQ(Rows(connection_, kReadAll), "4000 | 16000000");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "northwind.db",
                                                  "UPDATE 行情 SET 內容 = x'0102' WHERE 編號 IN (1, 2000, 4000)"));
    EXPECT_EQ(Rows(connection_, kReadAll), "4000 | 15988006");
    EXPECT_EQ(Rows(connection_, "SELECT hex(內容) FROM northwind.行情 WHERE 編號 = 2000"), "0102");
    EXPECT_GT(PagesReadFromFiles(connection_), 0);
}

}  // namespace
}  // namespace qv::sqlite
