// The tables one engine connection read from a file's catalogue serve the connections opened after it in the
// same process while the file's objects are unchanged: a second fresh connection reads no table anew. Every
// change of an object reaches them: made, dropped or altered by another connection or another process (its
// catalogue rows or a plain table of its own), and nothing a transaction wrote before it commits, nor what a
// rolled-back one wrote. #tables and views are each connection's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

// What a batch answered on a connection of its own (its first value, or its error) and the names it read
// from a file's catalogue.
struct Answer {
    std::string value;
    std::uint64_t object_reads = 0;
    std::vector<std::string> prepared;  // the statements compiled for it
    std::vector<std::string> executed;  // the statements run for it, in order
};

class SharedObjectsTest : public ::testing::Test {
protected:
    SharedObjectsTest() : provider_(Open("QvLink")) {
        provider_->Execute("CREATE TABLE 價格(代號 nvarchar(10), 收盤 int)");
        provider_->Execute("INSERT INTO 價格 VALUES ('2330', 600)");
    }
    ~SharedObjectsTest() override {
        provider_->Close();
        CloseKeptConnections();
    }

    std::unique_ptr<ado::Provider> Open(const std::string& program) {
        return OpenEmbeddedProvider(ProviderSettings(home_, program));
    }

    static std::string ValueOrError(ado::Provider& provider, const std::string& batch) {
        try {
            return Scalar(provider, batch);
        } catch (const ado::ProviderError& e) {
            return e.what();
        }
    }

    // `batch` on an engine connection opened for it (no kept one).
    Answer OnFreshConnection(const std::string& batch) {
        CloseKeptConnections();
        auto provider = Open("Fresh");
        Answer answer;
        const std::uint64_t before = Statements().object_reads;
        Statements().keep_texts = true;
        Statements().prepared_texts.clear();
        Statements().executed_texts.clear();
        answer.value = ValueOrError(*provider, batch);
        answer.object_reads = Statements().object_reads - before;
        answer.prepared = std::exchange(Statements().prepared_texts, {});
        answer.executed = std::exchange(Statements().executed_texts, {});
        Statements().keep_texts = false;
        provider->Close();
        return answer;
    }

    std::filesystem::path File() const { return home_.path() / "database" / "northwind.db"; }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(SharedObjectsTest, ASecondFreshConnectionReadsNoTableTheFirstRead) {
    EXPECT_EQ(OnFreshConnection("SELECT 收盤 FROM 價格").value, "600");
    const Answer second = OnFreshConnection("SELECT 收盤 FROM 價格 WHERE 代號 = '2330'");
    EXPECT_EQ(second.value, "600");
    EXPECT_EQ(second.object_reads, 0U);
    // Rows written meanwhile, here or by another process, leave the objects as they were.
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(File(), "UPDATE 價格 SET 收盤 = 90 WHERE 代號 = '2317'"));
    const Answer after_writes = OnFreshConnection("SELECT SUM(收盤) FROM 價格");
    EXPECT_EQ(after_writes.value, "690");
    EXPECT_EQ(after_writes.object_reads, 0U);
}

TEST_F(SharedObjectsTest, ANameMissingFromTheCatalogueIsReadOnceUntilTheCatalogueChanges) {
    // sysobjects is no object of the catalogue: a second fresh connection reads nothing to learn that.
    const std::string listed = "SELECT COUNT(*) FROM sysobjects WHERE name = '價格'";
    EXPECT_EQ(OnFreshConnection(listed).value, "1");
    const Answer listed_again = OnFreshConnection(listed);
    EXPECT_EQ(listed_again.value, "1");
    EXPECT_EQ(listed_again.object_reads, 0U);
    // A missing name that another connection or another process gives an object meanwhile is found.
    auto other = Open("Other");
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string batch;
        std::string value;
    };
    const Case cases[] = {
        {"新表", [&] { other->Execute("CREATE TABLE 新表(甲 int) INSERT INTO 新表 VALUES (4)"); },
         "SELECT SUM(甲) FROM 新表", "4"},
        {"股價",
         [&] {
             ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
                 File(), "UPDATE tsql_objects SET name = '股價', emitted = '價格' WHERE name = '價格'"));
         },
         "SELECT SUM(收盤) FROM 股價", "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string missing = std::string("Invalid object name '") + c.name + "'.";
        EXPECT_EQ(OnFreshConnection(c.batch).value, missing);
        const Answer again = OnFreshConnection(c.batch);
        EXPECT_EQ(again.value, missing);
        EXPECT_EQ(again.object_reads, 0U);
        c.make();
        EXPECT_EQ(OnFreshConnection(c.batch).value, c.value);
    }
    other->Close();
}

