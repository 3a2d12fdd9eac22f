// The change stamp of the watched tables, kept in the database files: it stays while nothing a fresh
// reading of the watched tables could see has changed, is the same on every connection to the files, and
// moves with every write of a watched table by this connection, another one, another database handle or
// another process, and with the making or dropping of a watched table or of a named object.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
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

    std::string Stamp() { return StampOf(*provider_); }
    static std::string StampOf(ado::Provider& provider) {
        return provider.ChangeStamp({"目錄"}, {"群組"}).value_or("(none)");
    }

    std::filesystem::path Northwind() const { return home_.path() / "database" / "northwind.db"; }

    // Runs `sql` on the northwind file through a plain SQLite handle, as another program would.
    void RunOnRawHandle(const char* sql) {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(Northwind().c_str(), &handle), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
    }

    struct Change {
        const char* change;
        std::function<void()> make;
    };
    // Changes of what a stamp of 目錄 and 群組 reads, made in turn: each one moves it.
    std::vector<Change> ChangesOfWhatAStampReads() {
        return {
            {"a row this connection writes", [this] { provider_->Execute("INSERT INTO 目錄 VALUES (1)"); }},
            {"a row this connection updates in a transaction",
             [this] {
                 provider_->BeginTrans();
                 provider_->Execute("UPDATE 目錄 SET 編號 = 2");
                 provider_->CommitTrans();
             }},
            {"a row a forked process writes",
             [this] { ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(Northwind(), "INSERT INTO 目錄 VALUES (3)")); }},
            {"a named object this connection makes", [this] { provider_->Execute("CREATE TABLE 群組(編號 int)"); }},
            {"a named object this connection drops", [this] { provider_->Execute("DROP TABLE 群組"); }},
            {"a named object a forked process makes",
             [this] { ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(Northwind(), "CREATE TABLE 群組(編號 int)")); }},
            {"a row another connection deletes",
             [this] {
                 auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
                 other->Execute("DELETE FROM 目錄 WHERE 編號 = 3");
                 other->Close();
             }},
            {"the watched table this connection drops and makes again",
             [this] { provider_->Execute("DROP TABLE 目錄 CREATE TABLE 目錄(編號 int)"); }},
        };
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(ChangeStampTest, StaysThroughReadsAndOwnWritesToOtherTables) {
    const std::string before = Stamp();
    EXPECT_NE(before, "(none)");
    provider_->Execute("SELECT * FROM 目錄");
    provider_->Execute("INSERT INTO 使用紀錄 VALUES (1)");
    provider_->Execute("INSERT INTO 使用紀錄 VALUES (1)");
    EXPECT_EQ(Stamp(), before);
}

TEST_F(ChangeStampTest, EachSetOfNamesIsStampedByWhatItWatchesAndWhatItOnlyNames) {
    // Asked in turn on one thread: what one set of names is read with never serves another set.
    const auto watching = [&] { return provider_->ChangeStamp({"目錄", "使用紀錄"}, {}).value_or("(none)"); };
    const auto naming = [&] { return provider_->ChangeStamp({"目錄"}, {"使用紀錄"}).value_or("(none)"); };
    const std::string watched = watching();
    const std::string named = naming();
    provider_->Execute("INSERT INTO 使用紀錄 VALUES (1)");
    EXPECT_EQ(naming(), named);
    EXPECT_NE(watching(), watched);
    EXPECT_EQ(naming(), named);
}

TEST_F(ChangeStampTest, MovesWithEveryOwnStatementThatWritesAWatchedTable) {
    provider_->Execute("INSERT INTO 目錄 VALUES (4)");
    for (const char* write :
         {"INSERT INTO 目錄 VALUES (1)", "INSERT INTO 目錄 VALUES (1)", "UPDATE 目錄 SET 編號 = 2 WHERE 編號 = 1",
          "DELETE FROM 目錄 WHERE 編號 = 2", "DELETE FROM 目錄"}) {
        const std::string before = Stamp();
        provider_->Execute(write);
        EXPECT_NE(Stamp(), before) << write;
    }
    // A write rolled back leaves the rows, and so the stamp, as they were.
    const std::string before = Stamp();
    provider_->BeginTrans();
    provider_->Execute("INSERT INTO 目錄 VALUES (3)");
    provider_->RollbackTrans();
    EXPECT_EQ(Stamp(), before);
}

