// The write-ahead log of a database file, written a transaction at a time: what a commit wrote is in the file
// when the commit returns, to every other handle and process, and nothing of a transaction that did not end
// is ever taken for data.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sqlite/engine_start.h"
#include "platform/sqlite/wal_format.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ExecOnHandle;
using testing::TextOnHandle;

constexpr std::uintmax_t kPageBytes = 4096;

// A handle on `file` as the engine opens its files: in WAL, the log written without a sync at commit, and
// with a page cache of `cache_pages` (a small one makes a long transaction spill its pages to the log
// before it ends).
sqlite3* Open(const std::filesystem::path& file, int cache_pages = 2000) {
    StartEngine();
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return db;
    const std::string setup =
        "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
        "PRAGMA cache_size=" +
        std::to_string(cache_pages);
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    return db;
}

// `rows` rows of 400 characters each, numbered from `first`.
std::string InsertRows(int first, int rows) {
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(first + rows - 1) + ") INSERT INTO t SELECT i, printf('%0400d', i) FROM n";
}

// The count of rows and the sum of their numbers, as a handle of its own reads them.
std::string Contents(const std::filesystem::path& file) {
    sqlite3* db = Open(file);
    const std::string contents = TextOnHandle(db, "SELECT count(*) || ' ' || ifnull(sum(k), 0) FROM t");
    sqlite3_close(db);
    return contents;
}

std::string ExpectedContents(int rows) {
    return std::to_string(rows) + " " + std::to_string(static_cast<long long>(rows) * (rows + 1) / 2);
}

struct LongTransactionCase {
    const char* name;
    int rows;
    int cache_pages;
};

TEST(JoinedLogWrites, ACommitIsWholeInTheLogWhenItReturns) {
    const LongTransactionCase cases[] = {
        {"a few rows", 3, 2000},
        {"more pages than one write gathers", 2000, 2000},
        {"more pages than the page cache holds, spilled before the end", 3000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qv::testing::TempHome home;
        const std::filesystem::path file = home.path() / "log.db";
        sqlite3* writer = Open(file, c.cache_pages);
        ASSERT_TRUE(ExecOnHandle(writer, "CREATE TABLE t(k integer, v text)"));
        ASSERT_TRUE(ExecOnHandle(writer, "BEGIN; " + InsertRows(1, c.rows) + "; COMMIT"));

        // The writer stays open: the log file holds whole frames, the last one ending the transaction.
        std::ifstream in(file.string() + "-wal", std::ios::binary);
        const std::vector<unsigned char> log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(log.size(), kWalHeaderBytes);
        EXPECT_EQ((log.size() - kWalHeaderBytes) % (kFrameHeaderBytes + kPageBytes), 0u);
        const std::size_t last_frame = log.size() - kFrameHeaderBytes - kPageBytes;
        const std::uint32_t pages_after_commit = PagesAfterCommit(&log[last_frame]);
        EXPECT_NE(pages_after_commit, 0u);

        EXPECT_EQ(Contents(file), ExpectedContents(c.rows));
        EXPECT_TRUE(qv::testing::RunInOtherProcess([&] { return Contents(file) == ExpectedContents(c.rows); }));
        sqlite3_close(writer);
    }
}

TEST(JoinedLogWrites, ATransactionRolledBackAfterItsPagesSpilledLeavesTheFileAsItWas) {
    const qv::testing::TempHome home;
    const std::filesystem::path file = home.path() / "log.db";
    sqlite3* writer = Open(file, 10);
    ASSERT_TRUE(ExecOnHandle(writer, "CREATE TABLE t(k integer, v text); " + InsertRows(1, 100)));
    ASSERT_TRUE(ExecOnHandle(writer, "BEGIN; " + InsertRows(101, 3000)));
    ASSERT_TRUE(ExecOnHandle(writer, "ROLLBACK"));
    EXPECT_EQ(Contents(file), ExpectedContents(100));

    ASSERT_TRUE(ExecOnHandle(writer, "BEGIN; " + InsertRows(101, 50) + "; COMMIT"));
    EXPECT_EQ(Contents(file), ExpectedContents(150));
    EXPECT_EQ(TextOnHandle(writer, "PRAGMA integrity_check"), "ok");
    sqlite3_close(writer);
    EXPECT_EQ(Contents(file), ExpectedContents(150));  // the last handle folded the log into the file
}

TEST(JoinedLogWrites, AProcessThatEndsWithoutClosingKeepsWhatItCommittedAndNothingElse) {
    const qv::testing::TempHome home;
    const std::filesystem::path file = home.path() / "log.db";
    sqlite3* own = Open(file);
    ASSERT_TRUE(ExecOnHandle(own, "CREATE TABLE t(k integer, v text)"));

    // The other process commits, then spills part of a second transaction and ends without closing its handle.
    ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
        sqlite3* db = Open(file, 10);
        return ExecOnHandle(db, "BEGIN; " + InsertRows(1, 1000) + "; COMMIT") &&
               ExecOnHandle(db, "BEGIN; " + InsertRows(1001, 3000));
    }));
    EXPECT_EQ(Contents(file), ExpectedContents(1000));
    EXPECT_EQ(TextOnHandle(own, "PRAGMA integrity_check"), "ok");

    ASSERT_TRUE(ExecOnHandle(own, InsertRows(1001, 20)));
    EXPECT_EQ(TextOnHandle(own, "PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    EXPECT_EQ(Contents(file), ExpectedContents(1020));
    sqlite3_close(own);
}

}  // namespace
}  // namespace qv::sqlite
