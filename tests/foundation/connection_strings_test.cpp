#include <gtest/gtest.h>

#include <string>

#include "chain_fixture.h"
#include "foundation/connection_strings.h"
#include "platform/ado/connection_string.h"
#include "platform/settings/vb_settings.h"
#include "qvlink/errors.h"

namespace qv::foundation {
namespace {

using testing::ChainFixture;
using ConnectionStringsTest = ChainFixture;

TEST_F(ConnectionStringsTest, ProviderFormFollowsTheTlsSettingInLanModeOnly) {
    struct Case {
        const char* access_mode;
        const char* only_tls12;  // nullptr: not stored
        const char* provider;
        const char* server_key;
    };
    const Case cases[] = {
        {"", nullptr, "SQLOLEDB.1", "Data Source"},
        {"", "0", "SQLOLEDB.1", "Data Source"},
        {"", "1", "SQLNCLI11", "Server"},
        {"", "True", "SQLNCLI11", "Server"},
        {"Personal", "1", "SQLOLEDB.1", "Data Source"},
    };
    for (const auto& c : cases) {
        settings::DeleteSetting("Drevona", "clientdata", "Only_TLS1.2");
        if (c.only_tls12) settings::SaveSetting("Drevona", "clientdata", "Only_TLS1.2", c.only_tls12);
        Context().AccessMode = c.access_mode;
        const auto parsed = ado::ParseConnectionString(GFunStr_BuildConnectString("sa", "pw", "NorthWind", "srv,1433"));
        EXPECT_EQ(parsed.Get("Provider"), c.provider) << c.access_mode << "/" << (c.only_tls12 ? c.only_tls12 : "-");
        EXPECT_EQ(parsed.Get(c.server_key), "srv,1433");
        EXPECT_EQ(parsed.items.back().first, c.server_key) << "the server comes last";
    }
}

TEST_F(ConnectionStringsTest, ExactTextsOfBothForms) {
    EXPECT_EQ(SqlOleDbConnectString("sa", "pw", "NorthWind", "srv"),
              "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=False;User ID=sa;Initial Catalog=NorthWind;"
              "Data Source=srv");
    EXPECT_EQ(SqlNcli11ConnectString("sa", "pw", "NorthWind", "srv"),
              "Provider=SQLNCLI11;DataTypeCompatibility=80;UID=sa;PWD=pw;Database=NorthWind;Server=srv");
}

TEST_F(ConnectionStringsTest, ValuesWithSeparatorsStayInsideTheirKey) {
    const std::string text = SqlOleDbConnectString("o'neil", "a;Data Source=evil", "NorthWind", "srv");
    const auto parsed = ado::ParseConnectionString(text);
    EXPECT_EQ(parsed.Get("Password"), "a;Data Source=evil");
    EXPECT_EQ(parsed.Get("User ID"), "o'neil");
    EXPECT_EQ(parsed.Get("Data Source"), "srv");
}

TEST_F(ConnectionStringsTest, BadTlsSettingIsAConversionError) {
    settings::SaveSetting("Drevona", "clientdata", "Only_TLS1.2", "yes");
    try {
        GFunStr_BuildConnectString("sa", "pw", "NorthWind", "srv");
        FAIL() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 13);
    }
}

TEST_F(ConnectionStringsTest, FailedOpenLogsTwoLinesWithoutThePasswordAndLeavesConnEmpty) {
    EXPECT_FALSE(FunBool_OpenConnection(SqlOleDbConnectString("sa", "secret", "NorthWind", "nowhere")));
    EXPECT_FALSE(QueryRunner().Conn);
    const auto log = ErrorLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "[ODBC] Server 'nowhere' does not answer.");
    EXPECT_EQ(log[1],
              "connection exception=Provider=SQLOLEDB.1;Password=***;Persist Security Info=False;User ID=sa;"
              "Initial Catalog=NorthWind;Data Source=nowhere");
}

TEST_F(ConnectionStringsTest, EitherFormReachesTheEmbeddedDatabase) {
    for (const char* only_tls12 : {"0", "1"}) {
        settings::SaveSetting("Drevona", "clientdata", "Only_TLS1.2", only_tls12);
        ASSERT_TRUE(FunBool_OpenConnection(GFunStr_BuildConnectString("qvlink", "pw", "NorthWind", "(embedded)")))
            << only_tls12;
        EXPECT_EQ(GFunStr_QueryFirstValue("select db_name()", ""), "Northwind");
    }
    EXPECT_TRUE(Targets().empty()) << "no server provider is asked";
}

TEST_F(ConnectionStringsTest, OpeningReplacesTheCurrentConnection) {
    ASSERT_TRUE(FunBool_OpenConnection(SqlOleDbConnectString("sa", "pw", "NorthWind", "(embedded)")));
    const auto first = QueryRunner().Conn;
    ASSERT_TRUE(FunBool_OpenConnection(SqlOleDbConnectString("sa", "pw", "NorthWind", "(embedded)")));
    EXPECT_NE(QueryRunner().Conn, first);
    EXPECT_EQ(first->State(), ado::adStateClosed);
}

}  // namespace
}  // namespace qv::foundation
