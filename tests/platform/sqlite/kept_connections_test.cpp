// Engine connections kept between clients: a client of a kept connection sees every change made while
// it was idle, starts with a fresh session, and never reads database files replaced on disk.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

TEST(KeptConnections, AClosedConnectionIsHandedToTheNextClientWithTheSameSettings) {
    qv::testing::TempHome home;
    ConnectionOptions options;
    options.folder = home.path() / "database";
    options.host_name = "PC01";
    CreateDatabaseFiles(options.folder);
    EngineConnection first = TakeEngineConnection(options);
    const SqliteConnection* kept = first.connection.get();
    ReleaseEngineConnection(std::move(first));

    ConnectionOptions other = options;
    other.program_name = "Other";
    EngineConnection another = TakeEngineConnection(other);
    EXPECT_NE(another.connection.get(), kept);
    EngineConnection again = TakeEngineConnection(options);
    EXPECT_EQ(again.connection.get(), kept);
    ReleaseEngineConnection(std::move(another));
    ReleaseEngineConnection(std::move(again));
}

// A process that ends leaves a short write-ahead log for the next one to read, and folds a long one into
// its database file.
TEST(KeptConnections, TheEndOfTheProcessFoldsOnlyALongWriteAheadLog) {
    struct Case {
        const char* name;
        bool long_log;
    };
    for (const Case& c : {Case{"short log", false}, Case{"long log", true}}) {
        qv::testing::TempHome home;
        const std::filesystem::path log = home.path() / "database" / "northwind.db-wal";
        EXPECT_EXIT(
            {
                auto provider = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
                provider->Execute(
                    "CREATE TABLE 價格(代號 nvarchar(10), 說明 nvarchar(max)) "
                    "INSERT INTO 價格 VALUES ('2330', '')");
                while (c.long_log && std::filesystem::file_size(log) <= kLogFoldedAtExit)
                    provider->Execute("INSERT INTO 價格 VALUES ('1101', REPLICATE(N'水泥', 2000))");
                provider->Close();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
        std::error_code error;
        const auto left = std::filesystem::file_size(log, error);
        if (c.long_log)
            EXPECT_EQ(left, 0u) << c.name;
        else
            EXPECT_GT(left, 0u) << c.name;
        auto reader = OpenEmbeddedProvider(ProviderSettings(home, "Reader"));
        EXPECT_EQ(Scalar(*reader, "SELECT 代號 FROM 價格 WHERE 說明 = ''"), "2330") << c.name;
    }
}

// Commits wait for no checkpoint: the rows of a process killed right after its commit are read by the next.
TEST(KeptConnections, RowsCommittedByAProcessKilledAtOnceAreReadByTheNext) {
    qv::testing::TempHome home;
    EXPECT_EXIT(
        {
            auto provider = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
            provider->Execute("CREATE TABLE 價格(代號 nvarchar(10)) INSERT INTO 價格 VALUES ('2330')");
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    auto reader = OpenEmbeddedProvider(ProviderSettings(home, "Reader"));
    EXPECT_EQ(Scalar(*reader, "SELECT 代號 FROM 價格"), "2330");
    EXPECT_EQ(Scalar(*reader, "SELECT count(*) FROM master.dbo.sysprocesses WHERE program_name = 'QvLink'"), "0");
}

TEST(KeptConnections, TheNextClientSeesTablesAndViewsChangedWhileTheConnectionWasIdle) {
    qv::testing::TempHome home;
    auto other = OpenEmbeddedProvider(ProviderSettings(home, "Other"));
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute(
        "CREATE TABLE 價格(代號 nvarchar(10), 收盤 int) INSERT INTO 價格 VALUES ('2330', 1) "
        "CREATE VIEW 最新 AS SELECT 收盤 AS 值 FROM 價格");
    EXPECT_EQ(Scalar(*first, "SELECT 值 FROM 最新"), "1");
    first->Close();

    other->Execute(
        "DROP VIEW 最新 DROP TABLE 價格 CREATE TABLE 價格(代號 nvarchar(10), 開盤 int, 收盤 int) "
        "INSERT INTO 價格 VALUES ('2317', 7, 8) CREATE VIEW 最新 AS SELECT 開盤 AS 值 FROM 價格");
    auto second = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*second, "SELECT 代號 FROM 價格"), "2317");
    EXPECT_EQ(Scalar(*second, "SELECT 值 FROM 最新"), "7");
    second->Close();

    other->Execute("INSERT INTO 價格 VALUES ('1101', 3, 4)");
    auto third = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*third, "SELECT count(*) FROM 最新"), "2");
}

