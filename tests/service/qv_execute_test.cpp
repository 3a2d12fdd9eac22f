// The request members of QvConnection end to end on the small sample database: the version probe, the
// "E" prefix, the error rows with their codes and Unusual lines, failing queries, the trace of
// QvExecuteWithLog, QvExecute2, QvExecute3 and QvExecute4, and the usage rows.
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "catalogue/saved_command_sources.h"
#include "foundation/cipher.h"
#include "foundation/connection_settings.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "platform/ado/connection.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "sampledb/sample_database.h"
#include "service/call_log.h"
#include "service/request_road.h"
#include "support/other_process.h"
#include "support/shared_fixture.h"
#include "wizard/wizard_client_options.h"

namespace qv::service::testing {
namespace {

constexpr const char* kListedCloses =
    "select top 3 股票代號,收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> order by 股票代號, 日期";

// The first row of a result as texts.
std::vector<std::string> FirstRow(const ado::RecordsetPtr& recordset) {
    std::vector<std::string> values;
    if (!recordset || recordset->Eof()) return values;
    for (long i = 0; i < recordset->Fields().Count(); ++i) values.push_back(vb::TextOf(recordset->Fields(i).Value()));
    return values;
}

class QvExecuteTest : public RoadDatabase {};

TEST_F(QvExecuteTest, VersionProbeAnswersItsRowWritesNoTableUsageAndLogsASpecialRecord) {
    QvConnection connection;
    std::string kind = "TREE";
    auto rs = connection.QvExecute(kind, "");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(FirstRow(rs), (std::vector<std::string>{"版本：25.2", ""}));
    EXPECT_EQ(rs->Fields(0L).Name(), "股票代號");
    EXPECT_EQ(rs->Fields(1L).Name(), "股票名稱");
    EXPECT_FALSE(rs->ActiveConnection());
    EXPECT_NE(connection.get_ErrorMessage().find("特殊記錄：\r\n　　記錄原因：可能有錯誤訊息\r\n　　查詢語法："),
              std::string::npos)
        << connection.get_ErrorMessage();
    EXPECT_EQ(Value("select count(*) from UseTableTime"), "0");
    EXPECT_EQ(Value("select count(*) from Clients where Program = 'QvLink6' and UserName = 'PC01'"), "1");
}

TEST_F(QvExecuteTest, KindOneAnswersRealRowsAndRecordsItsTable) {
    QvConnection connection;
    std::string kind = "E1";
    auto rs = connection.QvExecute(kind, kListedCloses);
    EXPECT_EQ(kind, "1");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(FirstRow(rs)[0], "1101");
    EXPECT_EQ(rs->Fields(1L).Name(), "收盤價");
    EXPECT_FALSE(rs->ActiveConnection());
    EXPECT_EQ(connection.get_ErrorMessage(), "");
    EXPECT_EQ(Rows("select ProID, FunctionID, QvMenuID, UserName from UseTableTime"),
              (std::vector<std::vector<std::string>>{{"6", "1", "M002", "PC01"}}));
    const std::string general = LevelLog("General");
    for (const char* line :
         {",命令待解析\r\n", ",命令解析完成\r\n", ",統計資料待更新\r\n", ",統計資料更新完成\r\n", ",還原命令待查詢\r\n",
          ",還原命令查詢結束\r\n", ",查詢結果：(2,3)\r\n", ",Name=qvlink、Version="})
        EXPECT_NE(general.find(line), std::string::npos) << line;
    EXPECT_NE(LevelLog("CallFun").find("呼叫方法QvExecute結束"), std::string::npos);
}

struct ErrorRowCase {
    const char* name;
    const char* kind;
    const char* command;
    const char* row_text;      // 股票代號 of the one row
    const char* unusual_line;  // the Unusual line the road logs
    const char* kind_after;
    friend void PrintTo(const ErrorRowCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorRows : public QvExecuteTest, public ::testing::WithParamInterface<ErrorRowCase> {};

TEST_P(ErrorRows, AnswerOneRowLogTheirLineAndASpecialRecord) {
    const ErrorRowCase& c = GetParam();
    QvConnection connection;
    std::string kind = c.kind;
    auto rs = connection.QvExecute(kind, c.command);
    EXPECT_EQ(kind, c.kind_after);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(FirstRow(rs), (std::vector<std::string>{c.row_text, ""}));
    const std::string& message = connection.get_ErrorMessage();
    EXPECT_EQ(message.rfind(std::string(c.unusual_line) + "\r\n", 0), 0u) << message;
    EXPECT_NE(message.find("記錄原因：可能有錯誤訊息"), std::string::npos) << message;
    EXPECT_EQ(Value("select count(*) from UseTableTime"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorRows,
    ::testing::Values(
        ErrorRowCase{"LowerCasePrefix", "e1", kListedCloses, "Error_參數錯誤！:3", "命令待解析：Error_參數錯誤！",
                     "e1"},
        ErrorRowCase{"PrefixAlone", "E", kListedCloses, "Error_參數錯誤！:3", "命令待解析：Error_參數錯誤！", ""},
        ErrorRowCase{"KindNineOutsideQvExecute2", "9", kListedCloses, "Error_參數錯誤！:3",
                     "命令待解析：Error_參數錯誤！", "9"},
        ErrorRowCase{"KindThreeWithoutCommand", "3", "", "Error_參數錯誤！:1", "命令待解析：Error_參數錯誤！", "3"},
        ErrorRowCase{"CustomReportNotFound", "2", "select * from 自訂報表甲", "Error_找不到指定的自訂報表！",
                     "命令解析錯誤：Error_找不到指定的自訂報表！", "2"},
        ErrorRowCase{"SavedFilterNotFound", "3", "基本面篩選,高成長", "Error_找不到指定的進階篩選！:4",
                     "命令解析錯誤：Error_找不到指定的進階篩選！:4", "3"},
        ErrorRowCase{"TranslatorRefusesDelete", "1", "delete from 日收盤表排行",
                     "Error_SQL語法不可以載入DELETE、UPDATE以及必需要有SELECT!",
                     "命令解析錯誤：Error_SQL語法不可以載入DELETE、UPDATE以及必需要有SELECT!", "1"},
        ErrorRowCase{"UnknownTable", "5", "select * from 沒有這張表", "Error_SQL語法錯誤!找不到資料表",
                     "命令解析錯誤：Error_SQL語法錯誤!找不到資料表", "5"}),
    [](const ::testing::TestParamInfo<ErrorRowCase>& info) { return std::string(info.param.name); });

TEST_F(QvExecuteTest, AnErrorEscapingTheRoadStillReleasesTheConnectionAndKeepsTheUnusualLines) {
    const catalogue::SavedCommandSources installed = catalogue::SavedCommands();
    catalogue::SavedCommandSources failing = installed;
    failing.custom_report = [](catalogue::TranslatedCommand&, const std::string&, std::string&) -> std::string {
        LogU("自訂報表讀取失敗");
        vb::Raise(5);
    };
    catalogue::SetSavedCommandSources(failing);
    QvConnection connection;
    connection.put_ErrorMessage("before");
    std::string kind = "2";
    try {
        connection.QvExecute(kind, "select * from 自訂報表甲");
        ADD_FAILURE() << "the call returned";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number, 5);
    }
    catalogue::SetSavedCommandSources(installed);
    EXPECT_FALSE(foundation::QueryRunner().Conn);
    EXPECT_EQ(connection.get_ErrorMessage(), "before");
    EXPECT_EQ(foundation::Logs().UnusualLog, "自訂報表讀取失敗\r\n");
    // The next call that completes hands the line over.
    kind = "TREE";
    connection.QvExecute(kind, "");
    EXPECT_EQ(connection.get_ErrorMessage().rfind("自訂報表讀取失敗\r\n", 0), 0u) << connection.get_ErrorMessage();
}

TEST_F(QvExecuteTest, ASettingAnotherProcessSavesBetweenTwoCallsIsReadByTheSecond) {
    QvConnection connection;
    for (const char* days : {"41", "42"}) {
        ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
            settings::SaveSetting("Drevona", "ClientOptions", "歷史報酬分析精靈預設計算天數", days);
            return true;
        }));
        std::string kind = "1";
        ASSERT_TRUE(connection.QvExecute(kind, kListedCloses));
        EXPECT_EQ(wizard::ClientOptionsOfWizard().DefaultBacktestDays, std::stoi(days));
    }
}

// A call's kept engine connection reads the database files at their paths: files another process put in their
// place since the last call (the sample's own, made again with other closes) are opened afresh by the next call.
TEST_F(QvExecuteTest, DatabaseFilesAnotherProcessReplacesBetweenCallsAreOpenedAfreshByTheNextCall) {
    QvConnection connection;
    const auto newest_close = [&] {
        std::string kind = "1";
        return FirstRow(connection.QvExecute(
            kind, "select top 1 收盤價 from 日收盤表排行 where 股票代號 = '1101' order by 日期 desc"));
    };
    const std::vector<std::string> before = newest_close();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_NE(before[0], "999");
    for (int call = 0; call < 2; ++call) EXPECT_EQ(newest_close(), before);
    const std::filesystem::path folder = Home() / "database";
    ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
        const std::filesystem::path remade = Home() / "remade";
        qv::testing::CopyFolder(TemplateDatabase(), remade);
        auto writer = ado::Connection::Create();
        writer->Open(sampledb::EmbeddedConnectionString(remade));
        writer->Run("UPDATE sysdbase SET 收盤價 = 999 WHERE 股票代號 = '1101'");
        writer->Close();
        // The new file goes in with its log; the old one's log and index go.
        std::filesystem::remove(folder / "northwind.db-shm");
        std::filesystem::rename(remade / "northwind.db-wal", folder / "northwind.db-wal");
        std::filesystem::rename(remade / "northwind.db", folder / "northwind.db");
        return true;
    }));
    EXPECT_EQ(newest_close(), std::vector<std::string>{"999"});
}

