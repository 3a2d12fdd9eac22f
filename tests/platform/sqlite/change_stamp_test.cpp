// The change stamp of an engine connection: it stays while nothing a fresh reading of the watched tables
// could see has changed, and moves with another connection's or another process's commit, a schema change,
// or a statement of its own connection that writes a watched table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/sqlite/embedded_provider.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;

class ChangeStampTest : public ::testing::Test {
protected:
    ChangeStampTest() : provider_(OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))) {
        provider_->Execute("CREATE TABLE 目錄(編號 int) CREATE TABLE 使用紀錄(編號 int)");
    }
    ~ChangeStampTest() override { provider_->Close(); }

    std::string Stamp() { return provider_->ChangeStamp({"目錄"}).value_or("(none)"); }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(ChangeStampTest, StaysThroughReadsAndOwnWritesToOtherTables) {
    const std::string before = Stamp();
    provider_->Execute("SELECT * FROM 目錄");
    provider_->Execute("INSERT INTO 使用紀錄 VALUES (1)");
    provider_->Execute("INSERT INTO 使用紀錄 VALUES (1)");
    EXPECT_EQ(Stamp(), before);
}

TEST_F(ChangeStampTest, MovesWithEveryOwnStatementThatWritesAWatchedTable) {
    for (const char* write : {"INSERT INTO 目錄 VALUES (1)", "INSERT INTO 目錄 VALUES (1)", "UPDATE 目錄 SET 編號 = 2",
                              "DELETE FROM 目錄", "DELETE FROM 目錄 WHERE 編號 = 5"}) {
        const std::string before = Stamp();
        provider_->Execute(write);
        EXPECT_NE(Stamp(), before) << write;
    }
    // A write the statement rolls back away still counts: the stamp only ever errs towards a fresh read.
    const std::string before = Stamp();
    provider_->BeginTrans();
    provider_->Execute("INSERT INTO 目錄 VALUES (3)");
    provider_->RollbackTrans();
    EXPECT_NE(Stamp(), before);
}

TEST_F(ChangeStampTest, MovesWithASchemaChangeAndWithAnotherConnectionsCommit) {
    std::string before = Stamp();
    provider_->Execute("CREATE TABLE 新表(編號 int)");
    EXPECT_NE(Stamp(), before);

    before = Stamp();
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    other->Execute("INSERT INTO 使用紀錄 VALUES (7)");
    EXPECT_NE(Stamp(), before);
    EXPECT_NE(other->ChangeStamp({"目錄"}), provider_->ChangeStamp({"目錄"}));
    other->Close();
}

TEST_F(ChangeStampTest, MovesWithACommitOfAnotherDatabaseHandleOnTheFile) {
    const std::string before = Stamp();
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open((home_.path() / "database" / "northwind.db").c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, "INSERT INTO 目錄 VALUES (9)", nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(handle);
    EXPECT_NE(Stamp(), before);
}

}  // namespace
}  // namespace qv::sqlite
