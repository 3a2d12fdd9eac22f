// A connection's readings of a file's data version outside a transaction, within one batch's run
// (SharedVersionReadings): a reading answers the next ones while no statement has begun on the connection
// and it is younger than a millisecond; a statement begun, a millisecond gone by or a new batch has the file
// read again, so another connection's commit is seen by then. Outside a batch every reading reads the file.
// The versions a transaction held answer as readings made at its end: a read transaction's as made when it
// began, a write transaction's of the files it wrote as made at its commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"

namespace qv::sqlite {
namespace {

using testing::OptionsIn;
using testing::ProviderSettings;
using testing::Scalar;

class SharedVersionReadingsTest : public ::testing::Test {
protected:
    SharedVersionReadingsTest() : reader_(OptionsIn(home_)), writer_(OptionsIn(home_)) {
        writer_.Exec("CREATE TABLE northwind.quotes(close REAL)");
        database_ = *reader_.KnownDatabase("Northwind");
    }

    void CommitElsewhere() { writer_.Exec("INSERT INTO northwind.quotes VALUES (1.5)"); }
    std::int64_t Reading() { return reader_.FileDataVersion(database_); }

    // How many times two readings in a row ran the pragma (1 when the second answered from the first).
    int PragmasOfTwoReadings() {
        const std::uint64_t before = Statements().executions;
        Reading();
        Reading();
        return static_cast<int>(Statements().executions - before);
    }

    // Whether, in one of 50 batches that each run `transaction` on the reader, the reading of `database`
    // right after it ran no pragma (a batch where the thread lost the processor for a millisecond reads it).
    template <class Transaction>
    bool AnsweredRightAfter(const Transaction& transaction, const std::string& database) {
        for (int i = 0; i < 50; ++i) {
            const SharedVersionReadings batch(reader_);
            transaction();
            const std::uint64_t before = Statements().executions;
            reader_.FileDataVersion(database);
            if (Statements().executions == before) return true;
        }
        return false;
    }

