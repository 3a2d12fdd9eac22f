// Request preparation on the sample database: the log folder from the App Paths key, the trace of a
// successful preparation, the permission list reloaded only for kinds "1" and "5", the client options
// handed to the wizard, the one read transaction of its reads and none left open after it, and the explicit
// server that cannot be reached.
#include "service/request_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "foundation/request_context.h"
#include "foundation/settings_stores.h"
#include "platform/settings/registry.h"
#include "platform/settings/vb_settings.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "road_database.h"
#include "service/client_options.h"
#include "support/other_process.h"
#include "wizard/wizard_client_options.h"

namespace qv::service::testing {
namespace {

TEST(LogFolder, ComesFromTheDesktopProgramsPathOrTheApplicationData) {
    struct Case {
        const char* program_path;  // nullptr: no App Paths entry
        std::string log_dir;
    } cases[] = {
        {"C:\\Program Files\\Drevona\\Drevona.exe", "C:\\Program Files\\Drevona"},
        {"/opt/drevona/bin/drevona", "/opt/drevona/bin"},
        {"Drevona.exe", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        qv::testing::TempHome home;
        ResetThreadState();
        if (c.program_path) settings::WriteRegistry(kAppPathsKey, c.program_path);
        Sub_InitLogFolder();
        const std::string expected = c.program_path ? c.log_dir : (home.path() / "qvlink").string();
        EXPECT_EQ(foundation::Context().LogDir, expected) << (c.program_path ? c.program_path : "(none)");
    }
    ResetThreadState();
}

// Without an App Paths entry the log folder is the component's folder in the application data of the moment,
// made whenever it is missing.
TEST(LogFolder, FollowsTheApplicationDataOfTheMomentAndIsMadeWhenMissing) {
    qv::testing::TempHome home;
    ResetThreadState();
    const char* const before = std::getenv("APPDATA");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    for (const char* name : {"first", "first", "second", "first"}) {
        const std::filesystem::path data = home.path() / name;
        ::setenv("APPDATA", data.c_str(), 1);
        std::filesystem::remove_all(data);
        Sub_InitLogFolder();
        EXPECT_EQ(foundation::Context().LogDir, (data / "qvlink").string()) << name;
        EXPECT_TRUE(std::filesystem::is_directory(data / "qvlink")) << name;
    }
    if (saved)
        ::setenv("APPDATA", saved->c_str(), 1);
    else
        ::unsetenv("APPDATA");
    ResetThreadState();
}

class PreparationTest : public RoadDatabase {};

TEST_F(PreparationTest, SuccessfulPreparationTracesEveryStepAndLoadsPermissionsForKindsOneAndFive) {
    Sub_InitLogFolder();
    ASSERT_TRUE(FunBool_PrepareRequest("1", "", true, ""));
    const auto lines = vb::Split(foundation::Context().Trace, "\r\n");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().substr(lines.front().find('\t') + 1), "準備 取得本機呼叫遠端主機方式");
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].find('\t') + 1), "完成 新增使用次數table資料");
    EXPECT_EQ(foundation::Context().ComputerName, "PC01");
    EXPECT_EQ(foundation::Context().AdminName, "\\管理者");
    EXPECT_EQ(foundation::Context().ServerTime.size(), 19u);
    ASSERT_FALSE(catalogue::Catalogue().TablePermissions.empty());

    // Other kinds keep the list the previous call left.
    catalogue::Catalogue().TablePermissions.resize(1);
    for (const char* kind : {"TREE", "2", "3"}) {
        ASSERT_TRUE(FunBool_PrepareRequest(kind, "", true, "")) << kind;
        EXPECT_EQ(catalogue::Catalogue().TablePermissions.size(), 1u) << kind;
    }
    ASSERT_TRUE(FunBool_PrepareRequest("5", "", true, ""));
    EXPECT_GT(catalogue::Catalogue().TablePermissions.size(), 1u);
    EXPECT_EQ(Value("select count(*) from Clients where Program = 'QvLink6'"), "5");
}

