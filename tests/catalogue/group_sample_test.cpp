#include "catalogue/group_sample.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/user_level_filter.h"
#include "catalogue_database.h"
#include "foundation/request_context.h"
#include "qvlink/errors.h"

namespace qv::catalogue::testing {
namespace {

class GroupSampleTest : public CatalogueDatabase {
protected:
    GroupSampleTest() { LoadCatalogue(); }

    static TableDefinition& Entry(const std::string& code) {
        for (TableDefinition& e : Catalogue().TableDefinitions)
            if (e.QvMenuId == code) return e;
        throw std::runtime_error("no entry " + code);
    }
};

TEST_F(GroupSampleTest, ASampleBecomesCurrentWithItsMembersReadFromItsView) {
    GSub_定義群組樣本變數("A225");
    EXPECT_EQ(SampleMembers().GroupSampleSource, "'3105','6488','8069'");
    EXPECT_EQ(SampleMembers().GroupSampleSelection, "'3105','6488','8069'");
    // A stored selection is what the next call makes current; the current sample does not change.
    Sub_SetGroupSampleVar("A225", "'6488'");
    EXPECT_EQ(SampleMembers().GroupSampleSelection, "'3105','6488','8069'");
    GSub_定義群組樣本變數("A225");
    EXPECT_EQ(SampleMembers().GroupSampleSource, "'3105','6488','8069'");
    EXPECT_EQ(SampleMembers().GroupSampleSelection, "'6488'");
}

TEST_F(GroupSampleTest, TheAllStocksAndMA07PairsAndMASamplesTakeWhatIsStored) {
    SampleMemberState& state = SampleMembers();
    GSub_定義群組樣本變數("");
    EXPECT_EQ(state.GroupSampleSource, "");  // nothing loaded on this thread yet
    state.AllStocksCodes = "'1101','2330'";
    Sub_SetGroupSampleVar("", "'2330'");
    GSub_定義群組樣本變數("");
    EXPECT_EQ(state.GroupSampleSource, "'1101','2330'");
    EXPECT_EQ(state.GroupSampleSelection, "'2330'");

    // Only the first four characters name MA07.
    Sub_SetGroupSampleVar("MA07甲", "'2603'");
    EXPECT_EQ(state.MA07Selection, "'2603'");
    GSub_定義群組樣本變數("MA07");
    EXPECT_EQ(state.GroupSampleSource, "");
    EXPECT_EQ(state.GroupSampleSelection, "'2603'");

    // MA01 to MA06 are never read: they take the lists their entry holds.
    Entry("MA03").SampleAllCodes = "'2330','2454'";
    Entry("MA03").SampleSelectedCodes = "'2454'";
    GSub_定義群組樣本變數("MA03");
    EXPECT_EQ(state.GroupSampleSource, "'2330','2454'");
    EXPECT_EQ(state.GroupSampleSelection, "'2454'");
    // Written in lower case it is no MA code: it is looked up (ignoring case) like any sample.
    GSub_定義群組樣本變數("ma03");
    EXPECT_EQ(state.GroupSampleSource, "'2330','2454'");
    // An unknown code empties both texts.
    GSub_定義群組樣本變數("Z999");
    EXPECT_EQ(state.GroupSampleSource, "");
    EXPECT_EQ(state.GroupSampleSelection, "");
}

TEST_F(GroupSampleTest, AnErrorComesBackAs999WithItsDescription) {
    // A member cache that no longer matches the sample views: building A225 indexes past its end.
    Catalogue().SampleMemberCache.clear();
    try {
        GSub_定義群組樣本變數("A225");
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 999);
        EXPECT_EQ(e.description, "定義群組樣本-Subscript out of range");
    }
}

TEST_F(GroupSampleTest, SampleKindCodes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "1"},    {"MA07", "L"},    {"", "0"},        {"0", "0"},    {"MA06", "0"},
        {"A039", "4"}, {"MA03", "MA03"}, {"ma07", "MA07"}, {"B001", "1"}, {"Z999", ""},
    };
    for (const auto& [code, kind] : cases) EXPECT_EQ(FunStr_SampleKindCode(code), kind) << code;
}

TEST_F(GroupSampleTest, UserLevelFilters) {
    struct Case {
        std::string sample;
        std::string selector;
        std::string filter;
        std::string sample_after;
    };
    const std::vector<Case> cases = {
        {"", "",
         "(權限='\\系統的' or 權限='\\管理者' or (權限='\\使用者' and 使用者名稱='PC01' And 是否顯示=1) or "
         "(權限='\\暫存的' and 使用者名稱='PC01')) and (種類='0' or 種類 is null) ",
         ""},
        {"A039", "",
         "(權限='\\系統的' or 權限='\\管理者' or (權限='\\使用者' and 使用者名稱='PC01' And 是否顯示=1) or "
         "(權限='\\暫存的' and 使用者名稱='PC01')) and (種類='4') ",
         "A039"},
        {"MA07", "", "", "MA07"},
        {"MA07", "*\\系統的", "(權限='\\系統的') and (種類='0' or 種類 is null) ", ""},
        {"1", "*\\管理者", "(權限='\\管理者') and (種類='1') ", "1"},
        {"B001", "*\\使用者", "(權限='\\使用者' and 使用者名稱='PC01' ) and (種類='1') ", "B001"},
        // A selector of no known form leaves the levels empty, which the server refuses.
        {"", "*\\其他", "() and (種類='0' or 種類 is null) ", ""},
    };
    for (Case c : cases) {
        std::string sample = c.sample;
        std::string selector = c.selector;
        const std::string filter = FunStr_UserLevelFilter(sample, selector);
        if (!c.filter.empty()) {
            EXPECT_EQ(filter, c.filter) << c.sample << " " << c.selector;
        }
        EXPECT_EQ(sample, c.sample_after);
    }
    std::string sample = "MA07";
    std::string selector;
    EXPECT_NE(FunStr_UserLevelFilter(sample, selector).find("(種類='L') "), std::string::npos);
}

TEST_F(GroupSampleTest, TheComputerNameStaysOneValueInTheFilter) {
    foundation::Context().ComputerName = "PC'01";
    std::string sample;
    std::string selector = "*\\使用者";
    EXPECT_EQ(FunStr_UserLevelFilter(sample, selector),
              "(權限='\\使用者' and 使用者名稱='PC''01' ) and (種類='0' or 種類 is null) ");
    // The condition sample's member query runs with it.
    Sub_BuildSamples2("sysa039");
    EXPECT_TRUE(SampleMembers().StockInfoDictionary.count("sysa039"));
}

}  // namespace
}  // namespace qv::catalogue::testing
