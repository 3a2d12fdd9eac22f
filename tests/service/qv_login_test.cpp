// QvLogIN and QvRecordset: the login outcomes against syslogininfo of the sample database, the account
// remembered per thread, and the recordset holder.
#include <gtest/gtest.h>

#include "foundation/cipher.h"
#include "foundation/query_runner.h"
#include "platform/ado/connection.h"
#include "platform/settings/vb_settings.h"
#include "qvlink/qv_login.h"
#include "qvlink/qv_recordset.h"
#include "road_database.h"
#include "sampledb/sample_database.h"
#include "service/login_state.h"

namespace qv::service::testing {
namespace {

class QvLogINTest : public RoadDatabase {
protected:
    QvLogINTest() { Run("insert into syslogininfo (ID, PassWord) values (N'ALICE', N'Secret1')"); }
    // Opens the sample database as the call's connection, as a request in progress has it.
    void OpenCallConnection() {
        auto connection = ado::Connection::Create();
        connection->Open(sampledb::EmbeddedConnectionString(Home() / "database"));
        foundation::QueryRunner().Conn = connection;
    }
    static void Remember(const std::string& account, const std::string& password) {
        settings::SaveSetting("Drevona", "Clientlog", "ID4", foundation::Crypt().Fun加密(account, false));
        settings::SaveSetting("Drevona", "Clientlog", "ID6", foundation::Crypt().Fun加密(password, false));
    }
};

TEST_F(QvLogINTest, OutcomesOfTheCheck) {
    OpenCallConnection();
    struct Case {
        const char* account;
        const char* password;
        const char* message;
        const char* login_account;  // LoginAccount afterwards
    } cases[] = {
        {" pc01 ", "", "", "PC01"},  // this computer's own name: no table read
        {"alice", "Secret1", "", "ALICE"},
        {"al'ice", "'Secret1'", "", "ALICE"},
        {"alice", "secret1", "密碼錯誤,請重新輸入!", ""},
        {"BOB", "x", "此帳號無法在他台電腦使用,請重新輸入!", ""},
        {"\\管理者", "x", "帳號不能為[ \\管理者 ],請重新輸入!", ""},
        {"\\暫存的", "x", "帳號不能為[ \\暫存的 ],請重新輸入!", ""},
    };
    for (const Case& c : cases) {
        Login().LoginAccount.clear();
        Remember(c.account, c.password);
        QvLogIN login;
        login.GSub_Login();
        EXPECT_EQ(login.get_ErrorMsg(), c.message) << c.account;
        EXPECT_EQ(Login().LoginAccount, c.login_account) << c.account;
    }
}

TEST_F(QvLogINTest, EmptyAccountFallsBackToTheLastSuccessfulOne) {
    OpenCallConnection();
    QvLogIN login;
    login.GSub_Login();  // nothing remembered, nothing accepted yet: the empty account
    EXPECT_EQ(login.get_ErrorMsg(), "帳號不能為[  ],請重新輸入!");
    Remember("alice", "Secret1");
    QvLogIN fresh;
    fresh.GSub_Login();
    EXPECT_EQ(fresh.get_ErrorMsg(), "");
    EXPECT_EQ(Login().LoginAccount, "ALICE");
    settings::DeleteSetting("Drevona", "Clientlog", "ID4");
    QvLogIN defaulted;
    defaulted.GSub_Login();  // the account defaults to ALICE, the password is still remembered
    EXPECT_EQ(defaulted.get_ErrorMsg(), "");
    EXPECT_EQ(Login().LoginAccount, "ALICE");
}

// Only a failure writes the message: after a success the object still shows its last failure's message,
// and a later failure replaces it.
TEST_F(QvLogINTest, ALaterSuccessKeepsTheMessageOfTheLastFailure) {
    OpenCallConnection();
    QvLogIN login;
    Remember("alice", "wrong");
    login.GSub_Login();
    EXPECT_EQ(login.get_ErrorMsg(), "密碼錯誤,請重新輸入!");
    Remember("alice", "Secret1");
    login.GSub_Login();
    EXPECT_EQ(Login().LoginAccount, "ALICE") << "the check succeeded";
    EXPECT_EQ(login.get_ErrorMsg(), "密碼錯誤,請重新輸入!");
    Remember("bob", "x");
    login.GSub_Login();
    EXPECT_EQ(login.get_ErrorMsg(), "此帳號無法在他台電腦使用,請重新輸入!");
    Remember(" pc01 ", "");
    login.GSub_Login();
    EXPECT_EQ(Login().LoginAccount, "PC01");
    EXPECT_EQ(login.get_ErrorMsg(), "此帳號無法在他台電腦使用,請重新輸入!");
}

TEST_F(QvLogINTest, CheckOutsideACallConnectsThroughTheChainAndLetsTheConnectionGo) {
    Remember("alice", "Secret1");
    QvLogIN login;
    login.GSub_Login();
    EXPECT_EQ(login.get_ErrorMsg(), "");
    EXPECT_EQ(Login().LoginAccount, "ALICE");
    EXPECT_FALSE(foundation::QueryRunner().Conn);
}

TEST_F(QvLogINTest, CheckOutsideACallThatCannotConnectReportsWhy) {
    Remember("alice", "Secret1");
    std::filesystem::remove(Home() / "database" / "master.db");
    QvLogIN login;
    login.GSub_Login();
    EXPECT_NE(login.get_ErrorMsg(), "");
    EXPECT_EQ(Login().LoginAccount, "");
    EXPECT_FALSE(foundation::QueryRunner().Conn);
}

TEST(QvRecordsetHolder, ReadBeforeAssignmentMakesOneEmptyClosedRecordset) {
    QvRecordset holder;
    auto first = holder.get_QvRecordset();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->State(), ado::adStateClosed);
    EXPECT_EQ(holder.get_QvRecordset(), first);
    auto other = std::make_shared<ado::Recordset>();
    holder.putref_QvRecordset(other);
    EXPECT_EQ(holder.get_QvRecordset(), other);
    holder.putref_QvRecordset(nullptr);
    EXPECT_NE(holder.get_QvRecordset(), other);
}

}  // namespace
}  // namespace qv::service::testing
