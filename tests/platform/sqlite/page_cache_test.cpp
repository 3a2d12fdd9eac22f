// The pages an engine connection keeps: a table of some megabytes read a second time is read from the
// connection's own memory, not from the file again, and a row another process changes meanwhile is read
// as that process committed it. Where the process chose so, pages of the file itself are read through a map
// of it instead of copied into the heap, and a file another process grows or cuts short is read as it is now,
// or, while a transaction of the reader is open, as it was when that transaction began.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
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

// The bytes of heap the connection's page cache holds now.
int CacheBytes(SqliteConnection& connection) {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(connection.Handle(), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
    return current;
}

class PageCacheTest : public ::testing::Test {
protected:
    PageCacheTest() : connection_(OptionsIn(home_)) { connection_.Exec(kFill); }

    // Moves what the WAL holds into the database file itself.
    void Checkpoint() { connection_.Exec("PRAGMA northwind.wal_checkpoint(TRUNCATE)"); }

    std::filesystem::path File() const { return home_.path() / "database" / "northwind.db"; }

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

// Connections opened in its lifetime read their files through maps (SetFilesReadThroughMaps).
class FilesReadThroughMaps {
public:
    FilesReadThroughMaps() { SetFilesReadThroughMaps(true); }
    ~FilesReadThroughMaps() { SetFilesReadThroughMaps(false); }
    FilesReadThroughMaps(const FilesReadThroughMaps&) = delete;
    FilesReadThroughMaps& operator=(const FilesReadThroughMaps&) = delete;
};

TEST_F(PageCacheTest, PagesOfTheFileAreCopiedIntoTheHeapOrReadThroughItsMapAsTheProcessChose) {
    Checkpoint();
    {
        SqliteConnection reader(OptionsIn(home_));
        EXPECT_EQ(Rows(reader, kReadAll), "4000 | 16000000");
        EXPECT_GT(CacheBytes(reader), 16'000'000);
    }
    const FilesReadThroughMaps maps;
    SqliteConnection reader(OptionsIn(home_));
    EXPECT_EQ(Rows(reader, kReadAll), "4000 | 16000000");
    // 16 MB of pages read: the cache holds their headers only.
    EXPECT_LT(CacheBytes(reader), 2 * 1024 * 1024);
}

TEST_F(PageCacheTest, AFileAnotherProcessGrowsOrCutsShortIsReadThroughItsMapAsItIsNow) {
    const FilesReadThroughMaps maps;
    SqliteConnection connection(OptionsIn(home_));
    Checkpoint();
    EXPECT_EQ(Rows(connection, kReadAll), "4000 | 16000000");
    // Grown to twice the size this connection read it at, and the rows moved into the file.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        File(), "INSERT INTO 行情 SELECT 編號 + 4000, randomblob(4000) FROM 行情; PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_EQ(Rows(connection, kReadAll), "8000 | 32000000");
    // Three rows in four deleted and the file made smaller: the pages cut off are no longer in it.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        File(), "DELETE FROM 行情 WHERE 編號 > 2000; VACUUM; PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_LT(std::filesystem::file_size(File()), 12'000'000u);
    EXPECT_EQ(Rows(connection, kReadAll), "2000 | 8000000");
    EXPECT_EQ(Rows(connection, "SELECT MAX(編號) FROM northwind.行情"), "2000");
}

// Another process empties most of the table and makes the file smaller while this connection reads in one
// transaction: the pages it maps are not cut off under it, and it reads the rows of its transaction's start
// until that ends.
TEST_F(PageCacheTest, AFileAnotherProcessCutsShortDuringAReadTransactionIsReadAsItWasWhenItBegan) {
    const FilesReadThroughMaps maps;
    SqliteConnection connection(OptionsIn(home_));
    Checkpoint();
    connection.Exec("BEGIN");
    EXPECT_EQ(Rows(connection, kReadAll), "4000 | 16000000");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        File(), "DELETE FROM 行情 WHERE 編號 > 1000; VACUUM; PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_EQ(Rows(connection, kReadAll), "4000 | 16000000");
    EXPECT_EQ(Rows(connection, "SELECT SUM(LENGTH(內容)) FROM northwind.行情 WHERE 編號 > 3990"), "40000");
    connection.Exec("COMMIT");
    EXPECT_EQ(Rows(connection, kReadAll), "1000 | 4000000");
    // Once no reader holds the old rows, a checkpoint cuts the file short and the map follows it.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(File(), "PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_LT(std::filesystem::file_size(File()), 6'000'000u);
    EXPECT_EQ(Rows(connection, kReadAll), "1000 | 4000000");
}

}  // namespace
}  // namespace qv::sqlite
