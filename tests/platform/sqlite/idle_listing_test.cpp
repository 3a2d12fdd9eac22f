// A connection kept idle in its process's pool stays in master's list of open connections without being
// shown by master.dbo.sysprocesses: taken again it is shown again without a write to master, closed for
// good its row goes. Its mark of being in use is its own process's, on this very data folder: another
// process sees it, a copy of the folder does not, and a list made before rows could be marked is given the
// column and read as before.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/embedded_provider.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

namespace fs = std::filesystem;
using testing::ProviderSettings;
using testing::Scalar;

constexpr const char* kMakersConnections =
    "SELECT count(hostname) as 所用筆數 From master.dbo.sysprocesses WHERE (hostname = 'PC01') AND "
    "program_name IN('Drevona','QvExcel','QvDOINDEX') ";

// The rows of master's list as the file holds them, read past the engine.
std::string ListedRows(const fs::path& folder) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2((folder / "database" / "master.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT group_concat(program_name || ':' || spid, ' ') FROM tsql_connections", -1,
                       &statement, nullptr);
    std::string rows;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        rows = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return rows;
}

// The makers' connections a child of fork() counts through a connection of its own, opened as `program`;
// -1 when it could not count them.
int CountedByAChild(const qv::testing::TempHome& home, const std::string& program) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        int count = 255;
        try {
            auto connection = OpenEmbeddedProvider(ProviderSettings(home, program));
            count = std::stoi(Scalar(*connection, kMakersConnections));
            connection->Close();
        } catch (...) {
        }
        ::_exit(count);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

class IdleListing : public ::testing::Test {
protected:
    IdleListing() { CloseKeptConnections(); }
    ~IdleListing() override { CloseKeptConnections(); }

    std::unique_ptr<ado::Provider> Open(const qv::testing::TempHome& home, const std::string& program) {
        return OpenEmbeddedProvider(ProviderSettings(home, program));
    }

    qv::testing::TempHome home_;
};

TEST_F(IdleListing, AConnectionIdleInThePoolIsNotShownAndIsShownAgainWhenTakenWithoutAWriteToMaster) {
    auto excel = Open(home_, "QvExcel");
    auto index = Open(home_, "QvDOINDEX");
    EXPECT_EQ(Scalar(*excel, kMakersConnections), "2");
    const std::string listed = ListedRows(home_.path());
    index->Close();
    EXPECT_EQ(Scalar(*excel, kMakersConnections), "1");
    EXPECT_EQ(ListedRows(home_.path()), listed);
    auto again = Open(home_, "QvDOINDEX");
    EXPECT_EQ(Scalar(*excel, kMakersConnections), "2");
    EXPECT_EQ(ListedRows(home_.path()), listed);  // the same row, spid and all
    again->Close();
    excel->Close();
    // Closed for good, the connections leave the list.
    CloseKeptConnections();
    EXPECT_EQ(ListedRows(home_.path()), "");
}

TEST_F(IdleListing, AnotherProcessSeesTheConnectionsInUseAndNotTheIdleOnes) {
    auto excel = Open(home_, "QvExcel");
    Open(home_, "QvDOINDEX")->Close();
    EXPECT_EQ(CountedByAChild(home_, "reader"), 1);
    excel->Close();
}

TEST_F(IdleListing, AChildOfForkMarksItsOwnConnectionAndLeavesItsParentsMarkHeld) {
    auto excel = Open(home_, "QvExcel");
    EXPECT_EQ(Scalar(*excel, kMakersConnections), "1");
    EXPECT_EQ(CountedByAChild(home_, "QvDOINDEX"), 2);  // the parent's connection and the child's own
    EXPECT_EQ(Scalar(*excel, kMakersConnections), "1");
    excel->Close();
    auto reader = Open(home_, "reader");
    EXPECT_EQ(Scalar(*reader, kMakersConnections), "0");
    reader->Close();
}

TEST_F(IdleListing, ACopyOfTheDataFolderShowsNoneOfTheOriginalsConnections) {
    auto excel = Open(home_, "QvExcel");
    Open(home_, "QvDOINDEX")->Close();
    qv::testing::TempHome copy;
    fs::remove_all(copy.path() / "database");
    fs::copy(home_.path() / "database", copy.path() / "database", fs::copy_options::recursive);
    auto reader = Open(copy, "reader");
    EXPECT_EQ(Scalar(*reader, kMakersConnections), "0");
    EXPECT_EQ(Scalar(*reader, "SELECT count(*) FROM master.dbo.sysprocesses"), "1");
    reader->Close();
    excel->Close();
}

TEST_F(IdleListing, AListMadeBeforeRowsCouldBeMarkedIsGivenTheColumn) {
    Open(home_, "setup")->Close();  // makes the database files
    CloseKeptConnections();
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((home_.path() / "database" / "master.db").c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "ALTER TABLE tsql_connections DROP COLUMN marked", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // A row of another client process that still runs (this one's parent), listed before marks.
        const std::string row = "INSERT INTO tsql_connections(pid, hostname, program_name) VALUES (" +
                                std::to_string(::getppid()) + ", 'PC01', 'Drevona')";
        EXPECT_EQ(sqlite3_exec(raw, row.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    auto excel = Open(home_, "QvExcel");
    Open(home_, "QvDOINDEX")->Close();
    EXPECT_EQ(Scalar(*excel, kMakersConnections), "2");  // the parent's row and this one, not the idle one
    excel->Close();
}

}  // namespace
}  // namespace qv::sqlite
