#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "foundation/embedded_database.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/scratch_tables.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "service/usage_records.h"
#include "support/manual_clock.h"
#include "support/other_process.h"

namespace qv::service {
namespace {

using foundation::Context;
using foundation::QueryRunner;

class UsageRecords : public ::testing::Test {
protected:
    UsageRecords() {
        db_.Run(
            "create table Clients (Program nvarchar(50), UserName nvarchar(50), UseTime datetime, "
            "UseLogoutTime datetime)");
        db_.Run(
            "create table UseTableTime (ProID smallint, FunctionID smallint, QvMenuID nvarchar(10), "
            "UserName nvarchar(50))");
    }
    ~UsageRecords() override {
        for (auto& connection : others_) connection->Close();
        ui::SetYieldHook({});
    }

    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        auto recordset = QueryRunner().Conn->Execute(sql);
        for (; !recordset->Eof(); recordset->MoveNext()) {
            std::vector<std::string> row;
            for (long i = 0; i < recordset->Fields().Count(); ++i) {
                const auto& value = recordset->Fields(i).Value();
                row.push_back(value.IsNull() ? "NULL" : vb::CStr(value));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Table names of the database, sorted.
    std::vector<std::string> Tables() {
        std::vector<std::string> names;
        for (const auto& row : Rows("select name from sysobjects where xtype = 'U'")) names.push_back(row[0]);
        std::sort(names.begin(), names.end());
        return names;
    }

    void CreateTable(const std::string& name) { db_.Run("create table [" + name + "] (x int)"); }

    // Another connection of a maker's program from `host`, as master.dbo.sysprocesses lists it.
    void OpenProgramConnection(const std::string& program, const std::string& host) {
        auto connection = ado::Connection::Create();
        connection->Open("Provider=SQLOLEDB.1;Data Source=(embedded);Application Name=" + program +
                         ";Workstation ID=" + host + ";Database Folder=" + (db_.Home() / "database").string());
        others_.push_back(connection);
    }

    foundation::testing::EmbeddedDatabase db_;
    std::vector<ado::ConnectionPtr> others_;
};

TEST_F(UsageRecords, ClientsRowTakesTheCallStampAndTheServerClock) {
    Context().ServerTime = "2024/03/15 09:30:00";
    Sub_WriteUsageRecord("QvLink6", "PC01", "", "");
    Sub_WriteUsageRecord("▲", "PC01", "bg", "");
    Sub_WriteUsageRecord("QvLink6", "PC02", "", "now");
    Context().ServerTime = "2024/03/16 10:05:09";
    Sub_WriteUsageRecord("QvLink6", "PC01", "", "");
    const auto rows = Rows(
        "select Program, UserName, CONVERT(char(19), UseTime, 120), "
        "CONVERT(char(19), UseLogoutTime, 120) from Clients");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "QvLink6");
    EXPECT_EQ(rows[0][1], "PC01");
    EXPECT_EQ(rows[0][2], "2024-03-15 09:30:00");
    EXPECT_NE(rows[0][3], "2024-03-15 09:30:00") << "logout time is the server's time now";
    EXPECT_EQ(rows[1][0], "▲_bg");
    EXPECT_EQ(rows[2][2], rows[2][3]) << "a time mode uses the server's time for both";
    EXPECT_EQ(rows[1][2], "2024-03-15 09:30:00") << "the same stamp again";
    EXPECT_EQ(rows[3][2], "2024-03-16 10:05:09") << "the next call's stamp";
}

TEST_F(UsageRecords, MissingTablesWriteNothingAndRaiseNothing) {
    db_.Run("drop table Clients");
    db_.Run("drop table UseTableTime");
    Context().ServerTime = "2024/03/15 09:30:00";
    EXPECT_NO_THROW(Sub_WriteUsageRecord("QvLink6", "PC01", "", ""));
    EXPECT_FALSE(QueryRunner().QueryOk);
    EXPECT_NO_THROW(Sub_AddTableUse(6, 1, "A001", "PC01"));
    EXPECT_FALSE(QueryRunner().QueryOk);
}

TEST_F(UsageRecords, TableUseRowsCarryTheirFourValues) {
    Sub_AddTableUse(6, 1, "A001", "PC01");
    Sub_AddTableUse(6, 5, "B002", "PC01");
    EXPECT_EQ(Rows("select ProID, FunctionID, QvMenuID, UserName from UseTableTime"),
              (std::vector<std::vector<std::string>>{{"6", "1", "A001", "PC01"}, {"6", "5", "B002", "PC01"}}));
}

TEST_F(UsageRecords, ARowAskedAgainIsWrittenAgainAndTheNextRowWithItsOwnValues) {
    for (const short function_id : {1, 1, 5, 1}) Sub_AddTableUse(6, function_id, "A001", "PC01");
    Context().ServerTime = "2024/03/15 09:30:00";
    for (const char* user : {"PC01", "PC01", "PC02"}) Sub_WriteUsageRecord("QvLink6", user, "", "");
    EXPECT_EQ(Rows("select ProID, FunctionID, QvMenuID, UserName from UseTableTime"),
              (std::vector<std::vector<std::string>>{{"6", "1", "A001", "PC01"},
                                                     {"6", "1", "A001", "PC01"},
                                                     {"6", "5", "A001", "PC01"},
                                                     {"6", "1", "A001", "PC01"}}));
    EXPECT_EQ(Rows("select Program, UserName, CONVERT(char(19), UseTime, 120) from Clients"),
              (std::vector<std::vector<std::string>>{{"QvLink6", "PC01", "2024-03-15 09:30:00"},
                                                     {"QvLink6", "PC01", "2024-03-15 09:30:00"},
                                                     {"QvLink6", "PC02", "2024-03-15 09:30:00"}}));
}

TEST_F(UsageRecords, AValueTooLongForItsColumnFailsAsTheRowsFillingStep) {
    // The table-use row is written without the value whose step failed; the [Clients] row is not written
    // and the error reaches the caller.
    Sub_AddTableUse(6, 1, "A0123456789", "PC01");
    EXPECT_EQ(Rows("select ProID, FunctionID, QvMenuID, UserName from UseTableTime"),
              (std::vector<std::vector<std::string>>{{"6", "1", "NULL", "PC01"}}));
    Context().ServerTime = "2024/03/15 09:30:00";
    EXPECT_ANY_THROW(Sub_WriteUsageRecord("QvLink6", std::string(51, 'P'), "", ""));
    EXPECT_EQ(Rows("select count(*) from Clients"), (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(UsageRecords, ServerNowReadsTheServerAndFallsBackToTheLocalClock) {
    const std::string now = FunStr_ServerNow();
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(now[4], '/');
    EXPECT_EQ(now[13], ':');
    foundation::Sub_CloseConnection(QueryRunner().Conn);
    qv::testing::ScopedClock clock({2024, 3, 5, 8, 7, 6, 0});
    EXPECT_EQ(FunStr_ServerNow(), "2024/03/05 08:07:06");
}

// The server's datetime keeps its time in steps of .000, .003 and .007 seconds, so a clock at .999 reads as
// the next second (the next day at midnight's eve); the text in style 120 then drops the fraction.
TEST_F(UsageRecords, ServerNowIsTheServersDatetimeToTheSecond) {
    struct Case {
        platform::LocalTime clock;
        std::string stamp;
    };
    const Case cases[] = {
        {{2024, 3, 5, 8, 7, 6, 0}, "2024/03/05 08:07:06"},
        {{2024, 3, 5, 8, 7, 6, 998}, "2024/03/05 08:07:06"},
        {{2024, 3, 5, 8, 7, 6, 999}, "2024/03/05 08:07:07"},
        {{2024, 12, 31, 23, 59, 59, 999}, "2025/01/01 00:00:00"},
    };
    qv::testing::ScopedClock clock;
    for (const Case& c : cases) {
        clock->Set(c.clock);
        QueryRunner().QueryOk = false;
        QueryRunner().LastQueryError = "an earlier failure";
        int yields = 0;
        ui::SetYieldHook([&] { ++yields; });
        EXPECT_EQ(FunStr_ServerNow(), c.stamp);
        ui::SetYieldHook({});
        // Read as any statement is: its outcome recorded, one yield after it.
        EXPECT_TRUE(QueryRunner().QueryOk);
        EXPECT_EQ(QueryRunner().LastQueryError, "");
        EXPECT_EQ(yields, 1);
        // The same second as the statement gives on the connection.
        const auto read = Rows("SELECT CONVERT(char(19),GETDATE(),120) as 日期");
        ASSERT_EQ(read.size(), 1u);
        std::string text = c.stamp;
        std::replace(text.begin(), text.end(), '/', '-');
        EXPECT_EQ(read[0][0], text);
    }
}

TEST_F(UsageRecords, LikeLiteralBracketsTheWildcards) {
    EXPECT_EQ(LikeLiteral("PC_1%[x]"), "PC[_]1[%][[]x]");
    EXPECT_EQ(LikeLiteral("台北01"), "台北01");
}

TEST_F(UsageRecords, CleanUpDropsOnlyThisComputersScratchTables) {
    const std::string stamp = "2024/03/15 10:00:00";
    const std::string older = "2024/03/14 09:00:00";
    const std::vector<std::string> mine_now = {"PC_1_temp" + stamp + "A", "temp多空評鑑_PC_1_" + stamp + "1"};
    const std::vector<std::string> mine_older = {"PC_1_temp" + older + "A", "temp多空評鑑_PC_1_" + older + "1"};
    // Names that an unescaped "_" would also match, and a table that only shares the suffix.
    const std::vector<std::string> others = {"PCX1_temp" + stamp + "A", "temp多空評鑑_PCX1_" + stamp + "1",
                                             "PC_1Xtemp" + stamp + "A", "OTHER_temp" + stamp};
    struct Case {
        int program_connections;  // of the maker's programs from this computer
        std::vector<std::string> dropped;
    };
    std::vector<std::string> all_mine = mine_now;
    all_mine.insert(all_mine.end(), mine_older.begin(), mine_older.end());
    const Case cases[] = {{0, all_mine}, {1, all_mine}, {2, mine_now}};
    for (const auto& c : cases) {
        for (const auto& name : mine_now) CreateTable(name);
        for (const auto& name : mine_older) CreateTable(name);
        for (const auto& name : others) CreateTable(name);
        const auto before = Tables();
        for (int i = 0; i < c.program_connections; ++i) OpenProgramConnection(i % 2 ? "QvExcel" : "Drevona", "PC_1");
        OpenProgramConnection("Drevona", "PCX1");  // another computer's program counts for nothing

        Context().ComputerName = "PC_1";
        Context().ServerTime = stamp;
        QueryRunner().ExecuteMode = "1";
        GSub_DropHostTempTables();
        EXPECT_EQ(QueryRunner().ExecuteMode, "1");

        std::vector<std::string> expected;
        for (const auto& name : before) {
            if (std::find(c.dropped.begin(), c.dropped.end(), name) == c.dropped.end()) expected.push_back(name);
        }
        EXPECT_EQ(Tables(), expected) << c.program_connections << " connections";
        for (auto& connection : others_) connection->Close();
        others_.clear();
        for (const auto& name : Tables()) {
            if (name != "Clients" && name != "UseTableTime") db_.Run("drop table [" + name + "]");
        }
    }
}

TEST_F(UsageRecords, CallsInTheSameSecondNameTheirScratchTablesApart) {
    Context().ComputerName = "PC1";
    Context().ServerTime = "2024/03/15 10:00:00";
    foundation::TagNewCall();
    const std::string first = foundation::HostScratchTableName("樣本暫存表");
    const std::string first_evaluation = foundation::EvaluationScratchTableName(1);
    foundation::TagNewCall();
    EXPECT_NE(foundation::HostScratchTableName("樣本暫存表"), first);
    EXPECT_NE(foundation::EvaluationScratchTableName(1), first_evaluation);
    // The readable form stays: computer, "_temp", server time, then the call's tag and the suffix.
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(first.rfind("PC1_temp2024/03/15 10:00:00(" + pid + "-", 0), 0u) << first;
    EXPECT_TRUE(first.ends_with(")樣本暫存表")) << first;
    EXPECT_EQ(first_evaluation.rfind("temp多空評鑑_PC1_2024/03/15 10:00:00(" + pid + "-", 0), 0u) << first_evaluation;
}

// A process of this machine that runs until it is stopped, and one that has ended.
struct OtherProcesses {
    pid_t live = 0;
    pid_t ended = 0;
    OtherProcesses() {
        live = ::fork();
        if (live == 0) {
            ::pause();
            ::_exit(0);
        }
        ended = ::fork();
        if (ended == 0) ::_exit(0);
        ::waitpid(ended, nullptr, 0);
    }
    ~OtherProcesses() {
        ::kill(live, SIGKILL);
        ::waitpid(live, nullptr, 0);
    }
};

TEST_F(UsageRecords, CleanUpNeverDropsATableOfACallThatStillRuns) {
    const OtherProcesses processes;
    const std::string stamp = "2024/03/15 10:00:00";
    Context().ComputerName = "PC1";
    Context().ServerTime = stamp;
    foundation::TagNewCall();
    const std::vector<std::string> mine = {foundation::HostScratchTableName("A"),
                                           foundation::EvaluationScratchTableName(1)};
    const auto tagged = [&](pid_t pid, int call) {
        return "PC1_temp" + stamp + "(" + std::to_string(pid) + "-" + std::to_string(call) + ")A";
    };
    // A call of another process that runs, another call of this process, and the leftovers of a process
    // that ended and of a call without a tag.
    const std::vector<std::string> live = {tagged(processes.live, 1), tagged(::getpid(), 999999)};
    const std::vector<std::string> left_over = {tagged(processes.ended, 1), "PC1_temp" + stamp + "B"};
    struct Case {
        int program_connections;
        std::vector<std::string> kept;
    };
    std::vector<std::string> kept_narrow = live;
    kept_narrow.insert(kept_narrow.end(), left_over.begin(), left_over.end());
    const Case cases[] = {{0, live}, {2, kept_narrow}};
    for (const Case& c : cases) {
        for (const auto& group : {mine, live, left_over})
            for (const auto& name : group) CreateTable(name);
        for (int i = 0; i < c.program_connections; ++i) OpenProgramConnection("Drevona", "PC1");
        GSub_DropHostTempTables();
        std::vector<std::string> expected = c.kept;
        expected.insert(expected.end(), {"Clients", "UseTableTime"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tables(), expected) << c.program_connections << " connections";
        for (auto& connection : others_) connection->Close();
        others_.clear();
        for (const auto& name : Tables())
            if (name != "Clients" && name != "UseTableTime") db_.Run("drop table [" + name + "]");
    }
}

TEST_F(UsageRecords, CleanUpDropsTheScratchTablesMadeSinceItLastFoundNone) {
    Context().ComputerName = "PC1";
    Context().ServerTime = "2024/03/15 10:00:00";
    const std::filesystem::path folder = db_.Home() / "database";
    for (const bool other_process : {false, true}) {
        GSub_DropHostTempTables();  // finds none
        const std::string name = "PC1_temp2024/03/15 10:00:00" + std::string(other_process ? "B" : "A");
        if (other_process) {
            ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                auto connection = ado::Connection::Create();
                connection->Open("Provider=SQLOLEDB.1;Data Source=(embedded);Database Folder=" + folder.string());
                connection->Run("create table [" + name + "] (x int)");
                connection->Close();
                return true;
            }));
        } else {
            CreateTable(name);
        }
        ASSERT_EQ(Tables().size(), 3u);
        GSub_DropHostTempTables();
        EXPECT_EQ(Tables(), (std::vector<std::string>{"Clients", "UseTableTime"})) << other_process;
    }
}

TEST_F(UsageRecords, CleanUpWithoutAComputerNameDropsNothing) {
    CreateTable("_temp2024/03/15 10:00:00A");
    CreateTable("temp多空評鑑__2024/03/15 10:00:00 1");
    CreateTable("PC9_temp2024/03/15 10:00:00A");
    const auto before = Tables();
    Context().ComputerName = "";
    Context().ServerTime = "2024/03/15 10:00:00";
    GSub_DropHostTempTables();
    EXPECT_EQ(Tables(), before);
}

TEST_F(UsageRecords, CleanUpLetsTheMessageLoopRunAtEveryTwentiethName) {
    Context().ComputerName = "PC1";
    Context().ServerTime = "2024/03/15 10:00:00";
    for (int i = 0; i < 45; ++i) CreateTable("PC1_temp2024/03/15 10:00:00_" + std::to_string(i));
    int yields = 0;
    ui::SetYieldHook([&] { ++yields; });
    GSub_DropHostTempTables();
    ui::SetYieldHook({});
    EXPECT_EQ(Tables(), (std::vector<std::string>{"Clients", "UseTableTime"}));
    // One yield after each statement run (count, listing, 45 drops), and two of the loop's own.
    EXPECT_EQ(yields, 2 + 45 + 2);
}

}  // namespace
}  // namespace qv::service
