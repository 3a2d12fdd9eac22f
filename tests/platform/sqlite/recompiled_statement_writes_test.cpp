// A statement kept prepared that SQLite compiles again because another program gave its table a trigger:
// every later run of it counts the tables that trigger writes, whatever else was compiled again while it
// was in use.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/sqlite/sqlite_connection.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

void RunToEnd(SqliteConnection& connection, const std::string& sql) {
    const StatementUse use(connection, sql);
    ASSERT_EQ(sqlite3_step(use.Statement()), SQLITE_DONE) << connection.LastError();
}

// Runs `sql` on the Northwind file through a plain SQLite handle, as another program would.
void RunOnRawHandle(const qv::testing::TempHome& home, const char* sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open((home.path() / "database" / "northwind.db").c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
}

// Two statements compiled again while a third is in use, the second after the first noted the same table.
TEST(RecompiledStatementWrites, EachLaterRunCountsTheTablesItsTableNewTriggerWrites) {
    qv::testing::TempHome home;
    SqliteConnection connection(testing::OptionsIn(home));
    connection.Exec(
        "CREATE TABLE northwind.甲(x); CREATE TABLE northwind.乙(x); CREATE TABLE northwind.紀錄(x); "
        "CREATE TABLE northwind.讀(x); INSERT INTO northwind.讀 VALUES (1)");
    const std::string inserts[] = {"INSERT INTO northwind.甲 VALUES (1)", "INSERT INTO northwind.乙 VALUES (1)"};
    for (const std::string& insert : inserts) RunToEnd(connection, insert);
    RunOnRawHandle(home,
                   "CREATE TRIGGER 甲記 AFTER INSERT ON 甲 BEGIN INSERT INTO 紀錄 VALUES (1); END;"
                   "CREATE TRIGGER 乙記 AFTER INSERT ON 乙 BEGIN INSERT INTO 紀錄 VALUES (2); END;");
    {
        const StatementUse reading(connection, "SELECT x FROM northwind.讀");
        ASSERT_EQ(sqlite3_step(reading.Statement()), SQLITE_ROW);
        for (const std::string& insert : inserts) RunToEnd(connection, insert);
    }
    const std::vector<std::string> log{"紀錄"};
    for (int run = 0; run < 2; ++run)
        for (const std::string& insert : inserts) {
            const std::uint64_t before = connection.LastTableWrite(log);
            RunToEnd(connection, insert);
            EXPECT_NE(connection.LastTableWrite(log), before) << insert << ", run " << run;
        }
}

}  // namespace
}  // namespace qv::sqlite
