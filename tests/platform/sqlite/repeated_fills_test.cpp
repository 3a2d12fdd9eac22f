// A table made by SELECT … INTO from the same query with the same values, again and again (as a screening
// makes its scratch table on every call): from the third time on it is written from the rows the connection
// kept of that query, without reading the source, while nothing the query read has changed, and once its
// dropped storage holds those rows it is not written at all; a change of the source by this connection,
// inside or outside a transaction, or by another process between two calls, a table of the next call's name
// another process makes, and a table of the same columns made from other rows in between, leave the next
// table as a fresh run makes it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;

// The highest close of each code over a window of days, as a new high's scratch table holds it.
constexpr const char* kHighest =
    "SELECT MAX(收盤) AS [最大], 代號 FROM 日收盤 WHERE 日期 <= '20240705' AND 日期 >= '20240702' GROUP BY 代號";

class RepeatedFills : public ::testing::Test {
protected:
    RepeatedFills() : provider_(OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))) {
        provider_->Execute(
            "CREATE TABLE 日收盤 (代號 nvarchar(10) NOT NULL, 日期 nvarchar(8) NOT NULL, 收盤 real NULL, "
            "CONSTRAINT PK_日收盤 PRIMARY KEY (代號, 日期))");
        for (int day = 1; day <= 9; ++day) {
            const std::string date = "'2024070" + std::to_string(day) + "'";
            provider_->Execute("INSERT INTO 日收盤 VALUES ('2330', " + date + ", " + std::to_string(day * 10) +
                               "), ('2317', " + date + ", " + (day == 3 ? "NULL" : std::to_string(day + 0.5)) + ")");
        }
    }
    ~RepeatedFills() override { provider_->Close(); }

    // What one call made: the rows of its table (code and highest close, in the order of the codes), and
    // whether making it read the source.
    struct Made {
        std::string rows;
        bool read_source = false;
        long source_reads = 0;
        bool wrote_rows = false;
    };

    // Makes call `n`'s table `name` from kHighest as a screening does, reads it and drops it.
    Made Make(int n) {
        const std::string table = "[最大表" + std::to_string(n) + "]";
        StatementTally& tally = Statements();
        tally = {};
        tally.keep_texts = true;
        provider_->Execute("if exists(SELECT * FROM sysobjects WHERE (name='最大表" + std::to_string(n) +
                           "'))  drop table " + table + "  SELECT * Into " + table + " FROM (" + kHighest +
                           ") [加入的資料內容] ");
        Made made;
        made.source_reads = std::count_if(tally.executed_texts.begin(), tally.executed_texts.end(),
                                          [](const std::string& text) { return text.find("\"日收盤\"") != text.npos; });
        made.read_source = made.source_reads > 0;
        made.wrote_rows =
            std::any_of(tally.executed_texts.begin(), tally.executed_texts.end(), [](const std::string& text) {
                return text.starts_with("INSERT INTO") &&
                       (text.find("tsql_table.") != text.npos || text.find("tsql_rows.") != text.npos);
            });
        tally = {};
        made.rows = RowsOf("SELECT 代號, [最大] FROM " + table + " ORDER BY 代號");
        provider_->Execute("DROP TABLE " + table);
        return made;
    }

    // The rows of `query`, "code:value" one after another.
    std::string RowsOf(const std::string& query) {
        std::string rows;
        for (const ado::ResultSet& result : provider_->Execute(query))
            for (const std::vector<vb::Variant>& row : result.rows)
                rows += vb::CStr(row[0]) + ":" + (row[1].IsNull() ? std::string("NULL") : vb::CStr(row[1])) + " ";
        return rows;
    }

    // The first column's texts of the rows of `sql` run on the main database file by another connection, as
    // another program reads the file.
    std::vector<std::string> FileTexts(const std::string& sql) {
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open((home_.path() / "database" / "northwind.db").c_str(), &handle), SQLITE_OK);
        std::vector<std::string> texts;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        EXPECT_EQ(rc, SQLITE_DONE) << sql;
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return texts;
    }

    // The rows of the tables of the main database file whose names are LIKE `pattern` (with \\ escaping).
    long RowsInFileTables(const std::string& pattern) {
        long rows = 0;
        for (const std::string& table : FileTexts(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '" + pattern + "' ESCAPE '\\'"))
            rows += std::stol(FileTexts("SELECT count(*) FROM \"" + table + "\"").at(0));
        return rows;
    }

    // The rows kHighest gives now, read straight.
    std::string Fresh() { return RowsOf("SELECT 代號, [最大] FROM (" + std::string(kHighest) + ") [1] ORDER BY 代號"); }

    // Calls until one makes its table without reading the source; answers the next call's number.
    int UntilKept(int n) {
        for (int tries = 0; tries < 4; ++tries)
            if (!Make(++n).read_source) return n + 1;
        ADD_FAILURE() << "every call read the source";
        return n + 1;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(RepeatedFills, TheThirdTableIsWrittenFromTheKeptRowsWithoutReadingTheSource) {
    const std::string fresh = Fresh();
    EXPECT_EQ(fresh, "2317:5.5 2330:50 ");
    const Made first = Make(1), second = Make(2);
    EXPECT_TRUE(first.read_source);
    EXPECT_TRUE(second.read_source);
    for (int n = 3; n <= 5; ++n) {
        const Made made = Make(n);
        EXPECT_FALSE(made.read_source) << n;
        EXPECT_EQ(made.rows, fresh) << n;
    }
}

// Once a table was written from the kept rows and dropped, its storage keeps them: the next tables of the
// same rows are made without writing a row.
// A table dropped and made again under its name in one batch, after another table of the file was made
// meanwhile (SQLite then compiles the catalogue's statements again): taking the file's lock for the change
// counts as no change of any object, so the next fill still writes the kept rows without reading the source.
TEST_F(RepeatedFills, ATableMadeElsewhereInTheFileLeavesTheKeptRowsOfASameNamedFill) {
    const std::string batch = "IF OBJECT_ID('同名表') IS NOT NULL DROP TABLE 同名表 SELECT * INTO 同名表 FROM (" +
                              std::string(kHighest) + ") [加入的資料內容]";
    const auto source_reads = [&] {
        StatementTally& tally = Statements();
        tally = {};
        tally.keep_texts = true;
        provider_->Execute(batch);
        const auto reads = std::count_if(tally.executed_texts.begin(), tally.executed_texts.end(),
                                         [](const std::string& text) { return text.find("\"日收盤\"") != text.npos; });
        tally = {};
        return reads;
    };
    for (int n = 0; n < 3; ++n) source_reads();
    ASSERT_EQ(source_reads(), 0);
    provider_->Execute("CREATE TABLE 其他表 (k int NOT NULL, CONSTRAINT PK_其他表 PRIMARY KEY (k))");
    EXPECT_EQ(source_reads(), 0);
    EXPECT_EQ(RowsOf("SELECT 代號, [最大] FROM 同名表 ORDER BY 代號"), Fresh());
}

TEST_F(RepeatedFills, ATableOfTheRowsItsDroppedStorageHoldsIsNotWrittenAgain) {
    const std::string fresh = Fresh();
    int n = UntilKept(0);
    for (int k = 0; k < 3; ++k, ++n) {
        const Made made = Make(n);
        EXPECT_EQ(made.rows, fresh) << n;
        if (k > 0) {
            EXPECT_FALSE(made.wrote_rows) << n;
        }
    }
}

// A kept table under the emptied tables' name (as a build that takes such a table over as empty keeps it,
// made here by another connection in place of the one the first call kept) serves the fills, and the rows left for the
// next fill are never under that name: as another program reads the file, every table of that name is empty after each
// call, while the rows are left under the other.
TEST_F(RepeatedFills, NoEmptiedKeptTableHoldsTheRowsLeftForTheNextFill) {
    const std::string fresh = Fresh();
    Make(0);
    const std::vector<std::string> kept = FileTexts(
        "SELECT 'DROP TABLE northwind.\"' || name || '\"; CREATE TABLE northwind.\"tsql_table.' || substr(name, 11) || "
        "'\" ' || substr(sql, instr(sql, '(')) FROM sqlite_master WHERE name LIKE 'tsql\\_rows.%' ESCAPE '\\'");
    ASSERT_FALSE(kept.empty());
    {
        SqliteConnection other(testing::OptionsIn(home_));
        for (const std::string& move : kept) other.Exec(move);
    }
    for (int n = 1; n < 5; ++n) {
        EXPECT_EQ(Make(n).rows, fresh) << n;
        EXPECT_EQ(RowsInFileTables("tsql\\_table.%"), 0) << n;
    }
    EXPECT_EQ(RowsInFileTables("tsql\\_rows.%"), 2);
}

// Between two calls a table of the same columns is made from other rows, by this connection or by another
// process, and read: it holds only its own rows, and the next call's table only the call's rows.
TEST_F(RepeatedFills, ATableOfTheSameColumnsMadeBetweenCallsHoldsOnlyItsOwnRows) {
    struct Case {
        const char* query;
        const char* rows;
    };
    const Case cases[] = {
        {"SELECT MAX(收盤) AS [最大], 代號 FROM 日收盤 WHERE 日期 = '20240709' GROUP BY 代號", "2317:9.5 2330:90 "},
        {"SELECT MAX(收盤) AS [最大], 代號 FROM 日收盤 WHERE 日期 = '20240709' AND 代號 = '2330' GROUP BY 代號",
         "2330:90 "},
        {"SELECT MAX(收盤) AS [最大], 代號 FROM 日收盤 WHERE 1 = 0 GROUP BY 代號", ""},
    };
    const std::string fresh = Fresh();
    int n = 0;
    for (const Case& c : cases)
        for (const bool other_process : {false, true}) {
            SCOPED_TRACE(std::string(c.query) + (other_process ? " (another process)" : ""));
            n = UntilKept(n);
            Make(n++);
            const std::string make = "SELECT * INTO [其他表] FROM (" + std::string(c.query) + ") [1]";
            const std::string read = "SELECT 代號, [最大] FROM [其他表] ORDER BY 代號";
            if (other_process) {
                ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
                    other->Execute(make);
                    std::string rows;
                    for (const ado::ResultSet& result : other->Execute(read))
                        for (const std::vector<vb::Variant>& row : result.rows)
                            rows += vb::CStr(row[0]) + ":" + vb::CStr(row[1]) + " ";
                    other->Execute("DROP TABLE [其他表]");
                    other->Close();
                    return rows == c.rows;
                }));
            } else {
                provider_->Execute(make);
                EXPECT_EQ(RowsOf(read), c.rows);
                provider_->Execute("DROP TABLE [其他表]");
            }
            EXPECT_EQ(Make(n).rows, fresh);
            EXPECT_EQ(Make(++n).rows, fresh);
        }
}