TEST_F(QvExecuteTest, KindThreeWithoutCommandStillLogsTheUsageSteps) {
    QvConnection connection;
    std::string kind = "3";
    connection.QvExecute(kind, "");
    const std::string general = LevelLog("General");
    EXPECT_NE(general.find(",命令解析完成\r\n"), std::string::npos);
    EXPECT_NE(general.find(",統計資料更新完成\r\n"), std::string::npos);
}

// A query the translator lets through and the database refuses.
constexpr const char* kFailingCommand = "select 沒有這個欄位 from 日收盤表排行";

TEST_F(QvExecuteTest, FailingQueryHandsItsErrorToTheKindOfTheMembersThatSaySo) {
    QvConnection connection;
    std::string kind = "E1";
    EXPECT_FALSE(connection.QvExecute(kind, kFailingCommand));
    EXPECT_NE(kind.find("沒有這個欄位"), std::string::npos) << kind;
    EXPECT_NE(connection.get_ErrorMessage().find("記錄原因：有查詢錯誤訊息"), std::string::npos);
    EXPECT_NE(connection.get_ErrorMessage().find("　　查詢錯誤：" + kind + "\r\n"), std::string::npos);

    kind = "E1";
    EXPECT_FALSE(connection.QvExecuteWithOutApAuth(kind, kFailingCommand));
    EXPECT_EQ(kind, "1");

    ado::RecordsetPtr held = std::make_shared<ado::Recordset>();
    EXPECT_EQ(connection.QvExecute3("1", kFailingCommand, held), 0);
    EXPECT_FALSE(held);
    // The usage row is written before the query fails.
    EXPECT_EQ(Value("select count(*) from UseTableTime"), "3");
}

