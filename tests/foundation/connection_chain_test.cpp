#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_fixture.h"
#include "foundation/connection_chain.h"
#include "foundation/connection_settings.h"
#include "foundation/connection_strings.h"
#include "platform/ado/connection_string.h"
#include "platform/settings/vb_settings.h"

namespace qv::foundation {
namespace {

using testing::ChainFixture;
using Names = std::vector<std::string>;

class ConnectionChain : public ChainFixture {
protected:
    ConnectResult Connect(const std::string& server, const std::string& account, const std::string& password,
                          const std::string& port, zip::ZipControl* zip = nullptr) {
        return GFunAry_ConnectServer(server, password, account, "NorthWind", true, "alias", port, zip, false, message_);
    }
    std::string message_;
};

TEST_F(ConnectionChain, TriesEachServerWithEachPortThenTheNamedInstanceAndReportsTheFailure) {
    const ConnectResult result = Connect("A|B", "sa", "pw", "P|Q");
    EXPECT_EQ(Targets(), (Names{"A,P", "A\\Drevona", "A,Q", "A\\Drevona", "B,P", "B\\Drevona", "B,Q", "B\\Drevona"}));
    EXPECT_EQ(result[0], "");
    EXPECT_EQ(result[1], "sa");
    EXPECT_EQ(result[4], "P|Q");
    EXPECT_EQ(message_, "主機未開機或無法連接至主機，請洽系統管理人員！");
    EXPECT_FALSE(QueryRunner().Conn);
    // Two error-log lines per failed open; the password never appears.
    const auto log = ErrorLog();
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(log[0], "[ODBC] Server 'A,P' does not answer.");
    EXPECT_EQ(log[1].rfind("connection exception=", 0), 0u);
    EXPECT_NE(log[1].find("Password=***"), std::string::npos);
    for (const auto& line : log) EXPECT_EQ(line.find("pw;"), std::string::npos) << line;
    EXPECT_NE(LevelLogs().find("連線：Provider=SQLOLEDB.1;Password=***"), std::string::npos);
}

TEST_F(ConnectionChain, FirstSuccessEndsTheSequenceAndReturnsTheValuesPassedIn) {
    Answer("B,P");
    const ConnectResult result = Connect("A|B", "sa", "pw", "P|Q");
    EXPECT_EQ(Targets(), (Names{"A,P", "A\\Drevona", "A,Q", "A\\Drevona", "B,P"}));
    EXPECT_EQ(result, (ConnectResult{"A|B", "sa", "pw", "alias", "P|Q"}));
    ASSERT_TRUE(QueryRunner().Conn);
    EXPECT_EQ(GFunStr_QueryFirstValue("select 1+1", ""), "2");
    EXPECT_EQ(QueryRunner().Conn->ConnectionTimeout(), 6);
    EXPECT_EQ(QueryRunner().Conn->CommandTimeout(), 180);
    EXPECT_EQ(QueryRunner().Conn->CursorLocation(), 3);
    EXPECT_EQ(message_, "");
}

TEST_F(ConnectionChain, StoredSuffixComesFirstAndTheBareServerThatAnswersClearsIt) {
    SaveClientData("serverlink", "\\Drevona");
    Answer("A");
    const ConnectResult result = Connect("A", "sa", "pw", "");
    EXPECT_EQ(Targets(), (Names{"A\\Drevona", "A"}));
    EXPECT_EQ(result[0], "A");
    // The suffix that made the second attempt succeed is stored, enciphered: here the empty text.
    EXPECT_EQ(settings::GetSetting("Drevona", "clientdata", "serverlink", "absent"), Crypt().Fun加密("", false));
    EXPECT_EQ(ReadClientData("serverlink"), "");
}

TEST_F(ConnectionChain, NamedInstanceThatAnswersIsRememberedForTheNextCall) {
    Answer("A\\Drevona");
    Connect("A", "sa", "pw", "1433");
    EXPECT_EQ(ReadClientData("serverlink"), "\\Drevona");
    Connect("A", "sa", "pw", "1433");
    EXPECT_EQ(Targets(), (Names{"A,1433", "A\\Drevona", "A\\Drevona,1433", "A"}));
}

TEST_F(ConnectionChain, ClientDataReadsGiveWhatIsStoredAtTheMoment) {
    for (const char* value : {"S1", "S2|S3", "S1", "伺服器", "", "S1"}) {
        SaveClientData("servername", value);
        SaveClientData("UserPort", value);
        EXPECT_EQ(ReadClientData("servername"), value);
        EXPECT_EQ(ReadClientData("UserPort"), value);
    }
    settings::DeleteSetting("Drevona", "clientdata", "servername");
    EXPECT_EQ(ReadClientData("servername"), "");
}

TEST_F(ConnectionChain, EmptyAccountSkipsTheServersAndStillTriesTheLocalFiles) {
    WriteLocalFile("QvLink.ini", "0", "L0", "", "id0", "pw0");
    WriteLocalFile("QvLink2.ini", "0", "L2", "", "id2", "pw2");
    const ConnectResult result = Connect("A", "", "pw", "P");
    // The file numbered 1 is missing: the one numbered 2 is never reached.
    EXPECT_EQ(Targets(), (Names{"L0"}));
    EXPECT_EQ(result[0], "");
    const auto log = ErrorLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "SQL帳號或密碼為空");
    const std::string levels = LevelLogs();
    EXPECT_NE(levels.find("將使用'" + (Home() / "QvLink.ini").string() + "'連線進行連線"), std::string::npos);
    EXPECT_NE(levels.find(">> 連線：False"), std::string::npos);
}

TEST_F(ConnectionChain, LocalFilesNameTheirProviderFormServerPortAndAccount) {
    WriteLocalFile("QvLink.ini", "0", "L0", "", "id0", "pw0");
    WriteLocalFile("QvLink1.ini", "1", "L1", "1500", "id1", "p;w=1");
    Answer("L1,1500");
    const ConnectResult result = Connect("A", "sa", "pw", "");
    EXPECT_EQ(Targets(), (Names{"A", "A\\Drevona", "L0", "L1,1500"}));
    // A connection through a local file still returns the values passed in.
    EXPECT_EQ(result, (ConnectResult{"A", "sa", "pw", "alias", ""}));
    const ado::ConnectionString& used = Strings().back();
    EXPECT_EQ(used.Get("Provider"), "SQLNCLI11");
    EXPECT_EQ(used.Get("UID"), "id1");
    EXPECT_EQ(used.Get("PWD"), "p;w=1");
    EXPECT_EQ(used.Get("Database"), "NorthWind");
    EXPECT_EQ(Strings()[2].Get("Provider"), "SQLOLEDB.1");
    EXPECT_EQ(Strings()[2].Get("User ID"), "id0");
    EXPECT_NE(LevelLogs().find(">> 連線：True"), std::string::npos);
}

TEST_F(ConnectionChain, StartArchiveIsTheLastResortInLanModeAndItsSuccessIsWrittenBack) {
    WriteStartArchive("S1|S2", "arc", "arcpw", "9", "8080");
    Context().IisPort = "81";
    Answer("S2,9");
    zip::ZipControl zip;
    const ConnectResult result = Connect("A", "sa", "pw", "", &zip);
    EXPECT_EQ(Targets(), (Names{"A", "A\\Drevona", "S1,9", "S1\\Drevona", "S2,9"}));
    EXPECT_EQ(result, (ConnectResult{"S1|S2", "arc", "arcpw", "", "9"}));
    EXPECT_EQ(message_, "");
    EXPECT_EQ(ReadClientData("servername"), "S1|S2");
    EXPECT_EQ(ReadClientData("UserId"), "arc");
    EXPECT_EQ(ReadClientData("UserPwd"), "arcpw");
    EXPECT_EQ(ReadClientData("UserPort"), "9");
    EXPECT_EQ(ReadClientData("IISPort"), "81");
    // The extracted ini file does not stay behind.
    EXPECT_FALSE(std::filesystem::exists(ExtractionFolder() / "qvstart.ini"));
}

TEST_F(ConnectionChain, StartArchiveWithoutServerEndsAtOnceLeavingTheMessageEmpty) {
    WriteStartArchive("", "arc", "arcpw", "9", "");
    zip::ZipControl zip;
    const ConnectResult result = Connect("A", "sa", "pw", "", &zip);
    EXPECT_EQ(Targets(), (Names{"A", "A\\Drevona"}));
    EXPECT_EQ(result[0], "");
    EXPECT_EQ(message_, "");
}

TEST_F(ConnectionChain, SuccessWithoutStartArchiveWritesNothingBack) {
    Answer("A,1");
    Connect("A", "sa", "pw", "1");
    EXPECT_TRUE(settings::GetAllSettings("Drevona", "clientdata").empty());
}

TEST_F(ConnectionChain, RemoteModeUsesTheOleDbFormNeverTheArchiveAndNamesThePort) {
    settings::SaveSetting("Drevona", "clientdata", "Only_TLS1.2", "1");
    WriteStartArchive("S1", "arc", "arcpw", "9", "");
    Context().AccessMode = "Personal";
    zip::ZipControl zip;
    const ConnectResult result = Connect("A", "sa", "pw", "7000", &zip);
    EXPECT_EQ(Targets(), (Names{"A,7000", "A\\Drevona"}));
    EXPECT_EQ(Strings()[0].Get("Provider"), "SQLOLEDB.1");
    EXPECT_FALSE(ConnectionStrings().UseTls12);
    EXPECT_EQ(result[0], "");
    EXPECT_EQ(message_,
              "無法連接至遠端的伺服器，請確認您的網路連線正常後，\r\n且防火牆正確設定讓本程式可與遠端連線"
              "(請開啟Port  7000)，\r\n再重新啟動本程式。");
    message_.clear();
    Connect("A", "sa", "pw", "");
    EXPECT_EQ(message_,
              "無法連接至遠端的伺服器，請確認您的網路連線正常後，\r\n且防火牆正確設定讓本程式可與遠端連線"
              "，\r\n再重新啟動本程式。");
}

TEST_F(ConnectionChain, EmptyServerReturnsAtOnce) {
    message_ = "untouched";
    const ConnectResult result = Connect("", "sa", "pw", "1");
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(result, (ConnectResult{"", "sa", "pw", "alias", "1"}));
    EXPECT_EQ(message_, "untouched");
}

TEST_F(ConnectionChain, EmbeddedSettingsOpenTheEmbeddedDatabaseThroughTheOrdinaryRoad) {
    WriteEmbeddedConnectionSettings();
    // What request preparation reads, in its order.
    const std::string server = ReadClientData("servername");
    EXPECT_EQ(server, "(embedded)");
    EXPECT_EQ(ReadClientData("UserPort"), "");
    EXPECT_EQ(ReadClientData("IISPort"), "0");
    zip::ZipControl zip;
    std::string account, password;
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip, account, password));
    EXPECT_EQ(account, "qvlink");
    const ConnectResult result = Connect(server, account, password, "", &zip);
    EXPECT_EQ(result[0], "(embedded)");
    EXPECT_TRUE(Targets().empty()) << "no server provider is asked";
    ASSERT_TRUE(QueryRunner().Conn);
    EXPECT_EQ(GFunStr_QueryFirstValue("select db_name()", ""), "Northwind");
}

}  // namespace
}  // namespace qv::foundation