// This connection changes the source between two calls: the next table holds the rows as changed.
TEST_F(RepeatedFills, ASourceThisConnectionChangesIsReadAgain) {
    const char* changes[] = {
        "INSERT INTO 日收盤 VALUES ('1101', '20240704', 33.25)",
        "UPDATE 日收盤 SET 收盤 = 99 WHERE 代號 = '2317' AND 日期 = '20240703'",
        "DELETE FROM 日收盤 WHERE 代號 = '2330'",
        "UPDATE d SET 收盤 = NULL FROM 日收盤 d JOIN 日收盤 e ON e.代號 = d.代號 AND e.日期 = d.日期 "
        "WHERE d.代號 = '2317'",
        "TRUNCATE TABLE 日收盤",
        "DROP TABLE 日收盤 CREATE TABLE 日收盤 (代號 nvarchar(10), 日期 nvarchar(8), 收盤 float) "
        "INSERT INTO 日收盤 VALUES ('2330', '20240702', 1.125)",
    };
    int n = 0;
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        n = UntilKept(n);
        provider_->Execute(change);
        const std::string fresh = Fresh();
        const Made made = Make(n);
        EXPECT_TRUE(made.read_source);
        EXPECT_EQ(made.rows, fresh);
        EXPECT_EQ(Make(++n).rows, fresh);
    }
}

