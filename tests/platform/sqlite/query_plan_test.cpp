// What SQLite makes of emitted queries: a derived table on the right of a LEFT JOIN, its key columns read
// as they are, is still searched through its table's key for each row of the left side (before, the
// columns came out wrapped in the engine's collation, which kept SQLite from using any index on them and
// made it read every row of the day for each stock: a market-wide list report took a minute); a window of
// days grouped by code is searched code by code through the key; the latest days up to a day are found by
// one seek each down the day index, not by reading every row of those days, and never down an index that
// orders the day otherwise than the emitted SQL compares it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sqlite/session.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/parser.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

TEST(QueryPlan, LeftJoinedDerivedTableIsSearchedThroughItsKey) {
    qv::testing::TempHome home;
    SqliteConnection connection(testing::OptionsIn(home));
    EmbeddedSession session(connection);
    tsql::RunBatch(tsql::Parse("CREATE TABLE 日收盤 (股票代號 nvarchar(10) NOT NULL, 日期 nvarchar(8) NOT NULL, "
                               "收盤價 real, CONSTRAINT PK_日收盤 PRIMARY KEY (股票代號, 日期)) "
                               "CREATE INDEX IX_日收盤_日期 ON 日收盤 (日期) "
                               "CREATE TABLE 股票 (股票代號 nvarchar(10) NOT NULL PRIMARY KEY)"),
                   session);
    const char* const queries[] = {
        // A derived table over a derived table, as the list reports build one per column.
        "SELECT s.股票代號, d.收盤價 FROM 股票 s LEFT JOIN (SELECT 股票代號, 收盤價 FROM (SELECT * FROM 日收盤) x "
        "WHERE 日期 = '20240628') d ON s.股票代號 = d.股票代號",
        // Its key column named through the derived table's alias and a star.
        "SELECT s.股票代號, d.收盤價 FROM 股票 s LEFT JOIN (SELECT x.* FROM "
        "(SELECT 股票代號, 日期, 收盤價 FROM 日收盤) x WHERE x.日期 = '20240628') d ON s.股票代號 = d.股票代號",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        std::vector<tsql::Translation> translated;
        tsql::RunBatch(tsql::Parse(query), session, &translated);
        ASSERT_EQ(translated.size(), 1u);
        const std::string plan = testing::Rows(connection, "EXPLAIN QUERY PLAN " + translated[0].sql);
        EXPECT_NE(plan.find("(股票代號=? AND 日期=?)"), std::string::npos) << plan;
    }
}

// The daily quotes as the sample database keeps them: a key of code and day, and an index on the day.
void MakeDailyQuotes(EmbeddedSession& session) {
    tsql::RunBatch(tsql::Parse("CREATE TABLE 日收盤 (股票代號 nvarchar(10) NOT NULL, 日期 nvarchar(8) NOT NULL, "
                               "收盤價 real, 成交量 int, CONSTRAINT PK_日收盤 PRIMARY KEY (股票代號, 日期)) "
                               "CREATE INDEX IX_日收盤_日期 ON 日收盤 (日期)"),
                   session);
}

// The plan SQLite makes for the one statement `query` emits.
std::string PlanOf(SqliteConnection& connection, EmbeddedSession& session, const std::string& query) {
    std::vector<tsql::Translation> translated;
    tsql::RunBatch(tsql::Parse(query), session, &translated);
    EXPECT_EQ(translated.size(), 1u);
    if (translated.empty()) return {};
    return testing::Rows(connection, "EXPLAIN QUERY PLAN " + translated[0].sql);
}

