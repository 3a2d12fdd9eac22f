#include "catalogue/sample_members.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/user_group_tables.h"
#include "catalogue/well_known_views.h"
#include "catalogue_database.h"
#include "conditions/condition_lists.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/vb/text.h"
#include "support/error_number.h"

namespace qv::catalogue::testing {
namespace {

class SampleMembersTest : public CatalogueDatabase {
protected:
    SampleMembersTest() { LoadCatalogue(); }

    std::int16_t IndexOf(const std::string& view) {
        const std::vector<std::string>& views = Catalogue().SampleViews;
        const auto found = std::find(views.begin(), views.end(), view);
        EXPECT_NE(found, views.end()) << view;
        return static_cast<std::int16_t>(found - views.begin());
    }

    // The quoted codes of `sql`'s first column joined by commas.
    std::string QuotedCodes(const std::string& sql) {
        std::vector<std::string> codes;
        for (const auto& row : Rows(sql)) codes.push_back("'" + row[0] + "'");
        return vb::Join(codes, ",");
    }

    static std::vector<std::string> Codes(const std::string& list) {
        std::vector<std::string> codes = vb::Split(list, ",");
        std::sort(codes.begin(), codes.end());
        return codes;
    }
};

TEST_F(SampleMembersTest, ASampleIsReadIntoTheCacheInItsOrderAndItsClassedMembersAreRecorded) {
    const std::int16_t k = IndexOf("sysb001");
    Sub_BuildSamples(k);
    const auto& cache = Catalogue().SampleMemberCache;
    const auto rows = Rows("select 股票代號, 股票名稱, 類別, 英文名稱 from sysb001 order by 股票代號");
    ASSERT_GE(cache[k].size(), rows.size() + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(cache[k][r].股票代號, rows[r][0]);
        EXPECT_EQ(cache[k][r].股票名稱, rows[r][1]);
        EXPECT_EQ(cache[k][r].上市上櫃, rows[r][2] == "NULL" ? "" : rows[r][2]);
        EXPECT_EQ(cache[k][r].英文名稱, rows[r][3] == "NULL" ? "" : rows[r][3]);
    }
    EXPECT_EQ(cache[k][rows.size()].股票代號, "");
    // Every sample has room for the largest one read so far, plus one empty row.
    for (const auto& sample : cache) EXPECT_EQ(sample.size(), rows.size() + 1);
    // A member without a class is cached but not listed.
    const std::string listed = QuotedCodes("select 股票代號 from sysb001 where 類別 <> '' order by 股票代號");
    EXPECT_EQ(FunAry_SampleCodes("B001")[0], listed);
    EXPECT_EQ(FunAry_SampleCodes("B001")[1], listed);
    EXPECT_LT(listed.size(), QuotedCodes("select 股票代號 from sysb001 order by 股票代號").size());

    // A loaded sample is not read again within the request; the next catalogue load empties the cache.
    Run("DELETE FROM sysb001");
    Sub_BuildSamples(k);
    EXPECT_EQ(FunAry_SampleCodes("B001")[0], listed);
    LoadCatalogue();
    EXPECT_EQ(Catalogue().SampleMemberCache[k].size(), 1u);
    Sub_BuildSamples(k);
    EXPECT_EQ(FunAry_SampleCodes("B001")[0], "");
}

TEST_F(SampleMembersTest, ASampleWhoseFirstCodeIsEmptyIsReadAgainByEveryBuild) {
    Run("INSERT INTO sysa225 (股票代號, 股票名稱) VALUES ('', N'無代號')");
    const std::int16_t k = IndexOf("sysa225");
    Sub_BuildSamples(k);
    EXPECT_EQ(FunAry_SampleCodes("A225")[0], "'','3105','6488','8069'");
    Run("INSERT INTO sysa225 (股票代號, 股票名稱) VALUES ('9999', N'新')");
    Sub_BuildSamples(k);
    EXPECT_EQ(FunAry_SampleCodes("A225")[0], "'','3105','6488','8069','9999'");
    // The selection was taken from the first list only: it is set while it is empty.
    EXPECT_EQ(FunAry_SampleCodes("A225")[1], "'','3105','6488','8069'");
}

TEST_F(SampleMembersTest, TheConditionSampleHoldsTheUsersLevelsOfNoKindNamedWithTheirLevel) {
    const std::string view = Views().View_A039;
    ASSERT_EQ(view, "sysa039");
    Sub_BuildSamples2(view);
    const MemberDictionary& members = SampleMembers().StockInfoDictionary.at(view);
    // The system's, the administrator's, and this computer's shown and temporary conditions of kind
    // "0" or none; the hidden one, another computer's and those of other kinds are left out.
    std::vector<std::string> codes;
    for (const auto& [code, member] : members) codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"S00601", "S00602", "S00603", "S00606"}));
    EXPECT_EQ(members.at("S00602").名稱, "管理者條件(\\管理者)");
    EXPECT_EQ(members.at("S00606").名稱, "暫存條件乙(\\暫存的)");
    EXPECT_EQ(members.at("S00603").系統類別, "1");
    EXPECT_EQ(members.at("S00603").英文名稱, "");
    // S00601 is listed at two levels: the dictionary and its member list take it once.
    EXPECT_EQ(Codes(FunAry_SampleCodes("A039")[0]),
              (std::vector<std::string>{"'S00601'", "'S00602'", "'S00603'", "'S00606'"}));

    // The member cache keeps both rows, and so does its member list.
    LoadCatalogue();
    const std::int16_t k = IndexOf(view);
    Sub_BuildSamples(k);
    EXPECT_EQ(Codes(FunAry_SampleCodes("A039")[0]),
              (std::vector<std::string>{"'S00601'", "'S00601'", "'S00602'", "'S00603'", "'S00606'"}));
    EXPECT_EQ(Catalogue().SampleMemberCache[k][5].股票代號, "");
}