// Inside a transaction that changed the source the table holds the changed rows, and after the rollback
// the rows as they were again.
TEST_F(RepeatedFills, ATransactionsChangesAndItsRollbackAreReadAgain) {
    const std::string before = Fresh();
    int n = UntilKept(0);
    provider_->Execute("BEGIN TRANSACTION UPDATE 日收盤 SET 收盤 = 500 WHERE 代號 = '2330' AND 日期 = '20240702'");
    const std::string changed = Fresh();
    EXPECT_NE(changed, before);
    EXPECT_EQ(Make(n).rows, changed);
    EXPECT_EQ(Make(++n).rows, changed);
    provider_->Execute("ROLLBACK TRANSACTION");
    EXPECT_EQ(Make(++n).rows, before);
    EXPECT_EQ(Make(++n).rows, before);
}

// Rows that hold more text than a connection keeps (24 texts of a million characters) fill every table
// from the source, as a query run once does, instead of being held for the connection's life; each table
// still holds every row.
TEST_F(RepeatedFills, RowsOfMoreTextThanAConnectionKeepsAreReadEveryTime) {
    provider_->Execute(
        "CREATE TABLE 長文 (n int NOT NULL, 文 nvarchar(max) NULL) "
        "INSERT INTO 長文 VALUES (1, REPLICATE(CAST(N'x' AS nvarchar(max)), 32000)) "
        "UPDATE 長文 SET 文 = 文 + 文 UPDATE 長文 SET 文 = 文 + 文 UPDATE 長文 SET 文 = 文 + 文 "
        "UPDATE 長文 SET 文 = 文 + 文 UPDATE 長文 SET 文 = 文 + 文 "
        "INSERT INTO 長文 SELECT n + 1, 文 FROM 長文 INSERT INTO 長文 SELECT n + 2, 文 FROM 長文 "
        "INSERT INTO 長文 SELECT n + 4, 文 FROM 長文 INSERT INTO 長文 SELECT n + 8, 文 FROM 長文 "
        "INSERT INTO 長文 SELECT n + 16, 文 FROM 長文 WHERE n <= 8");
    const std::string all = RowsOf("SELECT COUNT(*), SUM(LEN(文)) FROM 長文");
    ASSERT_EQ(all, "24:24576000 ");
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        StatementTally& tally = Statements();
        tally = {};
        tally.keep_texts = true;
        provider_->Execute("IF OBJECT_ID('長表') IS NOT NULL DROP TABLE 長表 SELECT n, 文 INTO 長表 FROM 長文");
        const auto source_reads =
            std::count_if(tally.executed_texts.begin(), tally.executed_texts.end(),
                          [](const std::string& text) { return text.find("\"長文\"") != text.npos; });
        EXPECT_GE(source_reads, 1);
        // Once the rows were found too many to keep, the fill is the only reading of the source.
        if (n > 2) {
            EXPECT_EQ(source_reads, 1);
        }
        tally = {};
        EXPECT_EQ(RowsOf("SELECT COUNT(*), SUM(LEN(文)) FROM 長表"), all);
    }
}

