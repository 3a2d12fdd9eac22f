// sysobjects searched by LIKE on its names, as the clean-up lists a computer's scratch tables: the catalogue's
// name index, in SQLite's NOCASE order, is read by ranges only, and every name the pattern matches is found,
// among them names whose leading characters fold to the pattern's only beyond ASCII (the Kelvin sign, the long
// s, full-width letters), names in mixed case, and computer names that hold wildcard characters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;

// The tables made, one of each kind of name the patterns below may meet.
const char* const kTables[] = {
    "PC01_temp2024/06/28 10:00:00新高",  // a scratch table as the screenings name it
    "pc01_TEMP2",                        // mixed case
    "Pc01_tEmP3",
    "PC01_tem",     // too short
    "PC01xtemp4",   // no underscore where the pattern has one
    "PC01_ｔemp5",  // a full-width t inside the pattern's literal lead
    "ＰC01_temp6",  // a full-width P first
    "temp多空評鑑_PC01_2024/06/28 10:00:001",
    "TEMP多空評鑑_pc01_7",
    "temp多空評鑑_PC02_8",
    "Key_1",  // the Kelvin sign, whose lower case is k, first
    "kKy_2",  // the Kelvin sign after an ASCII k
    "KKy_3",
    "kl_4",
    "ſys_5",  // the long s, which folds to s, first
    "sſs_6",
    "sys_7",
    "PC_1[x]_temp9",  // a computer name with wildcard characters, kept literal in the pattern
    "PC_1x_temp10",
    "PCa1[x]_temp11",
    "zzz",
    "台積電",
};

// The patterns searched, as the clean-up writes them for computers "PC01" and "PC_1[x]" and others.
const char* const kPatterns[] = {
    "PC01[_]temp%", "temp多空評鑑[_]PC01[_]%", "kky%",   "key%", "kk%", "sys[_]%",
    "ss%",          "PC[_]1[[]x][_]temp%",     "%temp%", "z%",   "",    "%",
    "_c01%",
};

class ListedNamesTest : public ::testing::Test {
protected:
    ListedNamesTest() : provider_(OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))) {
        for (const char* table : kTables) {
            std::string bracketed;
            for (const char c : std::string(table)) bracketed += c == ']' ? std::string("]]") : std::string(1, c);
            provider_->Execute("CREATE TABLE [" + bracketed + "](甲 int)");
        }
    }
    ~ListedNamesTest() override {
        provider_->Close();
        CloseKeptConnections();
    }

    // The names `query` answers, sorted.
    std::vector<std::string> Names(const std::string& query) {
        std::vector<std::string> names;
        for (const ado::ResultSet& result : provider_->Execute(query))
            for (const auto& row : result.rows) names.push_back(vb::CStr(row[0]));
        std::sort(names.begin(), names.end());
        return names;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(ListedNamesTest, TheListingFindsEveryNameThePatternMatchesRowByRow) {
    for (const char* pattern : kPatterns) {
        SCOPED_TRACE(pattern);
        const std::string literal = std::string("N'") + pattern + "'";
        // Read from a derived table, the names are matched one by one, whatever index the catalogue has.
        const std::vector<std::string> matched =
            Names("SELECT n FROM (SELECT name AS n FROM sysobjects) AS d WHERE n LIKE " + literal);
        EXPECT_EQ(Names("SELECT name FROM sysobjects WHERE name LIKE " + literal), matched);
        EXPECT_EQ(Names("SELECT o.name FROM dbo.sysobjects AS o WHERE (o.name like " + literal + ") or (o.name like " +
                        literal + ")"),
                  matched);
    }
}

TEST_F(ListedNamesTest, TheScratchListingFindsThisComputersTablesInAnyCase) {
    const std::string listing =
        " SELECT name FROM sysobjects WHERE (name like 'PC01[_]temp%') or (name like 'temp多空評鑑[_]PC01[_]%')  ";
    const std::vector<std::string> listed = Names(listing);
    EXPECT_THAT(listed, ::testing::IsSupersetOf({"PC01_temp2024/06/28 10:00:00新高", "pc01_TEMP2", "Pc01_tEmP3",
                                                 "temp多空評鑑_PC01_2024/06/28 10:00:001", "TEMP多空評鑑_pc01_7"}));
    for (const char* other : {"PC01_tem", "PC01xtemp4", "temp多空評鑑_PC02_8", "PC_1[x]_temp9", "zzz"})
        EXPECT_THAT(listed, ::testing::Not(::testing::Contains(other)));
    EXPECT_EQ(Names("SELECT name FROM sysobjects WHERE name LIKE 'PC[_]1[[]x][_]temp%'"),
              std::vector<std::string>{"PC_1[x]_temp9"});
    // The names are read from the catalogue's index by ranges, not compared row by row.
    Statements().keep_texts = true;
    Statements().executed_texts.clear();
    Names(listing);
    Statements().keep_texts = false;
    const auto& executed = Statements().executed_texts;
    EXPECT_TRUE(std::any_of(executed.begin(), executed.end(),
                            [](const std::string& text) { return text.find("tsql_like_bound") != std::string::npos; }));
}

}  // namespace
}  // namespace qv::sqlite
