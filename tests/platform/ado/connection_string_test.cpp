#include "platform/ado/connection_string.h"

#include <gtest/gtest.h>

#include "hand_built.h"
#include "platform/ado/ado_errors.h"

namespace qv::ado {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

TEST(ConnectionString, ParsesKeysValuesAndQuotes) {
    struct Case {
        const char* text;
        Items items;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv,1433;Initial Catalog=Northwind;User ID=sa;Password=pw",
         {{"Provider", "SQLOLEDB.1"},
          {"Data Source", "srv,1433"},
          {"Initial Catalog", "Northwind"},
          {"User ID", "sa"},
          {"Password", "pw"}}},
        {"Data Source=host\\SQLEXPRESS ; Password = 'a;b=c' ;",
         {{"Data Source", "host\\SQLEXPRESS"}, {"Password", "a;b=c"}}},
        {"Password=\"say \"\"hi\"\"\";X=1", {{"Password", "say \"hi\""}, {"X", "1"}}},
        {"Password='it''s'", {{"Password", "it's"}}},
        {"Password=' padded '", {{"Password", " padded "}}},
        {"a==b=1;;  ;Empty=", {{"a=b", "1"}, {"Empty", ""}}},
        {"Application Name=選股;password=x;PASSWORD=y", {{"Application Name", "選股"}, {"password", "y"}}},
        {"", {}},
    };
    // Each text twice in a row: a text parsed again gives the same items.
    for (const auto& c : cases)
        for (int again = 0; again < 2; ++again) EXPECT_EQ(ParseConnectionString(c.text).items, c.items) << c.text;
}

TEST(ConnectionString, MalformedTextRaisesTheInitializationStringError) {
    for (const char* text : {"Password='open", "Data Source", "=x", "Password='a'b;", "Name;x=1"}) {
        EXPECT_EQ(ParseConnectionString("Data Source=s").items, (Items{{"Data Source", "s"}}));
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(testing::ErrorNumberOf([&] { ParseConnectionString(text); }), kErrConnectionStringFormat) << text;
    }
}

TEST(ConnectionString, FormattedValuesNeverStartANewKey) {
    const Items items = {{"Data Source", "(embedded)"},
                         {"Password", "x;Data Source=evil"},
                         {"User ID", "o'neil"},
                         {"Quote", "say \"hi\" it's"},
                         {"Blank", " lead"},
                         {"Eq", "a=b"},
                         {"a=b", "plain"},
                         {"Empty", ""}};
    ConnectionString original{items};
    const std::string text = FormatConnectionString(original);
    EXPECT_EQ(ParseConnectionString(text).items, items) << text;
    EXPECT_EQ(FormatConnectionString(ConnectionString{{{"Provider", "SQLOLEDB.1"}, {"Data Source", "srv,1433"}}}),
              "Provider=SQLOLEDB.1;Data Source=srv,1433");
    EXPECT_EQ(testing::ErrorNumberOf([] { FormatConnectionString(ConnectionString{{{"a;b", "1"}}}); }), kErrArguments);
}

TEST(ConnectionString, RedactPasswordHidesOnlyThePassword) {
    struct Case {
        const char* text;
        const char* redacted;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=secret;User ID=sa", "Provider=SQLOLEDB.1;Password=***;User ID=sa"},
        {"User ID=sa;PWD='a;b''c';X=1", "User ID=sa;PWD=***;X=1"},
        {"password = \"x\" ; Data Source=s", "password = *** ; Data Source=s"},
        {"Data Source=s", "Data Source=s"},
        {"Data Source=s;Password='unclosed;User ID=sa", "Data Source=s;Password=***"},
        {"Password=", "Password=***"},
    };
    for (const auto& c : cases)
        for (int again = 0; again < 2; ++again) EXPECT_EQ(RedactPassword(c.text), c.redacted) << c.text;
}

}  // namespace
}  // namespace qv::ado