TEST_F(QvExecuteTest, WithLogHandsBackTheWholeTraceOfTheCall) {
    QvConnection connection;
    std::string kind = "1";
    std::string log = "earlier";
    ASSERT_TRUE(connection.QvExecuteWithLog(kind, kListedCloses, log));
    std::vector<std::string> steps;
    for (const std::string& line : vb::Split(log, "\r\n"))
        if (!line.empty()) steps.push_back(line.substr(line.find('\t') + 1));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "準備 取得本機呼叫遠端主機方式");
    EXPECT_EQ(steps.back(), "完成 開資料庫Execute");
    auto position = [&](const std::string& step) {
        return std::find(steps.begin(), steps.end(), step) - steps.begin();
    };
    EXPECT_LT(position("完成 新增使用次數table資料"), position("準備 解析Sql字串"));
    EXPECT_LT(position("準備 解析Sql字串"), position("完成 解析Sql字串"));
    EXPECT_LT(position("完成 解析Sql字串"), position("準備 新增使用Table次數"));
    EXPECT_LT(position("完成 新增使用Table次數"), position("準備 開資料庫Execute"));
    EXPECT_LT(position("準備 開資料庫Execute"), static_cast<long>(steps.size()));
}

TEST_F(QvExecuteTest, TranslateOnlyAnswersTheSqlAndNeverQueries) {
    QvConnection connection;
    struct Case {
        const char* kind;
        const char* command;
        std::string sql;
    } cases[] = {
        {"1", "select top 3 * from 日收盤表排行 order by 日期 desc", "select top 3 * from sysdbase order by 日期 desc"},
        {"TREE", "", "select '版本：25.2' as 股票代號,'' as 股票名稱"},
        {"5", "select * from 日收盤表排行", "select 'Error_參數錯誤！:3' as 股票代號,'' as 股票名稱"},
        // Text that does not decipher into filter items selects nothing.
        {"9", "x", "select 股票代號  FROM sysindicall where 股票代號 in ('') order by 股票代號"},
    };
    for (const Case& c : cases) {
        std::string kind = c.kind;
        EXPECT_EQ(connection.QvExecute2(kind, c.command), c.sql) << c.kind;
    }
    EXPECT_EQ(LevelLog("General").find("還原命令待查詢"), std::string::npos);
    EXPECT_EQ(Value("select count(*) from UseTableTime"), "1");
}

