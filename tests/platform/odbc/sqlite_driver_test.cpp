// The ODBC provider run for real through unixODBC with the SQLite ODBC driver (libsqliteodbc) on a
// temporary database file: result sets, types, NULLs, Chinese text, errors, transactions, cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/odbc/odbc_provider.h"
#include "support/temp_home.h"

namespace qv::odbc {
namespace {

using vb::Variant;

const OdbcDriver kSqlite{"SQLite3", OdbcKeySet::Sqlite, ""};

std::unique_ptr<ado::Provider> OpenFile(const std::filesystem::path& file) {
    return OpenOdbcProvider(ado::ConnectionString{{{"Data Source", file.string()}}}, kSqlite);
}

class SqliteDriver : public ::testing::Test {
protected:
    std::vector<ado::ResultSet> Run(std::string_view sql) { return provider->Execute(sql); }
    // The single value of a one-row, one-column query.
    Variant Value(std::string_view sql) {
        const auto results = Run(sql);
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(results.at(0).rows.size(), 1u);
        return results.at(0).rows.at(0).at(0);
    }
    std::string ErrorOf(std::string_view sql) {
        try {
            Run(sql);
        } catch (const ado::ProviderError& error) {
            return error.what();
        }
        return "(no error)";
    }

    testing::TempHome home;
    std::filesystem::path file = home.path() / "odbc.db";
    std::unique_ptr<ado::Provider> provider = OpenFile(file);
};

TEST_F(SqliteDriver, GivesEachColumnItsAdoTypeAndVariant) {
    Run("CREATE TABLE t (id integer PRIMARY KEY AUTOINCREMENT, name nvarchar(20), qty int, small smallint, "
        "tiny tinyint, big bigint, price money, amount float, flag bit, stamp datetime, day date, "
        "blob varbinary(10))");
    Run("INSERT INTO t (name, qty, small, tiny, big, price, amount, flag, stamp, day, blob) VALUES "
        "('abc', 5, -2, 255, 5000000000, 12.3456, 2.25, 1, '2024-01-05 13:04:05.250', '2024-01-05', x'00ff41')");
    Run("INSERT INTO t (big) VALUES (-7)");
    const auto results = Run("SELECT * FROM t ORDER BY id");
    ASSERT_EQ(results.size(), 1u);
    const ado::ResultSet& rs = results[0];
    EXPECT_TRUE(rs.has_rows);
    EXPECT_EQ(rs.records_affected, -1);
    ASSERT_EQ(rs.rows.size(), 2u);

    struct Expected {
        const char* name;
        int type;
        long defined_size;
        Variant value;
    };
    const double stamp = 45296.0 + (13 * 3600 + 4 * 60 + 5.25) / 86400.0;
    const Expected expected[] = {
        {"id", ado::adInteger, 4, Variant(std::int32_t{1})},
        {"name", ado::adVarChar, 20, Variant("abc")},
        {"qty", ado::adInteger, 4, Variant(std::int32_t{5})},
        {"small", ado::adSmallInt, 2, Variant(std::int16_t{-2})},
        {"tiny", ado::adUnsignedTinyInt, 1, Variant(std::int16_t{255})},
        {"big", ado::adBigInt, 8, Variant(vb::Decimal{5000000000, 0})},
        {"price", ado::adCurrency, 8, Variant(vb::Currency{123456})},
        {"amount", ado::adDouble, 8, Variant(2.25)},
        {"flag", ado::adBoolean, 2, Variant(true)},
        {"stamp", ado::adDBTimeStamp, 16, Variant::Date(stamp)},
        {"day", ado::adDBTimeStamp, 16, Variant::Date(45296.0)},
        {"blob", ado::adVarBinary, 10,
         Variant(std::string("\0\xff"
                             "A",
                             3))},
    };
    ASSERT_EQ(rs.columns.size(), std::size(expected));
    for (std::size_t c = 0; c < rs.columns.size(); ++c) {
        const auto& column = rs.columns[c];
        EXPECT_EQ(column.name, expected[c].name);
        EXPECT_EQ(column.type, expected[c].type) << column.name;
        EXPECT_EQ(column.defined_size, expected[c].defined_size) << column.name;
        EXPECT_EQ(column.base_table, "t") << column.name;
        EXPECT_EQ(column.base_column, expected[c].name);
        if (column.type == ado::adDBTimeStamp) {
            ASSERT_EQ(rs.rows[0][c].Type(), vb::VarType::Date) << column.name;
            EXPECT_NEAR(rs.rows[0][c].Double(), expected[c].value.Double(), 1e-8) << column.name;
        } else {
            EXPECT_EQ(rs.rows[0][c], expected[c].value) << column.name;
        }
        // Every column of the second row but its key and the small bigint is NULL.
        if (c == 0)
            EXPECT_EQ(rs.rows[1][c], Variant(std::int32_t{2}));
        else if (c == 5)
            EXPECT_EQ(rs.rows[1][c], Variant(std::int32_t{-7}));
        else
            EXPECT_TRUE(rs.rows[1][c].IsNull()) << column.name;
    }
    EXPECT_TRUE(rs.columns[0].identity);
    EXPECT_FALSE(rs.columns[1].identity);
    EXPECT_TRUE(rs.columns[0].key);
    EXPECT_FALSE(rs.columns[1].key);
}

TEST_F(SqliteDriver, KeepsChineseTextAndNamesAsUtf8) {
    Run("CREATE TABLE 股票 (代號 nvarchar(10), 名稱 nvarchar(20))");
    Run("INSERT INTO 股票 VALUES ('2330', '台積電')");
    const auto results = Run("SELECT 名稱 AS 公司名稱, 代號 FROM 股票 WHERE 名稱 = '台積電'");
    ASSERT_EQ(results.at(0).rows.size(), 1u);
    EXPECT_EQ(results[0].columns[0].name, "公司名稱");
    EXPECT_EQ(results[0].rows[0][0], Variant("台積電"));
    EXPECT_EQ(results[0].rows[0][1], Variant("2330"));
}

TEST_F(SqliteDriver, ReadsLongValuesWhole) {
    // 20,000 three-byte characters and 20,000 bytes: several reads each, the text cut inside characters.
    const Variant text = Value("SELECT replace(hex(zeroblob(10000)), '0', '台')");
    ASSERT_TRUE(text.IsString());
    EXPECT_EQ(text.Str().size(), 60000u);
    EXPECT_EQ(text.Str().substr(59997), "台");
    EXPECT_EQ(text.Str().find_first_not_of("\xe5\x8f\xb0"), std::string::npos);
    const Variant bytes = Value("SELECT CAST(zeroblob(20000) AS blob) AS b");
    EXPECT_EQ(bytes.Str(), std::string(20000, '\0'));
}

TEST_F(SqliteDriver, CountsTheRowsEachChangeTouched) {
    Run("CREATE TABLE t (k int, v int)");
    const std::pair<const char*, long> cases[] = {
        {"INSERT INTO t VALUES (1, 10)", 1},
        {"INSERT INTO t SELECT k + 1, v FROM t UNION ALL SELECT k + 2, v FROM t", 2},
        {"UPDATE t SET v = 20 WHERE k >= 2", 2},
        {"UPDATE t SET v = 30 WHERE k = 99", 0},
        {"DELETE FROM t", 3},
    };
    for (const auto& [sql, count] : cases) {
        const auto results = Run(sql);
        ASSERT_EQ(results.size(), 1u) << sql;
        EXPECT_FALSE(results[0].has_rows) << sql;
        EXPECT_EQ(results[0].records_affected, count) << sql;
    }
}

TEST_F(SqliteDriver, ReportsTheDriversMessageWithoutItsComponentNames) {
    Run("CREATE TABLE t (k int PRIMARY KEY)");
    Run("INSERT INTO t VALUES (1)");
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM nosuch", "no such table: nosuch"},
        {"SELECT nosuch FROM t", "no such column: nosuch"},
        {"INSERT INTO t VALUES (1)", "UNIQUE constraint failed: t.k"},
        {"SELECT 1; SELECT 2", "only one SQL statement allowed"},
    };
    for (const auto& [sql, message] : cases) {
        const std::string error = ErrorOf(sql);
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_NE(error.front(), '[') << error;
    }
    // The connection goes on working after a failure.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), Variant(std::int32_t{1}));
}

TEST_F(SqliteDriver, CommitsAndRollsBackTransactions) {
    Run("CREATE TABLE t (k int)");
    auto count = [&] { return Value("SELECT COUNT(*) AS n FROM t").Long(); };

    provider->BeginTrans();
    Run("INSERT INTO t VALUES (1)");
    EXPECT_EQ(count(), 1);
    provider->RollbackTrans();
    EXPECT_EQ(count(), 0);

    // Nested calls: only the outermost commit ends the transaction.
    provider->BeginTrans();
    provider->BeginTrans();
    Run("INSERT INTO t VALUES (2)");
    provider->CommitTrans();
    auto other = OpenFile(file);
    EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM t").at(0).rows.at(0).at(0), Variant(std::int32_t{0}));
    provider->CommitTrans();
    EXPECT_EQ(other->Execute("SELECT COUNT(*) FROM t").at(0).rows.at(0).at(0), Variant(std::int32_t{1}));

    // A rollback ends every nested level at once.
    provider->BeginTrans();
    provider->BeginTrans();
    Run("INSERT INTO t VALUES (3)");
    provider->RollbackTrans();
    EXPECT_EQ(count(), 1);

    const std::pair<std::function<void()>, const char*> unmatched[] = {
        {[&] { provider->CommitTrans(); }, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
        {[&] { provider->RollbackTrans(); },
         "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
    };
    for (const auto& [call, message] : unmatched) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message;
        } catch (const ado::ProviderError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST_F(SqliteDriver, ClosingRollsBackAnOpenTransactionAndEndsTheConnection) {
    Run("CREATE TABLE t (k int)");
    provider->BeginTrans();
    Run("INSERT INTO t VALUES (1)");
    provider->Close();
    provider->Close();
    EXPECT_EQ(ErrorOf("SELECT 1"), "The connection is closed.");
    provider->Cancel();
    EXPECT_EQ(OpenFile(file)->Execute("SELECT COUNT(*) FROM t").at(0).rows.at(0).at(0), Variant(std::int32_t{0}));
}

TEST_F(SqliteDriver, CancelStopsARunningStatementFromAnotherThread) {
    provider->Cancel();  // nothing runs: no effect
    std::atomic<bool> done = false;
    std::thread canceller([&] {
        // Asked again until it stops: a cancel before the statement starts has nothing to stop.
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            provider->Cancel();
        }
    });
    const std::string error = ErrorOf(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
        "SELECT COUNT(*) FROM c");
    done = true;
    canceller.join();
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
    EXPECT_EQ(Value("SELECT 7"), Variant(std::int32_t{7}));
}

TEST(OdbcProvider, NamesTheMissingDriverWhenItIsNotInstalled) {
    try {
        OpenOdbcProvider(ado::ConnectionString{{{"Data Source", "db.example"}}},
                         OdbcDriver{"No Such Driver", OdbcKeySet::FreeTds, "7.4"});
        FAIL() << "connected";
    } catch (const ado::ProviderError& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("[ODBC] ", 0), 0u) << text;
        EXPECT_NE(text.find("odbcinst.ini"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qv::odbc