TEST(KeptConnections, TheNextClientStartsWithAFreshSession) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute(
        "CREATE TABLE 序號(id int IDENTITY(1,1) NOT NULL, n int) SET IDENTITY_INSERT 序號 ON "
        "INSERT INTO 序號(id, n) VALUES (10, 1) SET IDENTITY_INSERT 序號 OFF SET NOCOUNT ON");
    EXPECT_EQ(Scalar(*first, "SELECT @@IDENTITY"), "10");
    EXPECT_TRUE(first->Execute("INSERT INTO 序號(n) VALUES (2)").empty());
    first->Close();

    auto second = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*second, "SELECT @@IDENTITY"), "NULL");
    const auto results = second->Execute("INSERT INTO 序號(n) VALUES (3)");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].records_affected, 1);
    EXPECT_EQ(Scalar(*second, "SELECT @@IDENTITY"), "12");
}

TEST(KeptConnections, TempTablesBelongToOneConnectionAndVanishWithIt) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    auto other = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE #work (n int) INSERT INTO #work VALUES (7)");
    EXPECT_EQ(Scalar(*first, "SELECT n FROM #work"), "7");
    EXPECT_EQ(Scalar(*other, "SELECT OBJECT_ID('tempdb..#work')"), "NULL");
    other->Execute("CREATE TABLE #work (n int) INSERT INTO #work VALUES (8)");
    EXPECT_EQ(Scalar(*first, "SELECT n FROM #work"), "7");
    first->Close();

    // The next client of the kept connection starts without the last client's #tables.
    auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*next, "SELECT OBJECT_ID('tempdb..#work')"), "NULL");
    next->Execute("CREATE TABLE #work (n int)");
    EXPECT_EQ(Scalar(*next, "SELECT COUNT(*) FROM #work"), "0");
    EXPECT_EQ(Scalar(*other, "SELECT n FROM #work"), "8");
}

TEST(KeptConnections, TempTablesDroppedOrRolledBackLeaveNothingForTheNextClient) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE #gone (n int) INSERT INTO #gone VALUES (1) DROP TABLE #gone");
    first->BeginTrans();
    first->Execute("CREATE TABLE #undone (n int) INSERT INTO #undone VALUES (2)");
    first->RollbackTrans();
    first->Close();

    for (int client = 0; client < 2; ++client) {
        auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        EXPECT_EQ(Scalar(*next, "SELECT OBJECT_ID('tempdb..#gone')"), "NULL");
        EXPECT_EQ(Scalar(*next, "SELECT OBJECT_ID('tempdb..#undone')"), "NULL");
        next->Execute("CREATE TABLE #undone (名稱 nvarchar(4)) INSERT INTO #undone VALUES (N'台積')");
        EXPECT_EQ(Scalar(*next, "SELECT 名稱 FROM #undone"), "台積");
        next->Close();
    }
}

TEST(KeptConnections, AConnectionClosedInATransactionRollsBackAndLocksNothing) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE 記錄(n int)");
    first->BeginTrans();
    first->Execute("INSERT INTO 記錄 VALUES (1)");
    first->Close();

    auto other = OpenEmbeddedProvider(ProviderSettings(home, "Other"));
    other->SetCommandTimeout(5);
    other->Execute("INSERT INTO 記錄 VALUES (2)");
    auto second = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*second, "SELECT sum(n) FROM 記錄"), "2");
}

TEST(KeptConnections, DatabaseFilesReplacedOnDiskAreOpenedAfresh) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE 舊表(n int) INSERT INTO 舊表 VALUES (1)");
    first->Close();

    for (const char* suffix : {".db", ".db-wal", ".db-shm"})
        std::filesystem::remove(home.path() / "database" / (std::string("northwind") + suffix));
    auto second = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_THROW(second->Execute("SELECT n FROM 舊表"), ado::ProviderError);
}

}  // namespace
}  // namespace qv::sqlite