TEST_F(ChangeStampTest, IsTheSameOnEveryConnectionAndStaysThroughOtherObjectsAndOtherTablesCommits) {
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    const std::string before = Stamp();
    EXPECT_EQ(StampOf(*other), before);
    // Scratch tables made and dropped, and rows written elsewhere, by either connection.
    provider_->Execute("CREATE TABLE 暫存表(編號 int)");
    provider_->Execute("DROP TABLE 暫存表");
    other->Execute("CREATE TABLE 暫存表二(編號 int)");
    other->Execute("INSERT INTO 使用紀錄 VALUES (7)");
    EXPECT_EQ(Stamp(), before);
    EXPECT_EQ(StampOf(*other), before);
    other->Execute("INSERT INTO 目錄 VALUES (7)");
    EXPECT_NE(Stamp(), before);
    EXPECT_EQ(StampOf(*other), Stamp());
    other->Close();
}

TEST_F(ChangeStampTest, MovesWithACommitOfAnotherDatabaseHandleOnTheFile) {
    const std::string before = Stamp();
    RunOnRawHandle("INSERT INTO 目錄 VALUES (9)");
    EXPECT_NE(Stamp(), before);
}

TEST_F(ChangeStampTest, MovesWithACommitOfAnotherProcess) {
    const std::string before = Stamp();
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "northwind.db",
                                                  "UPDATE 目錄 SET 編號 = 8; INSERT INTO 目錄 VALUES (8)"));
    EXPECT_NE(Stamp(), before);
}

TEST_F(ChangeStampTest, MovesWhenAWatchedTableOrANamedObjectIsMadeOrDropped) {
    std::string before = Stamp();
    provider_->Execute("DROP TABLE 目錄");
    EXPECT_NE(Stamp(), before);
    before = Stamp();
    // Made again, its rows were never counted: the stamp cannot be one seen before.
    provider_->Execute("CREATE TABLE 目錄(編號 int)");
    const std::string remade = Stamp();
    EXPECT_NE(remade, before);
    provider_->Execute("CREATE TABLE 群組(編號 int)");
    EXPECT_NE(Stamp(), remade);
    provider_->Execute("DROP TABLE 群組");
    EXPECT_EQ(Stamp(), remade);
    provider_->Execute("CREATE VIEW 群組 AS SELECT 編號 FROM 使用紀錄");
    EXPECT_NE(Stamp(), remade);
}

TEST_F(ChangeStampTest, MovesWhenAnotherProcessMakesOrDropsANamedObject) {
    const std::string before = Stamp();
    const auto file = home_.path() / "database" / "northwind.db";
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(file, "CREATE TABLE 群組(編號 int)"));
    const std::string made = Stamp();
    EXPECT_NE(made, before);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(file, "DROP TABLE 群組"));
    EXPECT_EQ(Stamp(), before);
}

TEST_F(ChangeStampTest, AnObjectMadeInATransactionRolledBackLeavesTheStampAsItWas) {
    const std::string before = Stamp();
    provider_->BeginTrans();
    provider_->Execute("CREATE TABLE 群組(編號 int)");
    EXPECT_NE(Stamp(), before);
    provider_->RollbackTrans();
    EXPECT_EQ(Stamp(), before);
}

TEST_F(ChangeStampTest, ReadsTheObjectListsAgainOnlyAfterAnObjectOfItsNamesMayHaveChanged) {
    // Whether a stamp taken now reads the object list of a file.
    const auto reads_object_lists = [this] {
        StatementTally& tally = Statements();
        tally = {};
        tally.keep_texts = true;
        Stamp();
        const bool read =
            std::any_of(tally.executed_texts.begin(), tally.executed_texts.end(),
                        [](const std::string& text) { return text.find("sqlite_master") != std::string::npos; });
        tally = {};
        return read;
    };
    // The first stamp gives the watched table its triggers, the second reads them.
    Stamp();
    Stamp();
    provider_->Execute("SELECT * FROM 目錄");
    provider_->Execute("INSERT INTO 目錄 VALUES (5)");
    provider_->Execute("CREATE TABLE 暫存表(編號 int)");
    provider_->Execute("DROP TABLE 暫存表");
    EXPECT_FALSE(reads_object_lists());
    provider_->Execute("CREATE TABLE 群組(編號 int)");
    EXPECT_TRUE(reads_object_lists());
    EXPECT_FALSE(reads_object_lists());
    // Rows another handle wrote leave the file's objects as they were: the reading made before serves; a
    // table another handle made has them read again.
    RunOnRawHandle("INSERT INTO 使用紀錄 VALUES (9)");
    EXPECT_FALSE(reads_object_lists());
    RunOnRawHandle("CREATE TABLE 另表(編號 int)");
    EXPECT_TRUE(reads_object_lists());
    EXPECT_FALSE(reads_object_lists());
}