// Kind "9" carries a condition's items: a concept ranking answers the SELECT of its stocks. A screening
// whose query fails selects nothing; the inline items have no failure text of their own.
TEST_F(QvExecuteTest, KindNineAnswersItsSelectAndNothingWhenTheScreeningFails) {
    QvConnection connection;
    const std::string items = foundation::Crypt().Fun加密(
        "6^;^概念編號@=@S00202^;^前多少名@=@top 5^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^期間數目@=@1^;^"
        "選股樣本方式@=@1",
        false);
    std::string kind = "9";
    const std::string ranked = connection.QvExecute2(kind, items, false, "20240628");
    ASSERT_EQ(ranked.rfind("select 股票代號  FROM sysindicall where 股票代號 in ('", 0), 0U) << ranked;
    EXPECT_EQ(ranked.find("in ('')"), std::string::npos) << ranked;
    Run("drop table sysdbase");
    kind = "9";
    EXPECT_EQ(connection.QvExecute2(kind, items, false, "20240628"),
              "select 股票代號  FROM sysindicall where 股票代號 in ('') order by 股票代號");
}

// The same concept ranking as items (kind "9") answers alike as the first call of a fresh thread and after
// a kind "3" call on that thread, and as the saved condition of that concept and top 5 does: the five
// largest of the listed stocks, never a market code that takes a place and is dropped afterwards.
TEST_F(QvExecuteTest, KindNineAnswersTheSameWhateverRanBeforeOnTheThread) {
    const std::string items = foundation::Crypt().Fun加密(
        "6^;^概念編號@=@S00202^;^前多少名@=@top 5^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^期間數目@=@1^;^"
        "選股樣本方式@=@1",
        false);
    std::string first, after_kind_three, saved;
    std::thread fresh([&] {
        QvConnection connection;
        std::string kind = "9";
        first = connection.QvExecute2(kind, items, false, "20240628");
        kind = "3";
        saved = connection.QvExecute2(kind, "概念排名篩選/概念排名選股/20240628");
        kind = "9";
        after_kind_three = connection.QvExecute2(kind, items, false, "20240628");
        ResetThreadState();
    });
    fresh.join();
    EXPECT_EQ(first, after_kind_three);
    EXPECT_EQ(first, saved);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\''), 10) << first;
}

