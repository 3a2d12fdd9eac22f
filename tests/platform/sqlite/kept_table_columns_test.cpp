// A connection reads a table's columns from the catalogue once and keeps them: a statement that names
// the table again reads nothing more while the file and the objects of that name are unchanged, and reads
// the table as it is now once this connection remade it, another connection or process wrote the file,
// or a transaction that changed it was rolled back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

class KeptTableColumnsTest : public ::testing::Test {
protected:
    KeptTableColumnsTest() : provider_(Open("QvLink")) {
        provider_->Execute("CREATE TABLE 價格(代號 nvarchar(10), 收盤 int)");
    }
    ~KeptTableColumnsTest() override { provider_->Close(); }

    std::unique_ptr<ado::Provider> Open(const std::string& program) {
        return OpenEmbeddedProvider(ProviderSettings(home_, program));
    }

    // The error `batch` fails with on `provider`, or "ran".
    static std::string ErrorOf(ado::Provider& provider, const std::string& batch) {
        try {
            provider.Execute(batch);
            return "ran";
        } catch (const ado::ProviderError& e) {
            return e.what();
        }
    }

    // The names `batch` looked up in a file's catalogue.
    std::uint64_t ObjectReadsOf(const std::string& batch) {
        const std::uint64_t before = Statements().object_reads;
        provider_->Execute(batch);
        return Statements().object_reads - before;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(KeptTableColumnsTest, AStatementNamingAKeptTableReadsNoColumns) {
    EXPECT_EQ(ObjectReadsOf("INSERT INTO 價格 VALUES ('2330', 600)"), 1U);
    EXPECT_EQ(ObjectReadsOf("INSERT INTO 價格 VALUES ('2317', 100)"), 0U);
    EXPECT_EQ(ObjectReadsOf("UPDATE 價格 SET 收盤 = 101 WHERE 代號 = '2317'"), 0U);
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM 價格"), "701");
}

TEST_F(KeptTableColumnsTest, ANameThatWasAViewIsKeptOnceItIsATable) {
    provider_->Execute("CREATE VIEW 收盤價 AS SELECT 代號 FROM 價格");
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM 收盤價"), "0");
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM 收盤價"), "0");
    provider_->Execute("DROP VIEW 收盤價");
    provider_->Execute("CREATE TABLE 收盤價(收盤 int, 代號 nvarchar(10))");
    provider_->Execute("INSERT INTO 收盤價 VALUES (600, '2330')");
    provider_->Execute("INSERT INTO 收盤價 VALUES (100, '2317')");
    EXPECT_EQ(ObjectReadsOf("INSERT INTO 收盤價 VALUES (40, '1101')"), 0U);
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM 收盤價"), "740");
}

TEST_F(KeptTableColumnsTest, ATableRemadeByThisOrAnotherConnectionIsReadAsItIsNow) {
    auto other = Open("Other");
    struct Case {
        ado::Provider* remaker;
        const char* columns;  // of the table made again
    };
    const Case cases[] = {{provider_.get(), "(收盤 int, 代號 nvarchar(10), 成交量 int)"},
                          {other.get(), "(成交量 int, 收盤 int, 代號 nvarchar(10))"}};
    for (const Case& c : cases) {
        provider_->Execute("INSERT INTO 價格(代號, 收盤) VALUES ('2330', 600)");
        provider_->Execute("INSERT INTO 價格(代號, 收盤) VALUES ('2330', 600)");
        c.remaker->Execute(std::string("DROP TABLE 價格 CREATE TABLE 價格") + c.columns);
        EXPECT_EQ(ErrorOf(*provider_, "INSERT INTO 價格 VALUES (5, 600, '2330')"), "ran") << c.columns;
        EXPECT_THAT(ErrorOf(*provider_, "INSERT INTO 價格 VALUES ('2330', 600)"),
                    ::testing::HasSubstr("Column name or number of supplied values does not match table definition."))
            << c.columns;
        c.remaker->Execute("DROP TABLE 價格 CREATE TABLE 價格(代號 nvarchar(10), 收盤 int)");
    }
    provider_->Execute("INSERT INTO 價格 VALUES ('2330', 600)");
    other->Execute("DROP TABLE 價格");
    EXPECT_EQ(ErrorOf(*provider_, "INSERT INTO 價格 VALUES ('2330', 600)"), "Invalid object name '價格'.");
    other->Close();
}

TEST_F(KeptTableColumnsTest, AfterAWriteOfAnotherProcessTheTableIsReadAgainOnlyWhenItsObjectsChanged) {
    provider_->Execute("INSERT INTO 價格 VALUES ('2330', 600)");
    EXPECT_EQ(ObjectReadsOf("INSERT INTO 價格 VALUES ('2317', 100)"), 0U);
    const auto file = home_.path() / "database" / "northwind.db";
    // Rows written elsewhere leave the file's objects as they were.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(file, "UPDATE 價格 SET 收盤 = 90 WHERE 代號 = '2317'"));
    EXPECT_EQ(ObjectReadsOf("INSERT INTO 價格 VALUES ('1101', 40)"), 0U);
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM 價格"), "730");
    // A column declared shorter elsewhere: the next statement reads it, and a longer text no longer fits.
    ASSERT_TRUE(
        qv::testing::RunSqlInOtherProcess(file, "UPDATE tsql_columns SET type = 'nvarchar(3)' WHERE name = '代號'"));
    EXPECT_EQ(ErrorOf(*provider_, "INSERT INTO 價格 VALUES ('2330', 600)"),
              "String or binary data would be truncated.");
    EXPECT_EQ(ObjectReadsOf("INSERT INTO 價格 VALUES ('123', 1)"), 0U);
}

TEST_F(KeptTableColumnsTest, ATableOfAnotherFileChangedByAnotherProcessIsReadAsItIsNowByEveryConnection) {
    // Each connection reads the table of D06 and keeps it while the main file stays as it was.
    auto other = Open("Other");
    provider_->Execute("CREATE TABLE D06.dbo.行情(代號 nvarchar(10), 收盤 int)");
    for (ado::Provider* reader : {provider_.get(), other.get()})
        EXPECT_EQ(ErrorOf(*reader, "INSERT INTO D06.dbo.行情 VALUES ('2330', 600)"), "ran");
    // Another process declares a column shorter in D06 alone: both connections read the table as it is now.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "d06.db",
                                                  "UPDATE tsql_columns SET type = 'nvarchar(3)' WHERE name = '代號'"));
    for (ado::Provider* reader : {provider_.get(), other.get()}) {
        EXPECT_EQ(ErrorOf(*reader, "INSERT INTO D06.dbo.行情 VALUES ('2330', 600)"),
                  "String or binary data would be truncated.");
        EXPECT_EQ(ErrorOf(*reader, "INSERT INTO D06.dbo.行情 VALUES ('123', 1)"), "ran");
    }
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM D06.dbo.行情"), "1202");
    other->Close();
}

TEST_F(KeptTableColumnsTest, WhatARolledBackTransactionChangedIsReadAsItIsAfterwards) {
    provider_->Execute("BEGIN TRANSACTION");
    provider_->Execute("CREATE TABLE 暫存(甲 int)");
    provider_->Execute("INSERT INTO 暫存 VALUES (1)");
    provider_->Execute("INSERT INTO 暫存 VALUES (2)");
    provider_->Execute("ROLLBACK TRANSACTION");
    EXPECT_EQ(ErrorOf(*provider_, "INSERT INTO 暫存 VALUES (3)"), "Invalid object name '暫存'.");

    provider_->Execute("INSERT INTO 價格 VALUES ('2330', 600)");
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    provider_->Execute("BEGIN TRANSACTION");
    provider_->Execute("DROP TABLE 價格 CREATE TABLE 價格(成交量 int)");
    provider_->Execute("INSERT INTO 價格 VALUES (7)");
    provider_->Execute("ROLLBACK TRANSACTION");
    EXPECT_EQ(ErrorOf(*provider_, "INSERT INTO 價格 VALUES ('1101', 40)"), "ran");
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM 價格"), "740");
}

}  // namespace
}  // namespace qv::sqlite