TEST_F(SharedObjectsTest, AnInsertReadsTheIdentityColumnOnceUntilAnotherConnectionOrProcessChangesIt) {
    provider_->Execute("CREATE TABLE 流水(編號 int IDENTITY(1,1), 名稱 nvarchar(10))");
    const std::string insert = "INSERT INTO 流水(名稱) VALUES ('甲') SELECT @@IDENTITY";
    const auto reads_identity = [](const Answer& answer) {
        return std::any_of(answer.prepared.begin(), answer.prepared.end(),
                           [](const std::string& sql) { return sql.find("identity <> 0") != std::string::npos; });
    };
    EXPECT_EQ(OnFreshConnection(insert).value, "1");
    const Answer second = OnFreshConnection(insert);
    EXPECT_EQ(second.value, "2");
    EXPECT_FALSE(reads_identity(second));
    // Made again by another connection with another seed and a column more: read anew.
    auto other = Open("Other");
    other->Execute("DROP TABLE 流水 CREATE TABLE 流水(編號 int IDENTITY(100,1), 名稱 nvarchar(10), 備註 int)");
    other->Close();
    const Answer remade = OnFreshConnection(insert);
    EXPECT_EQ(remade.value, "100");
    EXPECT_TRUE(reads_identity(remade));
    EXPECT_EQ(OnFreshConnection(insert).value, "101");
    // Another process takes the IDENTITY off the column in the catalogue: an insert then gives none.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(File(), "UPDATE tsql_columns SET identity = 0 WHERE name = '編號'"));
    EXPECT_EQ(OnFreshConnection(insert).value, "NULL");
}

TEST_F(SharedObjectsTest, AnInsertReadsItsIdentityColumnInOneReadTransactionWithTheFilesState) {
    provider_->Execute("CREATE TABLE 流水(編號 int IDENTITY(1,1), 名稱 nvarchar(10))");
    const Answer first = OnFreshConnection("INSERT INTO 流水(名稱) VALUES ('甲') SELECT @@IDENTITY");
    EXPECT_EQ(first.value, "1");
    const auto& texts = first.executed;
    const auto has = [](const char* part) {
        return [part](const std::string& sql) { return sql.find(part) != std::string::npos; };
    };
    const auto read = std::find_if(texts.begin(), texts.end(), has("identity <> 0"));
    ASSERT_NE(read, texts.end());
    const auto begun = std::find_if(std::make_reverse_iterator(read), texts.rend(), has("BEGIN"));
    const auto ended = std::find_if(read, texts.end(), has("COMMIT"));
    ASSERT_NE(begun, texts.rend());
    ASSERT_NE(ended, texts.end());
    // The file's state was read once, in the transaction, and holds for the reading: its data version is not
    // read again before the transaction ends.
    EXPECT_EQ(std::count_if(begun.base(), ended, has("data_version")), 1);
    EXPECT_EQ(std::count_if(read, ended, has("data_version")), 0);
    EXPECT_EQ(std::count_if(begun.base(), ended, has("INSERT INTO")), 0) << "the INSERT writes outside it";
}

TEST_F(SharedObjectsTest, TablesAnotherConnectionMadeDroppedOrMadeAgainAreReadAsTheyAreNow) {
    EXPECT_EQ(OnFreshConnection("SELECT 收盤 FROM 價格").value, "600");
    auto other = Open("Other");
    other->Execute("DROP TABLE 價格 CREATE TABLE 價格(代號 nvarchar(10), 成交量 int)");
    other->Execute("INSERT INTO 價格 VALUES ('2330', 7)");
    EXPECT_EQ(OnFreshConnection("SELECT 收盤 FROM 價格").value, "Invalid column name '收盤'.");
    EXPECT_EQ(OnFreshConnection("SELECT 成交量 FROM 價格").value, "7");
    other->Execute("DROP TABLE 價格");
    EXPECT_EQ(OnFreshConnection("SELECT 成交量 FROM 價格").value, "Invalid object name '價格'.");
    other->Close();
}

TEST_F(SharedObjectsTest, ObjectsAnotherProcessMadeAlteredOrDroppedAreReadAsTheyAreNow) {
    // A table of its own, unknown to the catalogue, made, given a column and dropped.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(File(), "CREATE TABLE 外表(甲 int); INSERT INTO 外表 VALUES (1)"));
    EXPECT_EQ(OnFreshConnection("SELECT SUM(甲) FROM 外表").value, "1");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(甲) FROM 外表").object_reads, 0U);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(File(), "ALTER TABLE 外表 ADD COLUMN 乙 int"));
    EXPECT_EQ(OnFreshConnection("INSERT INTO 外表 VALUES (2, 3) SELECT SUM(乙) FROM 外表").value, "3");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(File(), "DROP TABLE 外表"));
    EXPECT_EQ(OnFreshConnection("SELECT COUNT(*) FROM 外表").value, "Invalid object name '外表'.");
    // A catalogue row changed in place: the column is declared shorter, and a longer text no longer fits.
    EXPECT_EQ(OnFreshConnection("INSERT INTO 價格 VALUES ('1101', 40) SELECT COUNT(*) FROM 價格").value, "2");
    ASSERT_TRUE(
        qv::testing::RunSqlInOtherProcess(File(), "UPDATE tsql_columns SET type = 'nvarchar(3)' WHERE name = '代號'"));
    EXPECT_EQ(OnFreshConnection("INSERT INTO 價格 VALUES ('1102', 40)").value,
              "String or binary data would be truncated.");
    // A catalogue row renamed in place, its rows left in their table: the table answers to its new name, and
    // its old name finds that table as one made outside the catalogue, whose text column has no length.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        File(), "UPDATE tsql_objects SET name = '股價', emitted = '價格' WHERE name = '價格'"));
    EXPECT_EQ(OnFreshConnection("SELECT COUNT(*) FROM 股價").value, "2");
    EXPECT_EQ(OnFreshConnection("INSERT INTO 價格 VALUES ('1102', 40) SELECT COUNT(*) FROM 價格").value, "3");
}