TEST_F(SampleMembersTest, TheConditionSampleFollowsTheComputerName) {
    foundation::Context().ComputerName = "PC02";
    Sub_BuildSamples2("sysa039");
    const MemberDictionary& members = SampleMembers().StockInfoDictionary.at("sysa039");
    EXPECT_EQ(members.count("S00605"), 1u);
    EXPECT_EQ(members.count("S00607"), 1u);
    EXPECT_EQ(members.count("S00603"), 0u);
    EXPECT_EQ(members.count("S00606"), 0u);
}

TEST_F(SampleMembersTest, IndexAndDecisionSamplesListTheVisibleSavedConditionsOfTheirFace) {
    ConditionSources sources;
    sources.condition_list = &conditions::FunStr_ConditionListSql;
    SetConditionSources(sources);
    const auto& dictionaries = SampleMembers().StockInfoDictionary;
    // Compiled indices of fixed members (face H) and dynamic ones (face O, the B022 table).
    Sub_BuildSamples2(Views().View_B021);
    ASSERT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
    const MemberDictionary& fixed = dictionaries.at("sysindexcomp");
    EXPECT_EQ(fixed.at("S00130").名稱, "水泥半導體指數");
    EXPECT_EQ(fixed.count("S00131"), 1u);
    EXPECT_EQ(fixed.count("S00132"), 0u);
    Sub_BuildSamples2("SYSINDEXCOMP2");
    EXPECT_EQ(dictionaries.at("SYSINDEXCOMP2").at("S00132").名稱, "上櫃樣本動態指數");
    EXPECT_EQ(dictionaries.at("SYSINDEXCOMP2").count("S00130"), 0u);
    // The decision sample lists the saved conditions of face B: as many as the user sees.
    Sub_BuildSamples2(Views().View_B050);
    ASSERT_TRUE(foundation::QueryRunner().QueryOk);
    const auto decisions = dictionaries.find("sysb050");
    const std::size_t listed = decisions == dictionaries.end() ? 0 : decisions->second.size();
    EXPECT_EQ(listed, Rows(conditions::FunStr_ConditionListSql(Views().View_A036, "'B'", "", "sysclece",
                                                               "\\系統的,\\管理者,\\使用者", "NULL", ""))
                          .size());
    // The member lists are recorded with the samples.
    EXPECT_NE(FunAry_SampleCodes("B021")[0].find("'S00130'"), std::string::npos);
}

TEST_F(SampleMembersTest, GroupFolderEntriesOnlyHaveTheirTablesMadeSureOf) {
    const std::vector<std::string>& views = Catalogue().SampleViews;
    ASSERT_GE(views.size(), 2u);
    const std::string own = views.back();
    EXPECT_EQ(own, GroupFolderEntries()[1]);
    EXPECT_EQ(own, "[PC01_sysgroupmain]");
    Run("DROP VIEW [PC01_sysgroupmain]");
    Sub_BuildSamples(static_cast<std::int16_t>(views.size() - 1));
    EXPECT_EQ(Catalogue().SampleMemberCache.back()[0].股票代號, "");
    EXPECT_EQ(Value("select count(*) from sysobjects where name = 'PC01_sysgroupmain'"), "1");
    Sub_BuildSamples2("[pc01_SYSGROUPMAIN]");
    EXPECT_EQ(SampleMembers().StockInfoDictionary.count("[pc01_SYSGROUPMAIN]"), 0u);
}

TEST_F(SampleMembersTest, RefreshBuildsTheFirstSampleOfTheViewIgnoringCase) {
    Sub_RefreshSampleByView("SYSA225");
    EXPECT_EQ(FunAry_SampleCodes("A225")[0], "'3105','6488','8069'");
    Sub_RefreshSampleByView("no_such_view");
    EXPECT_EQ(qv::testing::ErrorNumberOf([] { Sub_BuildSamples(-1); }), 9);
    EXPECT_EQ(
        qv::testing::ErrorNumberOf([] { Sub_BuildSamples(static_cast<std::int16_t>(Catalogue().SampleViews.size())); }),
        9);
}

TEST_F(SampleMembersTest, AFailedMemberQueryRecordsNothingAndTheNextBuildReadsAgain) {
    const std::int16_t k = IndexOf("sysa225");
    Run("SELECT * INTO sysa225_away FROM sysa225\nDROP TABLE sysa225");
    Sub_BuildSamples(k);
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(FunAry_SampleCodes("A225")[0], "");
    Run("SELECT * INTO sysa225 FROM sysa225_away");
    Sub_BuildSamples(k);
    EXPECT_EQ(FunAry_SampleCodes("A225")[0], "'3105','6488','8069'");
}

}  // namespace
}  // namespace qv::catalogue::testing