    qv::testing::TempHome home_;
    SqliteConnection reader_;
    SqliteConnection writer_;  // another connection of this process and thread
    std::string database_;
};

TEST_F(SharedVersionReadingsTest, TwoReadingsInARowOfABatchReadTheFileOnceAndOutsideOneTwice) {
    EXPECT_EQ(PragmasOfTwoReadings(), 2);
    // The second shares the first unless the thread lost the processor for a millisecond between them.
    int shared = 0;
    for (int i = 0; i < 50 && shared == 0; ++i) {
        const SharedVersionReadings batch(reader_);
        if (PragmasOfTwoReadings() == 1) ++shared;
    }
    EXPECT_EQ(shared, 1);
}

TEST_F(SharedVersionReadingsTest, AStatementBegunWithinTheBatchHasTheFileReadAgain) {
    const SharedVersionReadings batch(reader_);
    const std::int64_t before = Reading();
    CommitElsewhere();
    reader_.Exec("SELECT 1");
    EXPECT_NE(Reading(), before);
}

TEST_F(SharedVersionReadingsTest, AReadingOlderThanAMillisecondIsReadAgain) {
    const SharedVersionReadings batch(reader_);
    const std::int64_t before = Reading();
    CommitElsewhere();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(Reading(), before);
}

// An INSERT run again into a table with an IDENTITY column looks the column up under the reading its
// batch's translation check made, before the statement begins: its file is read once for both.
TEST(SharedVersionReadings, AnInsertRunAgainLooksItsIdentityUpUnderTheBatchsReading) {
    qv::testing::TempHome home;
    auto provider = OpenEmbeddedProvider(ProviderSettings(home, "Tester"));
    provider->Execute("CREATE TABLE 使用 (編號 int IDENTITY(1,1) NOT NULL, 名稱 nvarchar(20) NULL)");
    const std::string insert = "INSERT INTO 使用 (名稱) VALUES (N'一')";
    provider->Execute(insert);
    StatementTally& tally = Statements();
    const auto readings = [&] {
        tally = {};
        tally.keep_texts = true;
        provider->Execute(insert);
        return std::count(tally.executed_texts.begin(), tally.executed_texts.end(),
                          std::string("PRAGMA \"northwind\".data_version"));
    };
    // Once in a run unless the thread lost the processor for a millisecond between the two.
    std::ptrdiff_t fewest = readings();
    for (int i = 0; i < 50 && fewest > 1; ++i) fewest = std::min(fewest, readings());
    tally = {};
    EXPECT_EQ(fewest, 1);
    // Every row took the next value.
    EXPECT_EQ(Scalar(*provider, "SELECT CASE WHEN MAX(編號) = COUNT(*) THEN 'rising' ELSE 'gaps' END FROM 使用"),
              "rising");
}

TEST_F(SharedVersionReadingsTest, ACommitBetweenTwoBatchesIsSeenByTheSecond) {
    std::int64_t before = 0;
    {
        const SharedVersionReadings batch(reader_);
        before = Reading();
    }
    CommitElsewhere();
    const SharedVersionReadings batch(reader_);
    EXPECT_NE(Reading(), before);
}

TEST_F(SharedVersionReadingsTest, AReadingMadeBeforeTheBatchIsNotShared) {
    const std::int64_t before = Reading();
    CommitElsewhere();
    const SharedVersionReadings batch(reader_);
    EXPECT_NE(Reading(), before);
}

TEST_F(SharedVersionReadingsTest, TheVersionAReadTransactionHeldAnswersTheReadingRightAfterItsEnd) {
    EXPECT_TRUE(AnsweredRightAfter(
        [this] {
            reader_.BeginRead();
            Reading();
            reader_.EndRead();
        },
        database_));
}

TEST_F(SharedVersionReadingsTest, ACommitMadeWhileAReadTransactionHeldTheVersionIsSeenOnceAStatementBegins) {
    const SharedVersionReadings batch(reader_);
    reader_.BeginRead();
    const std::int64_t before = Reading();
    CommitElsewhere();
    reader_.EndRead();
    reader_.Exec("SELECT 1");
    EXPECT_NE(Reading(), before);
}

TEST_F(SharedVersionReadingsTest, AWriteTransactionsVersionOfTheFileItWroteAnswersTheReadingRightAfterItsCommit) {
    std::int64_t held = 0;
    EXPECT_TRUE(AnsweredRightAfter(
        [&] {
            reader_.Exec("BEGIN");
            reader_.LockForWriting(database_);
            held = Reading();
            reader_.Exec("INSERT INTO northwind.quotes VALUES (2.5)");
            reader_.Exec("COMMIT");
        },
        database_));
    // The connection's own commit left the version where the transaction held it.
    EXPECT_EQ(Reading(), held);
}

TEST_F(SharedVersionReadingsTest, AFileAWriteTransactionOnlyReadIsReadAgainAfterItsCommit) {
    const std::string master = *reader_.KnownDatabase("master");
    const SharedVersionReadings batch(reader_);
    reader_.Exec("BEGIN");
    reader_.LockForWriting(database_);
    reader_.FileDataVersion(master);
    reader_.Exec("INSERT INTO northwind.quotes VALUES (2.5)");
    reader_.Exec("COMMIT");
    const std::uint64_t before = Statements().executions;
    reader_.FileDataVersion(master);
    EXPECT_EQ(Statements().executions, before + 1);
}

// What a transaction only read is not shared at its commit: a table another connection made in such a file
// while the transaction ran moves the stamp of that name right after the commit, every time, so nothing kept
// under the old stamp answers for the new table.
TEST_F(SharedVersionReadingsTest, ATableMadeElsewhereInAFileAWriteTransactionOnlyReadMovesItsStampRightAfterTheCommit) {
    const std::string master = *reader_.KnownDatabase("master");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "made" + std::to_string(i);
        const SharedVersionReadings batch(reader_);
        reader_.Exec("BEGIN");
        reader_.LockForWriting(database_);
        const std::string before = reader_.ObjectsStamp(master, name);
        writer_.Exec("CREATE TABLE master." + name + "(n INTEGER)");
        reader_.Exec("INSERT INTO northwind.quotes VALUES (2.5)");
        reader_.Exec("COMMIT");
        EXPECT_NE(reader_.ObjectsStamp(master, name), before);
    }
}

}  // namespace
}  // namespace qv::sqlite