TEST_F(QvExecuteTest, KeysetMembersOpenTheSameRecordsetWhateverTypesArePassed) {
    QvConnection connection;
    ado::RecordsetPtr held;
    EXPECT_EQ(connection.QvExecute3("E1", kListedCloses, held, false, ado::adOpenForwardOnly, ado::adLockOptimistic),
              3);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->CursorType(), ado::adOpenKeyset);
    EXPECT_EQ(held->LockType(), ado::adLockReadOnly);
    EXPECT_FALSE(held->ActiveConnection());

    auto rs = connection.QvExecute4("1", kListedCloses, false, ado::adOpenDynamic, ado::adLockPessimistic);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->CursorType(), ado::adOpenKeyset);
    EXPECT_EQ(rs->LockType(), ado::adLockReadOnly);
    EXPECT_EQ(rs->RecordCount(), 3);
}

TEST_F(QvExecuteTest, CountOfQvExecute3StopsAtTheLargestSixteenBitNumber) {
    QvConnection connection;
    ado::RecordsetPtr held;
    const std::int16_t count =
        connection.QvExecute3("1", "select a.股票代號 from 日收盤表排行 a cross join 全部代號表 b", held);
    ASSERT_TRUE(held);
    ASSERT_GT(held->RecordCount(), 32767) << vb::TextOf(held->Fields(0L).Value());
    EXPECT_EQ(count, 32767);
}

TEST_F(QvExecuteTest, FailedPreparationAnswersErrorRowFourWithoutAConnection) {
    // A named server that refuses at once: nothing listens on port 1 of this machine.
    QvConnection connection;
    std::string kind = "1";
    EXPECT_FALSE(connection.QvExecuteWithIP(kind, "127.0.0.1,1", kListedCloses));
    EXPECT_EQ(kind, "1");
    EXPECT_NE(connection.get_ErrorMessage().find("登入驗證失敗：Error_"), std::string::npos)
        << connection.get_ErrorMessage();
    EXPECT_EQ(Value("select count(*) from Clients"), "0");
}

TEST_F(QvExecuteTest, ErrorMessageHoldsOnlyTheLastCallsLines) {
    QvConnection connection;
    connection.put_ErrorMessage("set by the client");
    std::string kind = "e1";
    connection.QvExecute(kind, "x");
    EXPECT_NE(connection.get_ErrorMessage().find("命令待解析："), std::string::npos);
    kind = "1";
    connection.QvExecute(kind, kListedCloses);
    EXPECT_EQ(connection.get_ErrorMessage(), "");
}

TEST_F(QvExecuteTest, UsageListWritesOneRowPerMenuIdButTheCustomTablePlaceholder) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(Home() / "database"));
    foundation::QueryRunner().Conn = connection;
    Sub_RecordTableUsage(",M001,W000,,M020", "PC01", 5);
    Sub_RecordTableUsage("", "PC01", 5);
    EXPECT_EQ(Rows("select ProID, FunctionID, QvMenuID, UserName from UseTableTime"),
              (std::vector<std::vector<std::string>>{{"6", "5", "M001", "PC01"}, {"6", "5", "M020", "PC01"}}));
}

TEST_F(QvExecuteTest, RunTimeErrorNothingHandlesLeavesTheMemberAsComError) {
    // A usage table whose rows cannot take the request's values makes the usage row fail unhandled.
    Run("drop table Clients; create table Clients (Program int NULL, UserName nvarchar(50) NULL, "
        "UseTime datetime NULL, UseLogoutTime datetime NULL)");
    QvConnection connection;
    connection.put_ErrorMessage("before");
    std::string kind = "1";
    try {
        connection.QvExecute(kind, kListedCloses);
        FAIL() << "the member returned";
    } catch (const ComError& error) {
        EXPECT_NE(error.number, 0);
        EXPECT_FALSE(error.description.empty());
    }
    EXPECT_EQ(connection.get_ErrorMessage(), "before");
}

}  // namespace
}  // namespace qv::service::testing
