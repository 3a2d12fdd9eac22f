// A name quoted for SQLite names exactly that table, whatever quotes it holds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {
namespace {

// Makes, reads back and drops one table per name in a single in-memory database, comparing the
// name SQLite stored in its catalogue with the one that was quoted.
TEST(QuotedIdentifier, NamesTheTableOfEveryNameWhateverQuotesItHolds) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // If the quote after x ended the identifier, CREATE TABLE "x" (y int) would run by itself and
    // DROP TABLE t would then fail, as no t exists.
    const std::string names[] = {
        "plain",        "", "\"", "\"\"", "\"lead", "trail\"", "mid\"dle", "a\"\"b\"", "x\" (y int); DROP TABLE t; --",
        "表 ]'[ \"名\""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string sql = "CREATE TABLE " + QuoteIdentifier(name) + " (c int)";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_stmt* read = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master", -1, &read, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), name);
        EXPECT_EQ(sqlite3_step(read), SQLITE_DONE);  // the one table, no other made or dropped
        sqlite3_finalize(read);
        // Leaves the catalogue empty again, since the next round's SELECT has no filter and
        // expects exactly one row.
        ASSERT_EQ(sqlite3_exec(db, ("DROP TABLE " + QuoteIdentifier(name)).c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace qv::sqlite
