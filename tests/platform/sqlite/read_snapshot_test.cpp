// A snapshot of the embedded engine's databases across several queries: between BeginSnapshot and
// EndSnapshot every query reads the rows as they were at the first one, whatever another process commits
// meanwhile (it can commit: the snapshot holds no write lock); the calls nest, and the snapshot a query
// takes for itself inside one does not end it. A snapshot asks each file once whether another connection
// changed it, and the next snapshot asks again; so does a transaction, and the statement after its commit
// sees what another process committed since. A statement that writes inside a snapshot (a transaction
// begun there too) ends its read transaction first: it holds no lock beyond itself, and the queries after it
// read in a new snapshot that sees what it wrote.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

class ReadSnapshotTest : public ::testing::Test {
protected:
    ReadSnapshotTest() : provider_(OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))) {
        provider_->Execute("CREATE TABLE 行情(編號 int) INSERT INTO 行情 VALUES (1)");
    }
    ~ReadSnapshotTest() override { provider_->Close(); }

    // Another program adds a row with number `number`; false when it could not.
    bool AddedElsewhere(int number) {
        return qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "northwind.db",
                                                 "INSERT INTO 行情 VALUES (" + std::to_string(number) + ")");
    }

    // How often `run` read each file's data version, by the pragma that reads it.
    template <class Run>
    static std::map<std::string, int> DataVersionReadings(Run run) {
        StatementTally& tally = Statements();
        tally = {};
        tally.keep_texts = true;
        run();
        std::map<std::string, int> readings;
        for (const std::string& text : tally.executed_texts)
            if (text.find("data_version") != std::string::npos) ++readings[text];
        tally = {};
        return readings;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

// Counted by a text run often enough that its translation is kept (a kept translation reads in a
// snapshot of its own), and by texts run once.
constexpr const char* kCount = "SELECT COUNT(*) FROM 行情 WHERE 編號 > 0";

TEST_F(ReadSnapshotTest, QueriesInsideReadTheRowsOfTheFirstWhileAnotherProcessCommits) {
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->BeginSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    ASSERT_TRUE(AddedElsewhere(2));
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    EXPECT_EQ(Scalar(*provider_, "SELECT MAX(編號) FROM 行情"), "1");
    provider_->EndSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
    EXPECT_EQ(Scalar(*provider_, "SELECT MAX(編號) FROM 行情"), "2");
}

TEST_F(ReadSnapshotTest, NestedCallsEndWithTheOutermost) {
    provider_->BeginSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->BeginSnapshot();
    ASSERT_TRUE(AddedElsewhere(2));
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->EndSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->EndSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
    // An end without a beginning changes nothing; the next snapshot begins afresh.
    provider_->EndSnapshot();
    provider_->BeginSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
    ASSERT_TRUE(AddedElsewhere(3));
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
    provider_->EndSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "3");
}

TEST_F(ReadSnapshotTest, QueriesInsideAskEachFileOnceWhetherItChanged) {
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Scalar(*provider_, kCount), "1");
    const std::map<std::string, int> readings = DataVersionReadings([this] {
        provider_->BeginSnapshot();
        for (int run = 0; run < 4; ++run) EXPECT_EQ(Scalar(*provider_, kCount), "1");
        provider_->EndSnapshot();
    });
    EXPECT_FALSE(readings.empty());
    for (const auto& [pragma, times] : readings) EXPECT_EQ(times, 1) << pragma;
}

TEST_F(ReadSnapshotTest, ATransactionAsksEachFileOnceAndTheQueryAfterItsCommitSeesAnotherProcesssRow) {
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->BeginTrans();
    const std::map<std::string, int> readings = DataVersionReadings([this] {
        EXPECT_EQ(Scalar(*provider_, kCount), "1");
        provider_->Execute("INSERT INTO 行情 VALUES (2)");
        for (int run = 0; run < 3; ++run) EXPECT_EQ(Scalar(*provider_, kCount), "2");
        EXPECT_EQ(Scalar(*provider_, "SELECT MAX(編號) FROM 行情"), "2");
    });
    provider_->CommitTrans();
    EXPECT_FALSE(readings.empty());
    for (const auto& [pragma, times] : readings) EXPECT_EQ(times, 1) << pragma;
    ASSERT_TRUE(AddedElsewhere(3));
    EXPECT_EQ(Scalar(*provider_, kCount), "3");
    EXPECT_EQ(Scalar(*provider_, "SELECT MAX(編號) FROM 行情"), "3");
}

