// The embedded provider end to end: T-SQL batches on real database files, several connections on
// several threads at once, the list of open connections behind master.dbo.sysprocesses.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

TEST(EmbeddedProvider, SysprocessesListsEveryOpenConnectionWithItsProgramAndHost) {
    qv::testing::TempHome home;
    auto excel = OpenEmbeddedProvider(ProviderSettings(home, "QvExcel"));
    auto index = OpenEmbeddedProvider(ProviderSettings(home, "QvDOINDEX"));
    auto other_host = OpenEmbeddedProvider(ProviderSettings(home, "Drevona", "PC02"));
    const std::string count =
        "SELECT count(hostname) as 所用筆數 From master.dbo.sysprocesses WHERE (hostname = 'PC01') AND "
        "program_name IN('Drevona','QvExcel','QvDOINDEX') ";
    EXPECT_EQ(Scalar(*excel, count), "2");
    index->Close();
    EXPECT_EQ(Scalar(*excel, count), "1");
    EXPECT_THROW(index->Execute("SELECT 1"), ado::ProviderError);
}

TEST(EmbeddedProvider, SysprocessesSeesOtherProcessesOfTheMachineButNotEndedOnes) {
    qv::testing::TempHome home;
    auto excel = OpenEmbeddedProvider(ProviderSettings(home, "QvExcel"));
    {
        // Rows another client process left: one still running (our parent), one long gone.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((home.path() / "database" / "master.db").c_str(), &raw), SQLITE_OK);
        sqlite3_busy_timeout(raw, 5000);
        const std::string sql = "INSERT INTO tsql_connections(pid, hostname, program_name) VALUES (" +
                                std::to_string(getppid()) + ", 'PC01', 'Drevona'), (2147483000, 'PC01', 'QvDOINDEX')";
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    EXPECT_EQ(Scalar(*excel,
                     "SELECT count(*) FROM master.dbo.sysprocesses WHERE hostname = 'pc01' AND program_name "
                     "IN ('Drevona', 'QvExcel', 'QvDOINDEX')"),
              "2");
    EXPECT_EQ(Scalar(*excel, "SELECT count(*) FROM master.dbo.sysprocesses WHERE program_name = 'QvDOINDEX'"), "0");
}

// A count asked again and again, as the end of every request asks it, leaves out a process that ended since
// it was last asked, though nothing was written since, and counts one that started since.
TEST(EmbeddedProvider, SysprocessesAskedAgainSeesProcessesThatEndedOrStartedSince) {
    qv::testing::TempHome home;
    auto excel = OpenEmbeddedProvider(ProviderSettings(home, "QvExcel"));
    const std::string count =
        "SELECT count(hostname) as 所用筆數 From master.dbo.sysprocesses WHERE (hostname = 'PC01') AND "
        "program_name IN('Drevona','QvExcel','QvDOINDEX') ";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scalar(*excel, count), "1");
    // Another client process of the machine, listed as its own connection would list it; ended by the end of
    // the test at the latest.
    struct OtherProcess {
        pid_t pid = ::fork();
        void End() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = 0;
        }
        ~OtherProcess() { End(); }
    } other;
    if (other.pid == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(other.pid, 0);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((home.path() / "database" / "master.db").c_str(), &raw), SQLITE_OK);
    sqlite3_busy_timeout(raw, 5000);
    const std::string sql = "INSERT INTO tsql_connections(pid, hostname, program_name) VALUES (" +
                            std::to_string(other.pid) + ", 'PC01', 'Drevona')";
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scalar(*excel, count), "2");
    other.End();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Scalar(*excel, count), "1");
    auto index = OpenEmbeddedProvider(ProviderSettings(home, "QvDOINDEX"));
    EXPECT_EQ(Scalar(*excel, count), "2");
    index->Close();
    EXPECT_EQ(Scalar(*excel, count), "1");
}

