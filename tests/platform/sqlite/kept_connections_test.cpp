// Engine connections kept between clients: a client of a kept connection sees every change made while
// it was idle, starts with a fresh session, and never reads database files replaced on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/kept_descriptors.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/manual_clock.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

// How many of this process's file descriptors SQLite has open on `file`: a new engine connection opens its
// own. The one kept for looks at the file from outside SQLite is not SQLite's.
int DescriptorsOf(const std::filesystem::path& file) {
    const std::string kept = std::to_string(KeptDescriptor(file));
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == file && entry.path().filename() != kept) ++count;
    }
    return count;
}

// The first value of `batch` as Scalar gives it, or "error: " and the message it raised.
std::string Answer(ado::Provider& provider, const std::string& batch) {
    try {
        return Scalar(provider, batch);
    } catch (const ado::ProviderError& error) {
        return std::string("error: ") + error.what();
    }
}

// A kept connection serves only a client of the same folder, initial catalogue, computer and program: one
// that differs in any of them alone gets a connection of its own, and the kept one waits for its own client.
TEST(KeptConnections, AClosedConnectionIsHandedOnlyToTheNextClientWithTheSameSettings) {
    qv::testing::TempHome home;
    ConnectionOptions options;
    options.folder = home.path() / "database";
    options.initial_catalog = "Northwind";
    options.host_name = "PC01";
    options.program_name = "QvLink";
    CreateDatabaseFiles(options.folder);
    CreateDatabaseFiles(home.path() / "other");
    struct Case {
        const char* differs;
        void (*change)(ConnectionOptions& options, const std::filesystem::path& home);
    };
    const Case cases[] = {
        {"folder", [](ConnectionOptions& o, const std::filesystem::path& home) { o.folder = home / "other"; }},
        {"catalogue", [](ConnectionOptions& o, const std::filesystem::path&) { o.initial_catalog = "D06"; }},
        {"computer", [](ConnectionOptions& o, const std::filesystem::path&) { o.host_name = "PC02"; }},
        {"program", [](ConnectionOptions& o, const std::filesystem::path&) { o.program_name = "Other"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differs);
        CloseKeptConnections();
        EngineConnection first = TakeEngineConnection(options);
        const SqliteConnection* kept = first.connection.get();
        ReleaseEngineConnection(std::move(first));
        ConnectionOptions other = options;
        c.change(other, home.path());
        EngineConnection another = TakeEngineConnection(other);
        EXPECT_NE(another.connection.get(), kept);
        EXPECT_EQ(another.connection->Options().folder, other.folder);
        EngineConnection again = TakeEngineConnection(options);
        EXPECT_EQ(again.connection.get(), kept);
        ReleaseEngineConnection(std::move(another));
        ReleaseEngineConnection(std::move(again));
    }
}

// A connection whose transaction could not be rolled back when its client closed it still holds it: it is
// closed (which rolls it back), never handed to the next client.
TEST(KeptConnections, AConnectionWhoseRollbackFailedAtItsCloseIsNotHandedOut) {
    qv::testing::TempHome home;
    ConnectionOptions options;
    options.folder = home.path() / "database";
    CreateDatabaseFiles(options.folder);
    {
        EngineConnection setup = TakeEngineConnection(options);
        setup.connection->Exec("CREATE TABLE northwind.記錄(n INTEGER)");
        ReleaseEngineConnection(std::move(setup));
    }
    EngineConnection first = TakeEngineConnection(options);
    first.session->BeginTransaction("");
    first.connection->Exec("INSERT INTO northwind.記錄 VALUES (1)");
    // Every ROLLBACK refused, as a failing disk or a lost file may make it fail.
    sqlite3_set_authorizer(
        first.connection->Handle(),
        [](void*, int action, const char* operation, const char*, const char*, const char*) {
            return action == SQLITE_TRANSACTION && std::string_view(operation) == "ROLLBACK" ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
    EXPECT_THROW(first.session->RollbackTransaction(), ado::ProviderError);
    ReleaseEngineConnection(std::move(first));

    EngineConnection next = TakeEngineConnection(options);
    EXPECT_NE(sqlite3_get_autocommit(next.connection->Handle()), 0) << "the next client is in no transaction";
    EXPECT_EQ(testing::Rows(*next.connection, "SELECT count(*) FROM northwind.記錄"), "0");
    // Nothing holds the file's write lock.
    next.connection->Exec("INSERT INTO northwind.記錄 VALUES (2)");
    ReleaseEngineConnection(std::move(next));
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

// A process that only read a file folds the log another process left, so that the processes after it need
// not read it back; a log another process wrote while the file was open is left for that one.
TEST(KeptConnections, TheEndOfTheProcessFoldsALogNobodyWroteWhileItsFileWasOpen) {
    struct Case {
        const char* name;
        bool written_meanwhile;  // another process writes the file while the reader has it open
        const char* rows;
    };
    for (const Case& c : {Case{"read only", false, "1"}, Case{"written meanwhile", true, "2"}}) {
        qv::testing::TempHome home;
        const std::filesystem::path log = home.path() / "database" / "northwind.db-wal";
        const auto write = [&home](const std::string& batch) {
            return qv::testing::RunInOtherProcess([&] {
                OpenEmbeddedProvider(ProviderSettings(home, "Writer"))->Execute(batch);
                return true;
            });
        };
        ASSERT_TRUE(write("CREATE TABLE 價格(代號 nvarchar(10)) INSERT INTO 價格 VALUES ('2330')")) << c.name;
        const auto written = std::filesystem::file_size(log);
        ASSERT_GT(written, 0u) << c.name;
        EXPECT_EXIT(
            {
                auto reader = OpenEmbeddedProvider(ProviderSettings(home, "Reader"));
                const bool read = Scalar(*reader, "SELECT 代號 FROM 價格") == "2330";
                const bool wrote = !c.written_meanwhile || write("INSERT INTO 價格 VALUES ('1101')");
                reader->Close();
                std::exit(read && wrote ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
        if (c.written_meanwhile)
            EXPECT_GT(std::filesystem::file_size(log), written) << c.name;
        else
            EXPECT_EQ(std::filesystem::file_size(log), 0u) << c.name;
        auto next = OpenEmbeddedProvider(ProviderSettings(home, "Next"));
        EXPECT_EQ(Scalar(*next, "SELECT count(*) FROM 價格"), c.rows) << c.name;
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

// A table's IDENTITY column is made again with other values between two INSERTs, by another process or by
// this connection, committed or in a transaction it rolls back: the INSERTs that follow, on the same client and on the
// next client of the kept connection, give the values a connection opened afresh for them gives.
TEST(KeptConnections, AnInsertGivesTheIdentityValuesOfTheTableAsItNowStands) {
    struct Case {
        const char* name;
        bool next_client;  // the connection is closed and handed to the next client before the change
        bool other_process;
        bool committed = false;  // made by this connection outside a transaction
    };
    constexpr const char* kFalling = "DROP TABLE 序號 CREATE TABLE 序號(id int IDENTITY(100,-1) NOT NULL, n int)";
    // The values the two INSERTs after the change give, then the table's rows; with `fresh`, the INSERTs run
    // on a connection opened for them.
    const auto answers = [&](const Case& c, bool fresh) {
        qv::testing::TempHome home;
        auto client = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        client->Execute("CREATE TABLE 序號(id int IDENTITY(1,1) NOT NULL, n int) INSERT INTO 序號(n) VALUES (1)");
        EXPECT_EQ(Scalar(*client, "SELECT @@IDENTITY"), "1") << c.name;
        if (c.next_client) {
            client->Close();
            client = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        }
        if (c.other_process) {
            EXPECT_TRUE(qv::testing::RunInOtherProcess([&] {
                OpenEmbeddedProvider(ProviderSettings(home, "Writer"))->Execute(kFalling);
                return true;
            })) << c.name;
        } else if (c.committed) {
            client->Execute(kFalling);
        } else {
            client->Execute(std::string("BEGIN TRANSACTION ") + kFalling +
                            " INSERT INTO 序號(n) VALUES (9) ROLLBACK TRANSACTION");
        }
        if (fresh) {
            client->Close();
            CloseKeptConnections();
            client = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        }
        std::string given;
        for (const char* n : {"2", "3"}) {
            client->Execute(std::string("INSERT INTO 序號(n) VALUES (") + n + ")");
            given += Scalar(*client, "SELECT @@IDENTITY") + ",";
        }
        given += Scalar(*client,
                        "SELECT STRING_AGG(CAST(id AS varchar(10)) + ':' + CAST(n AS varchar(10)), ',') "
                        "WITHIN GROUP (ORDER BY id) FROM 序號");
        client->Close();
        CloseKeptConnections();
        return given;
    };
    const Case cases[] = {
        {"another process, same client", false, true},
        {"another process, next client", true, true},
        {"a rolled back transaction, same client", false, false},
        {"a rolled back transaction, next client", true, false},
        {"this connection, same client", false, false, true},
        {"this connection, next client", true, false, true},
    };
    EXPECT_EQ(answers(cases[0], true), "100,99,99:3,100:2");
    for (const Case& c : cases) EXPECT_EQ(answers(c, false), answers(c, true)) << c.name;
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

// Whatever one client set on its connection, the next client of the kept connection finds it as a new
// connection has it: each case's first client changes one piece of session state, and the next client's
// probe must answer as it does on a connection opened afresh (and as the server's documented defaults say).
TEST(KeptConnections, EverySessionSettingIsBackToANewConnectionsForTheNextClient) {
    struct Case {
        const char* name;
        const char* first_client;  // run by the first client, which then closes its connection
        std::function<std::string(ado::Provider&)> probe;
        std::string expected;  // on a new connection
    };
    const auto query = [](std::string batch) {
        return [batch](ado::Provider& provider) { return Answer(provider, batch); };
    };
    const Case cases[] = {
        {"SET DATEFIRST", "SET DATEFIRST 1", query("SELECT @@DATEFIRST"), "7"},
        // 2024-01-01 is a Monday: the second day of a week that starts on Sunday.
        {"SET DATEFIRST, as DATEPART reads it", "SET DATEFIRST 1", query("SELECT DATEPART(weekday, '20240101')"), "2"},
        {"a transaction left open", "BEGIN TRANSACTION INSERT INTO 記錄 VALUES (1)",
         query("SELECT @@TRANCOUNT + COUNT(*) FROM 記錄"), "0"},
        {"@@IDENTITY", "INSERT INTO 序號(n) VALUES (1)", query("SELECT @@IDENTITY"), "NULL"},
        {"SCOPE_IDENTITY()", "INSERT INTO 序號(n) VALUES (1)", query("SELECT SCOPE_IDENTITY()"), "NULL"},
        {"SET IDENTITY_INSERT", "SET IDENTITY_INSERT 序號 ON",
         [](ado::Provider& provider) {
             return Answer(provider, "INSERT INTO 序號(id, n) VALUES (5, 1)")
                            .starts_with("error: Cannot insert explicit value for identity column")
                        ? "refused"
                        : "inserted";
         },
         "refused"},
        {"SET ANSI_WARNINGS OFF", "SET ANSI_WARNINGS OFF",
         [](ado::Provider& provider) {
             const std::string answer = Answer(provider, "INSERT INTO 名稱 VALUES (N'台積電')");
             return answer.find("would be truncated") != std::string::npos ? "refused" : "inserted";
         },
         "refused"},
        {"SET NOCOUNT ON", "SET NOCOUNT ON",
         [](ado::Provider& provider) {
             const auto results = provider.Execute("INSERT INTO 記錄 VALUES (2)");
             return results.size() == 1 ? std::to_string(results[0].records_affected) : "no count";
         },
         "1"},
        // An error inside a transaction ends only its statement unless XACT_ABORT is ON.
        {"SET XACT_ABORT ON", "SET XACT_ABORT ON",
         [](ado::Provider& provider) {
             provider.Execute("BEGIN TRANSACTION INSERT INTO 記錄 VALUES (3)");
             Answer(provider, "SELECT 1 / 0");
             const std::string open = Answer(provider, "SELECT @@TRANCOUNT");
             if (open != "0") provider.Execute("ROLLBACK TRANSACTION");
             return open;
         },
         "1"},
        {"a #table", "CREATE TABLE #工作 (n int)", query("SELECT OBJECT_ID('tempdb..#工作')"), "NULL"},
        {"a table variable", "DECLARE @t TABLE (n int) INSERT INTO @t VALUES (1)", query("SELECT n FROM @t"),
         "error: Must declare the table variable \"@t\"."},
    };
    for (const Case& c : cases) {
        qv::testing::TempHome home;
        {
            auto setup = OpenEmbeddedProvider(ProviderSettings(home, "Setup"));
            setup->Execute(
                "CREATE TABLE 記錄(n int) CREATE TABLE 序號(id int IDENTITY(1,1) NOT NULL, n int) "
                "CREATE TABLE 名稱(名 nvarchar(2))");
        }
        CloseKeptConnections();
        auto fresh = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        EXPECT_EQ(c.probe(*fresh), c.expected) << c.name << ", on a new connection";
        fresh->Close();
        CloseKeptConnections();

        auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        first->Execute(c.first_client);
        first->Close();
        const int descriptors = DescriptorsOf(home.path() / "database" / "northwind.db");
        auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        // The next client has the kept connection: opening it opened no file.
        EXPECT_EQ(DescriptorsOf(home.path() / "database" / "northwind.db"), descriptors) << c.name;
        EXPECT_EQ(c.probe(*next), c.expected) << c.name << ", on the kept connection";
        next->Close();
        CloseKeptConnections();
    }
}

// Rows another process wrote while the connection was idle in the pool are read by its next client, through
// the statement and translation the last client left.
TEST(KeptConnections, TheNextClientSeesRowsAnotherProcessWroteWhileTheConnectionWasIdle) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE 價格(代號 nvarchar(10), 收盤 int) INSERT INTO 價格 VALUES ('2330', 1)");
    const std::string query = "SELECT COUNT(*) * 100 + SUM(收盤) FROM 價格";
    EXPECT_EQ(Scalar(*first, query), "101");
    first->Close();
    const int descriptors = DescriptorsOf(home.path() / "database" / "northwind.db");

    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        home.path() / "database" / "northwind.db",
        "INSERT INTO 價格 VALUES ('2317', 5); UPDATE 價格 SET 收盤 = 2 WHERE 代號 = '2330'"));
    auto second = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(DescriptorsOf(home.path() / "database" / "northwind.db"), descriptors) << "not the kept connection";
    EXPECT_EQ(Scalar(*second, query), "207");
}

// A process holds a folder's files open beside its connections only once one of them closes: until then its
// open connection is the only one on each file, and closing it then is not the last use of the files (their
// logs stay for the next connection instead of being folded in).
TEST(KeptConnections, FilesAreHeldOpenBesideTheConnectionsOnlyOnceOneCloses) {
    qv::testing::TempHome home;
    const std::filesystem::path file = home.path() / "database" / "northwind.db";
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE 價格(收盤 int) INSERT INTO 價格 VALUES (600)");
    EXPECT_EQ(DescriptorsOf(file), 1);
    first->Close();
    EXPECT_EQ(DescriptorsOf(file), 1) << "kept in the pool";
    CloseKeptConnections();
    EXPECT_GE(DescriptorsOf(file), 1) << "held open by the process";
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*next, "SELECT SUM(收盤) FROM 價格"), "600");
    next->Close();
    CloseKeptConnections();
}

// A child made by fork() opens its own connection instead of taking one its parent kept, and at its end
// leaves the parent's connections and their logs alone; the parent goes on with its kept connection.
TEST(KeptConnections, AForkedChildNeverUsesItsParentsKeptConnection) {
    qv::testing::TempHome home;
    const ConnectionOptions options = testing::OptionsIn(home);
    {
        auto setup = OpenEmbeddedProvider(ProviderSettings(home, "Setup"));
        setup->Execute("CREATE TABLE 記錄(n int, 說明 nvarchar(max))");
        while (std::filesystem::file_size(options.folder / "northwind.db-wal") <= kLogFoldedAtExit)
            setup->Execute("INSERT INTO 記錄 VALUES (0, REPLICATE(N'水泥', 2000))");
    }
    EngineConnection parents = TakeEngineConnection(options);
    const SqliteConnection* kept = parents.connection.get();
    ReleaseEngineConnection(std::move(parents));
    const std::filesystem::path log = options.folder / "northwind.db-wal";
    ASSERT_GT(std::filesystem::file_size(log), kLogFoldedAtExit);

    EXPECT_EXIT(
        {
            EngineConnection childs = TakeEngineConnection(options);
            if (childs.connection.get() == kept) std::_Exit(3);
            childs.session->Execute("INSERT INTO 記錄(n) VALUES (1)", {}, nullptr);
            std::exit(0);  // runs the end-of-process work, which must not touch the parent's connection
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_GT(std::filesystem::file_size(log), 0u) << "a child folded the log through its parent's connection";

    EngineConnection again = TakeEngineConnection(options);
    EXPECT_EQ(again.connection.get(), kept);
    ReleaseEngineConnection(std::move(again));
    auto reader = OpenEmbeddedProvider(ProviderSettings(home, "Reader"));
    EXPECT_EQ(Scalar(*reader, "SELECT COUNT(*) FROM 記錄 WHERE n = 1"), "1");
}

// A child made by fork() that closes a connection its parent opened leaves the parent's transaction and
// its row in the open-connection list alone.
TEST(KeptConnections, AForkedChildClosingItsParentsConnectionLeavesItToTheParent) {
    for (const bool in_transaction : {false, true}) {
        qv::testing::TempHome home;
        auto parents = OpenEmbeddedProvider(ProviderSettings(home, "Parent"));
        parents->Execute("CREATE TABLE 記錄(n int)");
        if (in_transaction) parents->BeginTrans();
        parents->Execute("INSERT INTO 記錄 VALUES (1)");
        EXPECT_EXIT(
            {
                parents->Close();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(Scalar(*parents, "SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE program_name = 'Parent'"), "1")
            << in_transaction;
        EXPECT_EQ(Scalar(*parents, "SELECT @@TRANCOUNT"), in_transaction ? "1" : "0");
        if (in_transaction) parents->CommitTrans();
        auto reader = OpenEmbeddedProvider(ProviderSettings(home, "Reader"));
        EXPECT_EQ(Scalar(*reader, "SELECT COUNT(*) FROM 記錄"), "1") << in_transaction;
    }
}

// A connection idle in the pool for longer than its lifetime is closed: the next client opens a new one
// and compiles its statements again; before that, it takes the kept one with its statements.
TEST(KeptConnections, AConnectionIdleLongerThanItsLifetimeIsClosed) {
    struct Case {
        const char* name;
        std::uint32_t idle;
        bool compiled_again;
    };
    for (const Case& c : {Case{"idle within its lifetime", kIdleLifetime - 1000, false},
                          Case{"idle past its lifetime", kIdleLifetime + 1000, true}}) {
        qv::testing::TempHome home;
        qv::testing::ScopedClock clock;
        clock->SetTick(5000);
        CloseKeptConnections();
        auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        first->Execute("CREATE TABLE 記錄(n int) INSERT INTO 記錄 VALUES (4)");
        EXPECT_EQ(Scalar(*first, "SELECT n FROM 記錄"), "4");
        first->Close();

        clock->SetTick(5000 + c.idle);
        auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        Statements().keep_texts = true;
        Statements().prepared_texts.clear();
        EXPECT_EQ(Scalar(*next, "SELECT n FROM 記錄"), "4") << c.name;
        Statements().keep_texts = false;
        const auto& compiled = Statements().prepared_texts;
        EXPECT_EQ(std::any_of(compiled.begin(), compiled.end(),
                              [](const std::string& sql) { return sql.find("\"記錄\"") != std::string::npos; }),
                  c.compiled_again)
            << c.name;
    }
}

// An open that fails leaves nothing in the pool: the same settings fail again, and others are not served
// by a connection made for them.
TEST(KeptConnections, AConnectionThatFailsToOpenIsNotKept) {
    qv::testing::TempHome home;
    ado::ConnectionString missing = ProviderSettings(home, "QvLink");
    for (auto& [key, value] : missing.items)
        if (key == "Initial Catalog") value = "不存在的資料庫";
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(OpenEmbeddedProvider(missing), ado::ProviderError) << "attempt " << attempt;
    auto good = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*good, "SELECT DB_NAME()"), "Northwind");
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

// Makes table 舊表 in `home` and hands the kept connection out `times` times again, each client reading the
// table; `pause` waits after the first of them.
void HandOutAgain(const qv::testing::TempHome& home, int times,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE 舊表(n int) INSERT INTO 舊表 VALUES (1)");
    first->Close();
    for (int i = 0; i < times; ++i) {
        if (i == 1) std::this_thread::sleep_for(pause);
        auto again = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        EXPECT_EQ(Scalar(*again, "SELECT n FROM 舊表"), "1");
        again->Close();
    }
}

// A connection handed out again and again looks at its files each time: files replaced after any of its
// hand-outs are opened afresh by the next client.
TEST(KeptConnections, DatabaseFilesReplacedAfterSeveralHandOutsAreOpenedAfresh) {
    qv::testing::TempHome home;
    HandOutAgain(home, 2);

    for (const char* suffix : {".db", ".db-wal", ".db-shm"})
        std::filesystem::remove(home.path() / "database" / (std::string("northwind") + suffix));
    auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_THROW(next->Execute("SELECT n FROM 舊表"), ado::ProviderError);
}

// Once the database folder has not changed for a while, a connection handed out again looks only at the
// folder: a file replaced then changes the folder, and the next client opens the files afresh.
TEST(KeptConnections, DatabaseFilesReplacedLongAfterTheFolderLastChangedAreOpenedAfresh) {
    qv::testing::TempHome home;
    HandOutAgain(home, 3, std::chrono::milliseconds(2100));

    const std::filesystem::path folder = home.path() / "database";
    for (const char* suffix : {".db-wal", ".db-shm"})
        std::filesystem::remove(folder / (std::string("northwind") + suffix));
    std::filesystem::copy_file(folder / "d06.db", folder / "另一個.db");
    std::filesystem::rename(folder / "另一個.db", folder / "northwind.db");
    auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_THROW(next->Execute("SELECT n FROM 舊表"), ado::ProviderError);
}

// The object list read again and again by one connection, while it and another one make and drop tables
// and views of the name it asks for: each reading lists the objects as they stand then, on both.
TEST(KeptConnections, TheObjectListReadAgainListsWhatEitherConnectionMadeOrDropped) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    auto other = OpenEmbeddedProvider(ProviderSettings(home, "Other"));
    struct Step {
        bool by_first;      // which connection runs `batch`
        const char* batch;  // empty: none
        const char* listed;
    };
    const Step steps[] = {
        {true, "", "0"},
        {true, "", "0"},
        {false, "CREATE TABLE 清單表(n int)", "1"},
        {true, "DROP TABLE 清單表", "0"},
        {true, "SELECT 1 AS n INTO 清單表", "1"},
        {false, "DROP TABLE 清單表", "0"},
        {false, "CREATE VIEW 清單表 AS SELECT 1 AS n", "1"},
        {true, "DROP VIEW 清單表", "0"},
        {true, "", "0"},
    };
    const std::string count = "SELECT count(*) FROM sysobjects WHERE name = '清單表'";
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++n);
        if (*step.batch) (step.by_first ? first : other)->Execute(step.batch);
        for (int reading = 0; reading < 2; ++reading) {
            EXPECT_EQ(Answer(*first, count), step.listed);
            EXPECT_EQ(Answer(*other, count), step.listed);
        }
    }
    other->Close();
    first->Close();
}

// A table one connection makes by SELECT … INTO and reads right after, while another connection leaves it,
// drops it, or makes it again with other columns in between: the reading finds the table as it stands then.
TEST(KeptConnections, ATableMadeBySelectIntoIsReadAsItStandsWhenReadNext) {
    qv::testing::TempHome home;
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    auto other = OpenEmbeddedProvider(ProviderSettings(home, "Other"));
    struct Case {
        const char* change;  // run by `other` between the making and the reading
        const char* sum;     // of the column n, as the reading answers
        std::size_t columns;
    };
    const Case cases[] = {
        {"", "3", 1},
        {"DROP TABLE 新表", "error: Invalid object name '新表'.", 0},
        {"DROP TABLE 新表 CREATE TABLE 新表 (n int, m int) INSERT INTO 新表 VALUES (10, 1)", "10", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        for (int round = 0; round < 3; ++round) {
            first->Execute(
                "IF EXISTS(SELECT * FROM sysobjects WHERE name = '新表') DROP TABLE 新表 "
                "SELECT n INTO 新表 FROM (SELECT 1 AS n UNION ALL SELECT 2) AS 來源");
            if (round == 2 && *c.change) other->Execute(c.change);
            const std::string expected = round == 2 ? c.sum : "3";
            EXPECT_EQ(Answer(*first, "SELECT SUM(n) FROM 新表"), expected) << round;
            if (round == 2 && c.columns == 0) continue;
            const auto read = first->Execute("SELECT * FROM 新表");
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0].columns.size(), round == 2 ? c.columns : 1u) << round;
        }
    }
    other->Close();
    first->Close();
}

// Files another process removes and makes again while a client still uses its connection: the connection,
// kept when the client closes it, reads the files it opened, so the next client opens the new ones.
TEST(KeptConnections, DatabaseFilesReplacedWhileTheConnectionIsInUseAreOpenedAfresh) {
    qv::testing::TempHome home;
    const std::filesystem::path folder = home.path() / "database";
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE TABLE 舊表(n int) INSERT INTO 舊表 VALUES (1)");
    ASSERT_EQ(Scalar(*first, "SELECT n FROM 舊表"), "1");

    ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
        for (const char* suffix : {".db", ".db-wal", ".db-shm"})
            std::filesystem::remove(folder / (std::string("northwind") + suffix));
        CreateDatabaseFiles(folder);
        return true;
    }));
    first->Close();

    auto second = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Answer(*second, "SELECT count(*) FROM sysobjects WHERE name = '舊表'"), "0");
    EXPECT_THROW(second->Execute("SELECT n FROM 舊表"), ado::ProviderError);
}

}  // namespace
}  // namespace qv::sqlite