TEST_F(ChangeStampTest, MovesWithAWriteOfAWatchedTableMadeWhereAnotherWasDroppedOrGivesNone) {
    Stamp();
    // A table of the same columns made and dropped before the watched table is made again.
    provider_->Execute("CREATE TABLE 暫存表(編號 int)");
    provider_->Execute("DROP TABLE 暫存表");
    provider_->Execute("DROP TABLE 目錄");
    provider_->Execute("CREATE TABLE 目錄(編號 int)");
    const std::optional<std::string> before = provider_->ChangeStamp({"目錄"}, {});
    provider_->Execute("INSERT INTO 目錄 VALUES (1)");
    const std::optional<std::string> after = provider_->ChangeStamp({"目錄"}, {});
    EXPECT_TRUE(!before || !after || *before != *after);
}

// T-SQL names compare without case: tables and objects named in other letters than they were made with
// are watched and counted as those tables and objects.
TEST_F(ChangeStampTest, WatchesAndCountsNamesAskedInOtherLetterCase) {
    provider_->Execute("CREATE TABLE SysClece(Code int)");
    const auto stamp = [this] { return provider_->ChangeStamp({"SYSCLECE"}, {"sysGroup"}).value_or("(none)"); };
    const std::string before = stamp();
    EXPECT_NE(before, "(none)");
    EXPECT_EQ(stamp(), before);
    provider_->Execute("INSERT INTO sysclece VALUES (1)");
    const std::string written = stamp();
    EXPECT_NE(written, before);
    RunOnRawHandle("UPDATE SYSCLECE SET Code = 2");
    const std::string written_elsewhere = stamp();
    EXPECT_NE(written_elsewhere, written);
    provider_->Execute("CREATE TABLE SYSGROUP(Code int)");
    const std::string made = stamp();
    EXPECT_NE(made, written_elsewhere);
    provider_->Execute("DROP TABLE SysGroup");
    EXPECT_EQ(stamp(), written_elsewhere);
    // A plain table another program makes, unknown to the catalog, counts as made too.
    RunOnRawHandle("CREATE TABLE SysGROUP(Code int)");
    EXPECT_NE(stamp(), written_elsewhere);
}

TEST_F(ChangeStampTest, GivesNoneForAWatchedNameThatIsAView) {
    provider_->Execute("CREATE VIEW 目錄檢視 AS SELECT 編號 FROM 目錄");
    EXPECT_FALSE(provider_->ChangeStamp({"目錄檢視"}, {}).has_value());
}

TEST_F(ChangeStampTest, GivesNoneInsideATransactionUntilTheTableIsWatched) {
    provider_->Execute("CREATE TABLE 新目錄(編號 int)");
    provider_->BeginTrans();
    EXPECT_FALSE(provider_->ChangeStamp({"新目錄"}, {}).has_value());
    provider_->RollbackTrans();
    const auto watched = provider_->ChangeStamp({"新目錄"}, {});
    ASSERT_TRUE(watched.has_value());
    provider_->BeginTrans();
    EXPECT_EQ(provider_->ChangeStamp({"新目錄"}, {}), watched);
    provider_->RollbackTrans();
}

// The texts of the statements a stamp taken now runs, the reading of each file's data version left out.
std::vector<std::string> FileReadsOf(const std::function<void()>& stamp) {
    StatementTally& tally = Statements();
    tally = {};
    tally.keep_texts = true;
    stamp();
    std::vector<std::string> reads;
    for (const std::string& text : tally.executed_texts)
        if (text.find("data_version") == std::string::npos) reads.push_back(text);
    tally = {};
    return reads;
}

TEST_F(ChangeStampTest, IsServedAgainWithoutReadingTheFilesWhileOnlyOtherTablesAreWritten) {
    // The first stamp gives the watched table its triggers, the second reads them.
    Stamp();
    const std::string before = Stamp();
    provider_->Execute("SELECT * FROM 目錄");
    provider_->Execute("INSERT INTO 使用紀錄 VALUES (1)");
    provider_->Execute("CREATE TABLE 暫存表(編號 int)");
    provider_->Execute("DROP TABLE 暫存表");
    std::string served;
    EXPECT_EQ(FileReadsOf([&] { served = Stamp(); }), std::vector<std::string>{});
    EXPECT_EQ(served, before);
    // Inside a transaction the files are read each time.
    provider_->BeginTrans();
    EXPECT_NE(FileReadsOf([&] { served = Stamp(); }), std::vector<std::string>{});
    EXPECT_EQ(served, before);
    provider_->RollbackTrans();
}