TEST_F(ReadSnapshotTest, ATableAnotherConnectionRemadeIsReadAsItIsNowInTheNextSnapshot) {
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    const auto columns = [this] { return provider_->Execute("SELECT * FROM 行情").at(0).columns.size(); };
    for (int run = 0; run < 3; ++run) EXPECT_EQ(columns(), 1U);
    for (int round = 2; round <= 3; ++round) {
        provider_->BeginSnapshot();
        EXPECT_EQ(columns(), static_cast<std::size_t>(round - 1));
        std::string made = "DROP TABLE 行情 CREATE TABLE 行情(編號 int";
        for (int column = 2; column <= round; ++column) made += ", 欄" + std::to_string(column) + " int";
        other->Execute(made + ")");
        EXPECT_EQ(columns(), static_cast<std::size_t>(round - 1));
        provider_->EndSnapshot();
        provider_->BeginSnapshot();
        EXPECT_EQ(columns(), static_cast<std::size_t>(round));
        EXPECT_EQ(columns(), static_cast<std::size_t>(round));
        provider_->EndSnapshot();
    }
    other->Close();
}

TEST_F(ReadSnapshotTest, AStatementThatWritesInsideHoldsNoLockAfterItAndTheQueriesAfterItSeeIt) {
    // Each write adds one row to 行情 or leaves its count as it is.
    const struct {
        const char* batch;
        int added;
    } writes[] = {
        {"INSERT INTO 行情 VALUES (5)", 1},         {"UPDATE 行情 SET 編號 = 編號 + 10 WHERE 編號 = 1", 0},
        {"SELECT 編號 INTO 行情副本 FROM 行情", 0}, {"DROP TABLE 行情副本", 0},
        {"CREATE TABLE 其他(欄 int)", 0},
    };
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Scalar(*provider_, kCount), "1");
    int rows = 1;
    int number = 100;
    for (const auto& write : writes) {
        SCOPED_TRACE(write.batch);
        provider_->BeginSnapshot();
        EXPECT_EQ(Scalar(*provider_, kCount), std::to_string(rows));
        provider_->Execute(write.batch);
        rows += write.added;
        ASSERT_TRUE(AddedElsewhere(++number));
        ++rows;
        EXPECT_EQ(Scalar(*provider_, kCount), std::to_string(rows));
        ASSERT_TRUE(AddedElsewhere(++number));
        EXPECT_EQ(Scalar(*provider_, kCount), std::to_string(rows));
        provider_->EndSnapshot();
        ++rows;
        EXPECT_EQ(Scalar(*provider_, kCount), std::to_string(rows));
    }
}

TEST_F(ReadSnapshotTest, ATransactionBegunInsideRunsAndHoldsNoLockAfterItsCommit) {
    provider_->BeginSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->BeginTrans();
    provider_->Execute("INSERT INTO 行情 VALUES (5)");
    provider_->CommitTrans();
    ASSERT_TRUE(AddedElsewhere(2));
    EXPECT_EQ(Scalar(*provider_, kCount), "3");
    provider_->EndSnapshot();
}

TEST_F(ReadSnapshotTest, APausedSnapshotReadsAnewAndStaysOpenUntilItsEnd) {
    provider_->BeginSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    ASSERT_TRUE(AddedElsewhere(2));
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->PauseSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
    ASSERT_TRUE(AddedElsewhere(3));
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
    provider_->EndSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "3");
}

TEST_F(ReadSnapshotTest, AConnectionKeptForTheNextClientLeavesAnOpenSnapshotBehind) {
    provider_->BeginSnapshot();
    EXPECT_EQ(Scalar(*provider_, kCount), "1");
    provider_->Close();
    ASSERT_TRUE(AddedElsewhere(2));
    provider_ = OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"));
    EXPECT_EQ(Scalar(*provider_, kCount), "2");
}

}  // namespace
}  // namespace qv::sqlite