TEST(EmbeddedProvider, ClosingWithAnOpenTransactionRollsItBackAndLeavesTheList) {
    qv::testing::TempHome home;
    auto watcher = OpenEmbeddedProvider(ProviderSettings(home, "watcher"));
    watcher->Execute("CREATE TABLE T (n int NULL)");
    auto writer = OpenEmbeddedProvider(ProviderSettings(home, "writer"));
    writer->BeginTrans();
    writer->Execute("INSERT INTO T VALUES (1)");
    writer->Close();
    EXPECT_EQ(Scalar(*watcher, "SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(Scalar(*watcher, "SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE program_name = 'writer'"), "0");
    EXPECT_EQ(Scalar(*watcher, "SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE program_name = 'watcher'"), "1");
}

TEST(EmbeddedProvider, ConnectionsOnSeveralThreadsWriteAndReadTheSameFilesAtOnce) {
    qv::testing::TempHome home;
    {
        auto setup = OpenEmbeddedProvider(ProviderSettings(home, "setup"));
        setup->Execute(
            "CREATE TABLE [dbo].[Ticks] ([id] [int] IDENTITY (1, 1) NOT NULL, [thread] [int] NOT NULL, "
            "[n] [int] NOT NULL)");
    }
    constexpr int kThreads = 6;
    constexpr int kRows = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                auto provider = OpenEmbeddedProvider(ProviderSettings(home, "worker"));
                for (int n = 0; n < kRows; ++n) {
                    provider->Execute("INSERT INTO Ticks (thread, n) VALUES (" + std::to_string(t) + ", " +
                                      std::to_string(n) + ")");
                    if (Scalar(*provider, "SELECT COUNT(*) FROM Ticks WHERE thread = " + std::to_string(t)) !=
                        std::to_string(n + 1))
                        ++failures;
                }
                provider->BeginTrans();
                provider->Execute("UPDATE Ticks SET n = n + 1000 WHERE thread = " + std::to_string(t));
                provider->CommitTrans();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    auto check = OpenEmbeddedProvider(ProviderSettings(home, "check"));
    EXPECT_EQ(Scalar(*check, "SELECT COUNT(*) FROM Ticks WHERE n >= 1000"), std::to_string(kThreads * kRows));
    EXPECT_EQ(Scalar(*check, "SELECT COUNT(DISTINCT id) FROM Ticks"), std::to_string(kThreads * kRows));
}

TEST(EmbeddedProvider, FailuresKeepTheEffectOfEarlierStatementsAndTransactionsRollBack) {
    qv::testing::TempHome home;
    auto provider = OpenEmbeddedProvider(ProviderSettings(home, "test"));
    provider->Execute("CREATE TABLE T (n int NULL)");
    EXPECT_THROW(provider->Execute("INSERT INTO T VALUES (1) SELECT 1 / 0 INSERT INTO T VALUES (2)"),
                 ado::ProviderError);
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM T"), "1");
    provider->BeginTrans();
    provider->Execute("INSERT INTO T VALUES (3)");
    provider->RollbackTrans();
    EXPECT_EQ(Scalar(*provider, "SELECT SUM(n) FROM T"), "1");
    // The database files stay where the connection string put them.
    EXPECT_TRUE(std::filesystem::exists(home.path() / "database" / "northwind.db"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "database" / "d06.db"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "database" / "master.db"));
}

TEST(EmbeddedProvider, CancelStopsARunningStatement) {
    qv::testing::TempHome home;
    auto provider = OpenEmbeddedProvider(ProviderSettings(home, "test"));
    provider->Execute("CREATE TABLE N (n int NOT NULL)");
    provider->BeginTrans();
    for (int i = 0; i < 1000; ++i) provider->Execute("INSERT INTO N VALUES (" + std::to_string(i) + ")");
    provider->CommitTrans();
    std::atomic<bool> running{true};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (running) {
            provider->Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::string error = "no error";
    try {
        provider->Execute("SELECT COUNT(*) FROM N AS a, N AS b, N AS c WHERE a.n + b.n + c.n < 0");
    } catch (const ado::ProviderError& e) {
        error = e.what();
    }
    running = false;
    canceller.join();
    EXPECT_EQ(error, "Operation cancelled by user.");
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM N"), "1000");
}

TEST(EmbeddedProvider, CommandTimeoutStopsALongStatementAndCancelKeepsItsOwnMessage) {
    qv::testing::TempHome home;
    auto provider = OpenEmbeddedProvider(ProviderSettings(home, "test"));
    provider->Execute("CREATE TABLE N (n int NOT NULL)");
    provider->BeginTrans();
    for (int i = 0; i < 1000; ++i) provider->Execute("INSERT INTO N VALUES (" + std::to_string(i) + ")");
    provider->CommitTrans();
    const std::string slow = "SELECT COUNT(*) FROM N AS a, N AS b, N AS c WHERE a.n + b.n + c.n < 0";
    auto error_of = [&](const std::string& batch) {
        try {
            provider->Execute(batch);
        } catch (const ado::ProviderError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    provider->SetCommandTimeout(1);
    EXPECT_EQ(error_of(slow), "Timeout expired. The timeout period elapsed prior to completion of the operation.");
    // The connection goes on: quick statements run under the same limit, the data is intact.
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM N AS a, N AS b WHERE a.n = b.n"), "1000");

    // With a long limit a cancelled statement still says it was cancelled.
    provider->SetCommandTimeout(180);
    std::atomic<bool> running{true};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (running) {
            provider->Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string cancelled = error_of(slow);
    running = false;
    canceller.join();
    EXPECT_EQ(cancelled, "Operation cancelled by user.");
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM N"), "1000");
}

TEST(EmbeddedProvider, DataSurvivesConnectionsOpenedAndClosedAcrossManyFolders) {
    // Files of recent folders stay open between client calls; older folders are let go.
    std::vector<std::unique_ptr<qv::testing::TempHome>> homes;
    for (int i = 0; i < 7; ++i) {
        homes.push_back(std::make_unique<qv::testing::TempHome>());
        auto provider = OpenEmbeddedProvider(ProviderSettings(*homes.back(), "test"));
        provider->Execute("CREATE TABLE T (n int NULL) INSERT INTO T VALUES (" + std::to_string(i) + ")");
    }
    for (int i = 0; i < 7; ++i) {
        auto provider = OpenEmbeddedProvider(ProviderSettings(*homes[static_cast<std::size_t>(i)], "test"));
        EXPECT_EQ(Scalar(*provider, "SELECT n FROM T"), std::to_string(i));
    }
    while (!homes.empty()) homes.pop_back();  // in reverse order of making
}

TEST(EmbeddedProvider, WithoutAFolderTheDatabasesLiveInTheDataFolder) {
    qv::testing::TempHome home;
    ado::ConnectionString settings;
    settings.items = {{"Data Source", std::string(ado::kEmbeddedServer)}, {"Initial Catalog", "northwind"}};
    EXPECT_EQ(DefaultDatabaseFolder(), home.path() / "database");
    CreateDatabaseFiles(home.path() / "database");
    auto provider = OpenEmbeddedProvider(settings);
    EXPECT_EQ(Scalar(*provider, "SELECT DB_NAME()"), "Northwind");
}

}  // namespace
}  // namespace qv::sqlite