TEST_F(ChangeStampTest, WatchesItsTablesInTheConnectionsOwnDatabaseAndNamedObjectsInEveryOne) {
    // Statements name the watched tables without a database and so read them in the connection's own one; a
    // named object counts in every file.
    const auto d06 = home_.path() / "database" / "d06.db";
    const auto watching = [&] { return provider_->ChangeStamp({"目錄"}, {}).value_or("(none)"); };
    watching();
    const std::string watched = watching();
    Stamp();
    const std::string both = Stamp();
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(d06, "CREATE TABLE 目錄(編號 int); INSERT INTO 目錄 VALUES (1)"));
    StatementTally& tally = Statements();
    tally = {};
    tally.keep_texts = true;
    const std::string served = watching();
    const bool reads_d06 = std::any_of(tally.executed_texts.begin(), tally.executed_texts.end(),
                                       [](const std::string& text) { return text.find("d06") != std::string::npos; });
    tally = {};
    EXPECT_EQ(served, watched);
    EXPECT_FALSE(reads_d06);
    EXPECT_EQ(Stamp(), both);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(d06, "CREATE TABLE 群組(編號 int)"));
    EXPECT_NE(Stamp(), both);
    EXPECT_EQ(watching(), watched);
}

// A stamp served again from what this connection kept goes stale with every change of what it read: after
// each change it is the stamp a connection that kept nothing reads from the files.
TEST_F(ChangeStampTest, AServedStampMovesWithEachChangeOfWhatItRead) {
    for (const Change& change : ChangesOfWhatAStampReads()) {
        // Served once from what this connection kept before the change.
        Stamp();
        Stamp();
        const std::string before = Stamp();
        ASSERT_EQ(FileReadsOf([&] { Stamp(); }), std::vector<std::string>{}) << change.change;
        change.make();
        const std::string after = Stamp();
        EXPECT_NE(after, before) << change.change;
        auto fresh = OpenEmbeddedProvider(ProviderSettings(home_, "Fresh"));
        EXPECT_EQ(after, StampOf(*fresh)) << change.change;
        fresh->Close();
    }
}

// Inside a snapshot a stamp kept from before is served while the files read as they did then, and the
// snapshot's read transaction stays open: after each change made before the snapshot began it is the stamp a
// connection that kept nothing reads from the files.
TEST_F(ChangeStampTest, InsideASnapshotAServedStampMovesWithEachChangeMadeBeforeIt) {
    for (const Change& change : ChangesOfWhatAStampReads()) {
        Stamp();
        const std::string before = Stamp();
        change.make();
        provider_->BeginSnapshot();
        testing::Scalar(*provider_, "SELECT COUNT(*) FROM 使用紀錄");
        const std::string after = Stamp();
        provider_->EndSnapshot();
        EXPECT_NE(after, before) << change.change;
        auto fresh = OpenEmbeddedProvider(ProviderSettings(home_, "Fresh"));
        EXPECT_EQ(after, StampOf(*fresh)) << change.change;
        fresh->Close();
    }
}

// A stamp served inside a snapshot is that of the files as the snapshot reads them, and asking it leaves the
// snapshot reading as it began: a row another process writes to the watched table meanwhile is neither
// counted nor read until the snapshot ends.
TEST_F(ChangeStampTest, AStampServedInsideASnapshotLeavesItReadingAsItBegan) {
    const char* count = "SELECT COUNT(*) FROM 目錄";
    Stamp();
    const std::string before = Stamp();
    provider_->BeginSnapshot();
    EXPECT_EQ(testing::Scalar(*provider_, count), "0");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(Northwind(), "INSERT INTO 目錄 VALUES (1)"));
    std::string served;
    EXPECT_EQ(FileReadsOf([&] { served = Stamp(); }), std::vector<std::string>{});
    EXPECT_EQ(served, before);
    EXPECT_EQ(testing::Scalar(*provider_, count), "0");
    provider_->EndSnapshot();
    const std::string after = Stamp();
    EXPECT_NE(after, before);
    auto fresh = OpenEmbeddedProvider(ProviderSettings(home_, "Fresh"));
    EXPECT_EQ(after, StampOf(*fresh));
    fresh->Close();
    EXPECT_EQ(testing::Scalar(*provider_, count), "1");
}

// A statement this connection keeps prepared is compiled again by SQLite when the file's schema changed
// since; what it writes then (a trigger another program gave its table) moves the stamp every time it runs.
TEST_F(ChangeStampTest, MovesWithAKeptStatementWhoseTableGotATriggerWritingAWatchedTable) {
    const char* write = "INSERT INTO 使用紀錄 VALUES (1)";
    provider_->Execute(write);
    Stamp();
    RunOnRawHandle("CREATE TRIGGER 抄錄 AFTER INSERT ON 使用紀錄 BEGIN INSERT INTO 目錄 VALUES (new.編號); END");
    for (int run = 0; run < 3; ++run) {
        Stamp();
        const std::string before = Stamp();
        provider_->Execute(write);
        const std::string after = Stamp();
        EXPECT_NE(after, before) << "run " << run;
        auto fresh = OpenEmbeddedProvider(ProviderSettings(home_, "Fresh"));
        EXPECT_EQ(after, StampOf(*fresh)) << "run " << run;
        fresh->Close();
    }
}

}  // namespace
}  // namespace qv::sqlite