// What the preparation reads after the connect (the environment's setting and the server time, the options
// kept in the database, the catalogue and the usage table) is read in one read transaction, which ends before
// the usage record is written. Settings written since the last call are read there again.
TEST_F(PreparationTest, ReadsInOneReadTransactionUntilTheUsageRecordIsWritten) {
    Sub_InitLogFolder();
    ASSERT_TRUE(FunBool_PrepareRequest("1", "", true, ""));
    foundation::GSub_SaveSysData("QvQuote", "TYPE", "Other", "x");
    sqlite::StatementTally& tally = sqlite::Statements();
    tally = {};
    tally.keep_texts = true;
    ASSERT_TRUE(FunBool_PrepareRequest("1", "", true, ""));
    const std::vector<std::string> texts = tally.executed_texts;
    tally = {};
    const auto write = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("INSERT INTO \"northwind\".\"Clients\"");
    });
    ASSERT_NE(write, texts.end());
    EXPECT_EQ(std::count(texts.begin(), write, "BEGIN"), 1);
    EXPECT_EQ(std::count(texts.begin(), write, "COMMIT"), 1);
    EXPECT_TRUE(std::any_of(texts.begin(), write,
                            [](const std::string& text) { return text.find("sysdata") != std::string::npos; }));
}

TEST_F(PreparationTest, TheWizardReceivesTheUsersDefaultPeriodAndWhetherDayRecordsAreStored) {
    Sub_InitLogFolder();
    settings::SaveSetting("Drevona", "ClientOptions", "歷史報酬分析精靈預設計算天數", "30");
    settings::SaveSetting("Drevona", "ClientOptions", "儲存決策紀錄", "0");
    ASSERT_TRUE(FunBool_PrepareRequest("1", "", true, ""));
    EXPECT_EQ(wizard::ClientOptionsOfWizard().DefaultBacktestDays, 30);
    EXPECT_EQ(wizard::ClientOptionsOfWizard().SaveDecisionRecords, 0);
}

TEST_F(PreparationTest, UnreachableExplicitServerEndsWithItsTraceLineAndNoUsageRow) {
    Sub_InitLogFolder();
    EXPECT_FALSE(FunBool_PrepareRequest("1", "", true, "127.0.0.1,1"));
    const std::string& trace = foundation::Context().Trace;
    EXPECT_NE(trace.find("\t錯誤 "), std::string::npos) << trace;
    EXPECT_EQ(trace.find("取得產生表格資料定義表資料"), std::string::npos);
    EXPECT_EQ(foundation::Context().ServerName, "127.0.0.1,1");
    EXPECT_EQ(Value("select count(*) from Clients"), "0");
}

TEST_F(PreparationTest, ServerWideOptionsAnotherProcessChangesBetweenCallsAreReadByTheNextCall) {
    Sub_InitLogFolder();
    ASSERT_TRUE(FunBool_PrepareRequest("3", "", true, ""));
    for (const std::string minutes : {"16", "17"}) {
        // Each round changes two rows the preparation reads in one go, and its usage row is written after.
        ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
            Home() / "database" / "northwind.db",
            "DELETE FROM sysdata WHERE appname IN ('DrevonaServer', 'QvQuote') AND keyname = 'TIME';"
            "INSERT INTO sysdata (appname, sectionname, keyname, setting) VALUES "
            "('DrevonaServer', 'TYPE', 'TIME', '" +
                minutes + "'), ('QvQuote', 'TYPE', 'TIME', '" + minutes + "');"));
        ASSERT_TRUE(FunBool_PrepareRequest("3", "", true, ""));
        EXPECT_EQ(ClientOptions().ServerTimeSetting, minutes);
        EXPECT_EQ(ClientOptions().QuoteTime, minutes);
    }
    EXPECT_EQ(Value("select count(*) from Clients where Program = 'QvLink6'"), "3");
}

// After a call's preparation this process holds no read transaction on the file, also when the usage record,
// whose write ends the preparation's reading, cannot be written (its table renamed by another program): a
// writer in another process then folds the whole log back into the file and empties it, which a reader still
// on the log would keep it from doing.
TEST_F(PreparationTest, NoReadTransactionOutlastsThePreparationWithOrWithoutItsUsageRecord) {
    Sub_InitLogFolder();
    const std::filesystem::path file = Home() / "database" / "northwind.db";
    const char* const changes[] = {nullptr, "ALTER TABLE Clients RENAME TO Clients_舊"};
    int round = 0;
    for (const char* change : changes) {
        SCOPED_TRACE(change ? change : "(none)");
        if (change) {
            ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(file, change));
        }
        ASSERT_TRUE(FunBool_PrepareRequest("1", "", true, ""));
        const std::string key = "R" + std::to_string(++round);
        ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
            file, "INSERT INTO sysdata (appname, sectionname, keyname, setting) VALUES ('探查', 'TYPE', '" + key +
                      "', '1'); PRAGMA wal_checkpoint(TRUNCATE)"));
        EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);
    }
}

}  // namespace
}  // namespace qv::service::testing