TEST_F(SharedObjectsTest, NothingARolledBackTransactionChangedServesAnyConnection) {
    EXPECT_EQ(OnFreshConnection("SELECT 收盤 FROM 價格").value, "600");
    provider_->BeginTrans();
    provider_->Execute("DROP TABLE 價格 CREATE TABLE 價格(成交量 int)");
    provider_->Execute("INSERT INTO 價格 VALUES (7)");
    EXPECT_EQ(ValueOrError(*provider_, "SELECT 成交量 FROM 價格"), "7");
    provider_->RollbackTrans();
    EXPECT_EQ(ValueOrError(*provider_, "SELECT 收盤 FROM 價格"), "600");
    EXPECT_EQ(OnFreshConnection("SELECT 成交量 FROM 價格").value, "Invalid column name '成交量'.");
    EXPECT_EQ(OnFreshConnection("SELECT 收盤 FROM 價格").object_reads, 0U);

    // A table made in a transaction that rolls back was never there.
    provider_->BeginTrans();
    provider_->Execute("CREATE TABLE 暫存(甲 int)");
    EXPECT_EQ(ValueOrError(*provider_, "SELECT COUNT(*) FROM 暫存"), "0");
    provider_->RollbackTrans();
    EXPECT_EQ(OnFreshConnection("SELECT COUNT(*) FROM 暫存").value, "Invalid object name '暫存'.");
    EXPECT_EQ(ValueOrError(*provider_, "SELECT COUNT(*) FROM 暫存"), "Invalid object name '暫存'.");
}

TEST_F(SharedObjectsTest, TemporaryTablesAndViewsAreEachConnectionsOwn) {
    EXPECT_EQ(
        OnFreshConnection("CREATE TABLE #暫存(甲 int) INSERT INTO #暫存 VALUES (1) SELECT SUM(甲) FROM #暫存").value,
        "1");
    EXPECT_EQ(OnFreshConnection("SELECT COUNT(*) FROM #暫存").value, "Invalid object name '#暫存'.");
    EXPECT_EQ(OnFreshConnection("CREATE TABLE #暫存(甲 int, 乙 int) INSERT INTO #暫存 VALUES (1, 2) "
                                "SELECT SUM(乙) FROM #暫存")
                  .value,
              "2");
    provider_->Execute("CREATE VIEW 收盤價 AS SELECT 收盤 FROM 價格");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(收盤) FROM 收盤價").value, "600");
    auto other = Open("Other");
    other->Execute("DROP VIEW 收盤價");
    other->Execute("CREATE VIEW 收盤價 AS SELECT 代號 FROM 價格");
    EXPECT_EQ(OnFreshConnection("SELECT 代號 FROM 收盤價").value, "2330");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(收盤) FROM 收盤價").value, "Invalid column name '收盤'.");
    other->Close();
}

TEST_F(SharedObjectsTest, ATableWhoseStorageAnotherTableTookOverIsGone) {
    provider_->Execute("CREATE TABLE 甲表(編號 int) INSERT INTO 甲表 VALUES (1)");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(編號) FROM 甲表").value, "1");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(編號) FROM 甲表").object_reads, 0U);
    // Dropped, its emptied storage is kept, and a table of the same columns takes it over.
    provider_->Execute("DROP TABLE 甲表");
    provider_->Execute("CREATE TABLE 乙表(編號 int) INSERT INTO 乙表 VALUES (5)");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(編號) FROM 甲表").value, "Invalid object name '甲表'.");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(編號) FROM 乙表").value, "5");
    provider_->Execute("DROP TABLE 乙表");
    provider_->Execute("CREATE TABLE 甲表(編號 int) INSERT INTO 甲表 VALUES (3)");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(編號) FROM 甲表").value, "3");
    EXPECT_EQ(OnFreshConnection("SELECT SUM(編號) FROM 乙表").value, "Invalid object name '乙表'.");
}

}  // namespace
}  // namespace qv::sqlite