// Another process changes the source between two calls, or makes the next call's table: the next table is
// made as a fresh run makes it.
TEST_F(RepeatedFills, WhatAnotherProcessChangesBetweenCallsIsReadByTheNextCall) {
    struct Case {
        const char* change;  // "@" stands for the next call's table
        const char* rows;
    };
    const Case cases[] = {
        {"INSERT INTO 日收盤 VALUES ('2454', '20240705', 700)", "2317:5.5 2330:50 2454:700 "},
        {"UPDATE 日收盤 SET 收盤 = 1.75 WHERE 代號 = '2330'", "2317:5.5 2330:1.75 "},
        {"DELETE FROM 日收盤 WHERE 日期 = '20240705'", "2317:4.5 2330:20 "},
        {"CREATE TABLE @ (代號 nvarchar(10), [最大] int, 舊 int) INSERT INTO @ VALUES ('2454', 1000, 1)",
         "2317:5.5 2330:50 "},
        {"DROP TABLE 日收盤 CREATE TABLE 日收盤 (代號 nvarchar(10), 日期 nvarchar(8), 收盤 float) "
         "INSERT INTO 日收盤 VALUES ('2330', '20240702', 1.125), ('2330', '20240709', 9)",
         "2330:1.125 "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        provider_->Execute(
            "IF EXISTS(SELECT * FROM sysobjects WHERE name = '日收盤') DROP TABLE 日收盤 "
            "CREATE TABLE 日收盤 (代號 nvarchar(10) NOT NULL, 日期 nvarchar(8) NOT NULL, 收盤 real NULL) "
            "INSERT INTO 日收盤 VALUES ('2330', '20240702', 20), ('2330', '20240705', 50), ('2317', '20240703', NULL), "
            "('2317', '20240704', 4.5), ('2317', '20240705', 5.5), ('2330', '20240709', 90)");
        n = UntilKept(n);
        std::string change = c.change;
        const std::string next = "[最大表" + std::to_string(n) + "]";
        for (std::size_t at = change.find('@'); at != std::string::npos; at = change.find('@', at + 1))
            change.replace(at, 1, next);
        ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
            auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
            other->Execute(change);
            other->Close();
            return true;
        }));
        EXPECT_EQ(Make(n).rows, c.rows);
        EXPECT_EQ(Make(++n).rows, c.rows);
        EXPECT_EQ(Make(++n).rows, c.rows);
    }
}

// Another process changes the source and the file's schema between two calls: the next call's fill reads the
// source once, though SQLite compiles the query the connection kept again as it runs, and the call after it
// writes the rows it kept.
TEST_F(RepeatedFills, AFillCompiledAgainAsItRunsReadsTheSourceOnce) {
    int n = UntilKept(0);
    ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
        auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
        other->Execute(
            "CREATE TABLE 其他 (甲 int, 乙 int, 丙 int) INSERT INTO 日收盤 VALUES ('2454', '20240705', 700)");
        other->Close();
        return true;
    }));
    const std::string rows = "2317:5.5 2330:50 2454:700 ";
    const Made changed = Make(n);
    EXPECT_EQ(changed.rows, rows);
    EXPECT_EQ(changed.source_reads, 1);
    const Made next = Make(++n);
    EXPECT_EQ(next.rows, rows);
    EXPECT_EQ(next.source_reads, 1);
    const Made kept = Make(++n);
    EXPECT_EQ(kept.rows, rows);
    EXPECT_FALSE(kept.read_source);
}

}  // namespace
}  // namespace qv::sqlite