// A window of days grouped by code (the extreme of each stock over its last days) finds each code's
// rows by a range seek on the key and groups them in the key's order: neither the rows of the window
// found through the day index and looked up one by one, nor a sort of them all.
TEST(QueryPlan, WindowGroupedByCodeIsSearchedCodeByCodeThroughTheKey) {
    qv::testing::TempHome home;
    SqliteConnection connection(testing::OptionsIn(home));
    EmbeddedSession session(connection);
    MakeDailyQuotes(session);
    const char* const queries[] = {
        "SELECT MAX([收盤價]) AS [20240628最大], 股票代號 FROM 日收盤 q WHERE 日期 <= '20240628' and 日期 >= "
        "'20240531' GROUP BY 股票代號",
        // Through the formula columns a screening adds to each row of the table.
        "SELECT MAX([收盤價]) AS [20240628最大],股票代號 From (SELECT *,(SELECT [收盤價]*[成交量] FROM 日收盤 WHERE "
        "股票代號=M.股票代號 AND 日期=M.日期) as [成交值估算] FROM 日收盤 M ) 日收盤 WHERE 日期 <= '20240628' and 日期 "
        ">=  '20240531' GROUP BY 股票代號",
        "SELECT * FROM (SELECT 股票代號, COUNT(*) n, MIN(收盤價) lo, SUM(成交量) v FROM 日收盤 WHERE 日期 "
        "BETWEEN '20240531' AND '20240628' GROUP BY 股票代號) x",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const std::string plan = PlanOf(connection, session, query);
        EXPECT_NE(plan.find("(股票代號=? AND 日期>? AND 日期<?)"), std::string::npos) << plan;
        EXPECT_NE(plan.find("(股票代號>?)"), std::string::npos) << plan;  // the next code, by a seek
        EXPECT_EQ(plan.find("IX_日收盤_日期"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("GROUP BY"), std::string::npos) << plan;
    }
}

// The latest days up to a day (the first day of a screening's window) are found by steps down the day index,
// one seek each, not by reading every stock's row of each of those days; a table without an index on the
// day keeps the plain grouping.
TEST(QueryPlan, LatestDaysAreFoundByOneSeekEachDownTheDayIndex) {
    qv::testing::TempHome home;
    SqliteConnection connection(testing::OptionsIn(home));
    EmbeddedSession session(connection);
    MakeDailyQuotes(session);
    tsql::RunBatch(tsql::Parse("CREATE TABLE 無索引 (股票代號 nvarchar(10) NOT NULL, 日期 nvarchar(8) NOT NULL)"),
                   session);
    struct Case {
        const char* query;
        const char* step;  // the search of each step, or null for the plain grouping
    };
    const Case cases[] = {
        {"SELECT MIN([日期]) as MIN FROM (SELECT  TOP 20 日期  From 日收盤  WHERE  日期 <= '20240628' GROUP BY 日期  "
         "ORDER BY 日期 DESC )[最小日期]",
         "IX_日收盤_日期 (日期<?)"},
        {"select top 1  日期  from 日收盤 where 日期<='20240628'  GROUP BY  日期 order by 日期  desc",
         "IX_日收盤_日期 (日期<?)"},
        {"SELECT TOP 5 日期 FROM 日收盤 WHERE 日期 >= '20240601' GROUP BY 日期 ORDER BY 日期",
         "IX_日收盤_日期 (日期>?)"},
        {"SELECT TOP 20 日期 FROM 無索引 WHERE 日期 <= '20240628' GROUP BY 日期 ORDER BY 日期 DESC", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string plan = PlanOf(connection, session, c.query);
        if (!c.step) {
            EXPECT_EQ(plan.find("RECURSIVE STEP"), std::string::npos) << plan;
            continue;
        }
        const std::size_t step = plan.find("RECURSIVE STEP");
        ASSERT_NE(step, std::string::npos) << plan;
        EXPECT_NE(plan.find(c.step, step), std::string::npos) << plan;
        // The quotes are read by the first step and the steps after it, nowhere else.
        std::size_t reads = 0;
        for (std::size_t at = plan.find("日收盤 USING"); at != std::string::npos;
             at = plan.find("日收盤 USING", at + 1))
            ++reads;
        EXPECT_EQ(reads, 2u) << plan;
    }
}

// A text column read down an index only where the index orders it as the emitted SQL compares it (under the
// engine's collation): an index of another collation, on a table or made outside the catalogue, would have
// every step read the whole table. A whole-number column steps down any index that it leads.
TEST(QueryPlan, LatestValuesStepOnlyDownAnIndexOfTheEngineCollation) {
    qv::testing::TempHome home;
    SqliteConnection connection(testing::OptionsIn(home));
    connection.Exec(
        "CREATE TABLE northwind.外部日 (代號 TEXT NOT NULL, 日期 TEXT NOT NULL); "
        "CREATE INDEX northwind.IX_外部日_日期 ON 外部日 (日期); "
        "CREATE TABLE northwind.外部序 (序 INTEGER NOT NULL); CREATE INDEX northwind.IX_外部序_序 ON 外部序 (序)");
    EmbeddedSession session(connection);
    MakeDailyQuotes(session);
    connection.Exec("CREATE INDEX northwind.IX_日收盤_日期_位元 ON 日收盤 (日期 COLLATE BINARY, 股票代號)");
    tsql::RunBatch(tsql::Parse("CREATE TABLE 另日 (日期 nvarchar(8) NOT NULL)"), session);
    connection.Exec("CREATE INDEX northwind.IX_另日_位元 ON 另日 (日期 COLLATE BINARY)");
    struct Case {
        const char* query;
        const char* step;  // the search of each step, or null for the plain grouping
    };
    const Case cases[] = {
        {"SELECT TOP 20 日期 FROM 外部日 WHERE 日期 <= '20240628' GROUP BY 日期 ORDER BY 日期 DESC", nullptr},
        {"SELECT TOP 20 日期 FROM 另日 WHERE 日期 <= '20240628' GROUP BY 日期 ORDER BY 日期 DESC", nullptr},
        {"SELECT TOP 20 日期 FROM 日收盤 WHERE 日期 <= '20240628' GROUP BY 日期 ORDER BY 日期 DESC",
         "IX_日收盤_日期 (日期<?)"},
        {"SELECT TOP 3 序 FROM 外部序 WHERE 序 < 100 GROUP BY 序 ORDER BY 序 DESC", "IX_外部序_序 (序<?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string plan = PlanOf(connection, session, c.query);
        const std::size_t step = plan.find("RECURSIVE STEP");
        if (!c.step) {
            EXPECT_EQ(step, std::string::npos) << plan;
            continue;
        }
        ASSERT_NE(step, std::string::npos) << plan;
        EXPECT_NE(plan.find(c.step, step), std::string::npos) << plan;
    }
}

}  // namespace
}  // namespace qv::sqlite
