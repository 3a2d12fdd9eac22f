#include "catalogue/table_catalogue_load.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/well_known_views.h"
#include "catalogue_database.h"
#include "foundation/cipher.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ui/prompter.h"
#include "sampledb/catalogue_rows.h"

namespace qv::catalogue::testing {
namespace {

using foundation::Context;

std::vector<const TableDefinition*> EntriesOf(const std::string& code) {
    std::vector<const TableDefinition*> found;
    for (const auto& e : Catalogue().TableDefinitions)
        if (e.QvMenuId == code) found.push_back(&e);
    return found;
}

const TableDefinition& Entry(const std::string& code) {
    auto found = EntriesOf(code);
    EXPECT_FALSE(found.empty()) << code;
    static const TableDefinition none;
    return found.empty() ? none : *found.front();
}

using CatalogueLoad = CatalogueDatabase;

TEST_F(CatalogueLoad, OneEntryPerSystemRowAndPerJoinedHeaderOfTheUsersLevels) {
    LoadCatalogue();
    std::size_t system_rows = 0;
    for (const auto& row : sampledb::CatalogueRows()) system_rows += row.origin == "S";
    // PC01 sees its own custom table and a second M005 entry from its ("\系統的", PC01) header.
    EXPECT_EQ(Catalogue().TableDefinitions.size(), system_rows + 2);
    EXPECT_EQ(EntriesOf("W001").size(), 1u);
    EXPECT_TRUE(EntriesOf("W002").empty());
    ASSERT_EQ(EntriesOf("M005").size(), 2u);
    // Ordered by 條件名稱 descending within one catalogue row, in stroke order: 甲 (5 strokes) before 乙 (1).
    EXPECT_EQ(EntriesOf("M005")[0]->FieldGroup, "4");
    EXPECT_EQ(EntriesOf("M005")[1]->FieldGroup, "5");
    // System rows come first ('S' before 'U'), in menu order.
    EXPECT_EQ(Catalogue().TableDefinitions.front().QvMenuId, "M002");
    EXPECT_EQ(Catalogue().TableDefinitions.back().QvMenuId, "W001");
}

TEST_F(CatalogueLoad, FillsTheEntriesFromTheirRowsAndHeaders) {
    LoadCatalogue();
    const TableDefinition& daily = Entry("M002");
    EXPECT_EQ(daily.DisplayName, "日收盤表排行");
    EXPECT_EQ(daily.ViewName, "sysdbase");
    EXPECT_EQ(daily.CodeKind, "S");
    EXPECT_EQ(daily.PeriodId, "D");
    EXPECT_TRUE(daily.OnePerPeriod);
    EXPECT_TRUE(daily.Visible);
    EXPECT_EQ(daily.Scope, "\\系統的");
    EXPECT_EQ(daily.FieldGroup, "2");
    EXPECT_EQ(daily.SingleItemField, "收盤價");
    EXPECT_EQ(daily.KeyFields, "股票代號,日期");
    EXPECT_EQ(daily.TableId, "M002");
    EXPECT_EQ(daily.CodeSourceTable, "sysindicall");
    EXPECT_EQ(daily.SourceSql, "<NULL>");
    EXPECT_EQ(daily.FirstDataField, "<NULL>");
    EXPECT_TRUE(daily.SystemVariables.empty());
    // Without a header: column group "0", the system scope; an empty period kind reads "Z".
    const TableDefinition& all = Entry("A058");
    EXPECT_EQ(all.FieldGroup, "0");
    EXPECT_EQ(all.Scope, "\\系統的");
    EXPECT_EQ(all.SingleItemField, "");
    EXPECT_EQ(all.PeriodId, "Z");
    EXPECT_EQ(Entry("M061").IndexStock, "TWA00");
    EXPECT_EQ(Entry("B021").DailyChangeColumn, "漲幅(%)");
    EXPECT_EQ(Entry("B021").DailyCloseColumn, "收盤價");
    // The administrator's header joins at the administrator's level.
    EXPECT_EQ(Entry("M009").Scope, "\\管理者");
    EXPECT_EQ(Entry("M009").FieldGroup, "3");
}

TEST_F(CatalogueLoad, CustomTableTakesItsHeadersNameVisibilityAndBracketedView) {
    LoadCatalogue();
    const TableDefinition& own = Entry("W001");
    EXPECT_EQ(own.DisplayName, "自訂資料表一");
    EXPECT_EQ(own.ViewName, "[sysw001]");
    EXPECT_EQ(own.KeyFields, "<NULL>");
    EXPECT_TRUE(own.Visible);
    EXPECT_EQ(own.Scope, "\\使用者");
    // The header's visibility decides; a non-custom row without keys keeps an empty text.
    Run("update sysclece set 條件自訂是否顯示 = '0' where 條件名稱 = N'自訂資料表一'");
    LoadCatalogue();
    EXPECT_FALSE(Entry("W001").Visible);
    EXPECT_EQ(Entry("MA01").KeyFields, "");
}

TEST_F(CatalogueLoad, TheFourUserLevels) {
    struct Case {
        const char* computer;
        const char* admin;
        std::size_t w001, w002, m005;
        const char* m009_scope;
    };
    const Case cases[] = {
        {"PC01", "\\管理者", 1, 0, 2, "\\管理者"},
        {"PC02", "\\管理者", 0, 1, 1, "\\管理者"},
        {"PC03", "QVADMIN", 0, 0, 1, "\\系統的"},
    };
    for (const Case& c : cases) {
        Context().ComputerName = c.computer;
        Context().AdminName = c.admin;
        LoadCatalogue();
        EXPECT_EQ(EntriesOf("W001").size(), c.w001) << c.computer;
        EXPECT_EQ(EntriesOf("W002").size(), c.w002) << c.computer;
        EXPECT_EQ(EntriesOf("M005").size(), c.m005) << c.computer;
        EXPECT_EQ(Entry("M009").Scope, c.m009_scope) << c.computer;
    }
}

TEST_F(CatalogueLoad, MainTableCodesAreHiddenOnlyInRemoteModes) {
    Context().MainTable = "m001,M438";
    LoadCatalogue();
    EXPECT_TRUE(Entry("M438").Visible);
    EXPECT_TRUE(Entry("M001").Visible);
    Context().AccessMode = "1";
    Context().AdminName = "QVADMIN";
    LoadCatalogue();
    EXPECT_FALSE(Entry("M438").Visible);
    EXPECT_FALSE(Entry("M001").Visible);  // the list is compared ignoring case
    EXPECT_TRUE(Entry("M002").Visible);
    EXPECT_FALSE(Entry("M436").Visible);  // its row is not shown in either mode
}

TEST_F(CatalogueLoad, DelayedOptionsChooseTheQuoteViews) {
    struct Case {
        int close, indicators;
        const char *m002, *m061, *m154, *m080;
    };
    const Case cases[] = {
        {0, 0, "sysdbase", "sysdbasere", "sysdbasere2", "systech"},
        {1, 0, "sysdbaseQuote", "sysdbasereQuote", "sysdbasereQuote2", "systech"},
        {0, 1, "sysdbase", "sysdbasere", "sysdbasere2", "systechQuote"},
    };
    for (const Case& c : cases) {
        Catalogue().DelayedDailyClose = c.close;
        Catalogue().DelayedIndicators = c.indicators;
        LoadCatalogue();
        EXPECT_EQ(Entry("M002").ViewName, c.m002);
        EXPECT_EQ(Entry("M061").ViewName, c.m061);
        EXPECT_EQ(Entry("M154").ViewName, c.m154);
        EXPECT_EQ(Entry("M080").ViewName, c.m080);
        EXPECT_EQ(Catalogue().DailyQuoteView, c.m002);
        EXPECT_EQ(Catalogue().DailyQuoteAdjView, c.m061);
        // Every view chosen exists in the database.
        for (const char* view : {c.m002, c.m061, c.m154, c.m080})
            EXPECT_EQ(Value(std::string("select count(*) from sysobjects where name = '") + view + "'"), "1") << view;
    }
}

TEST_F(CatalogueLoad, SampleViewsCollectCodeSourcesOnceAndEndWithTheGroupFolders) {
    LoadCatalogue();
    const std::vector<std::string> expected = {"sysindicall",   "sysb001", "sysa039",        "sysa059",
                                               "sysa225",       "sysa225", "sysb048",        "sysindexcomp",
                                               "sysindexcomp2", "sysa059", "[sysgroupmain]", "[PC01_sysgroupmain]"};
    EXPECT_EQ(Catalogue().SampleViews, expected);
    ASSERT_EQ(Catalogue().SampleMemberCache.size(), expected.size());
    for (const auto& slot : Catalogue().SampleMemberCache) {
        ASSERT_EQ(slot.size(), 1u);
        EXPECT_TRUE(slot[0].股票代號.empty());
    }
}

TEST_F(CatalogueLoad, CodeSourcesDifferingOnlyInCaseAreCollectedOnce) {
    // M080 comes before M004 in menu order and now names the same view in upper case.
    Run("update sysqan set 代號來源表名稱 = N'" + foundation::Crypt().Fun加密("SYSB001", false) +
        "' where QvMenuId = 'M080'");
    LoadCatalogue();
    const auto& views = Catalogue().SampleViews;
    EXPECT_EQ(std::count(views.begin(), views.end(), "SYSB001"), 1);
    EXPECT_EQ(std::count(views.begin(), views.end(), "sysb001"), 0);
}

TEST_F(CatalogueLoad, FillsTheWellKnownViews) {
    LoadCatalogue();
    const WellKnownViews& views = Views();
    EXPECT_EQ(views.View_A058, "sysindicall");
    EXPECT_EQ(views.View_B001, "sysb001");
    EXPECT_EQ(views.View_A016, "sysa016");
    EXPECT_EQ(views.View_A020, "sysgroupmain");
    EXPECT_EQ(views.View_A036, "sysdisher");
    EXPECT_EQ(views.View_A062, "sysindex");
    EXPECT_EQ(views.View_B021, "sysindexcomp");
    EXPECT_EQ(views.View_M438, "sysm438");
    // In a remote mode the member groups are reached through the administrator's name.
    Context().AccessMode = "1";
    Context().AdminName = "QVADMIN";
    LoadCatalogue();
    EXPECT_EQ(Views().View_A020, "QVADMINsysgroupmain");
    EXPECT_EQ(Catalogue().SampleViews.back(), "[PC01_QVADMINsysgroupmain]");
}

TEST_F(CatalogueLoad, TranslatorCallerAlsoReadsTheVariables) {
    Run("update sysqan set 系統變數 = (select 顯示名稱 from sysqan where QvMenuId = 'M002') where QvMenuId = 'M009'");
    LoadCatalogue();
    EXPECT_EQ(Entry("M009").SystemVariables, "");
    LoadCatalogue("QvTrans");
    EXPECT_EQ(Entry("M009").SystemVariables, "日收盤表排行");
}

TEST_F(CatalogueLoad, FailedQueryKeepsThePreviousCatalogue) {
    LoadCatalogue();
    const std::size_t loaded = Catalogue().TableDefinitions.size();
    Run("drop table sysclece");
    LoadCatalogue();
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Catalogue().TableDefinitions.size(), loaded);
}

TEST_F(CatalogueLoad, EmptyCatalogueShowsTheFatalMessageAndLoadsNoEntry) {
    auto prompter = std::make_shared<ui::ScriptedPrompter>();
    ui::SetPrompter(prompter);
    LoadCatalogue();
    EXPECT_TRUE(prompter->Messages().empty());
    Run("delete from sysqan");
    LoadCatalogue();
    ui::SetPrompter(nullptr);
    EXPECT_TRUE(Catalogue().TableDefinitions.empty());
    EXPECT_TRUE(Catalogue().SampleViews.empty());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].prompt, "錯誤'3'：找不到資料,程式即將結束！");
    EXPECT_EQ(prompter->Messages()[0].title, "錯誤");
    // The fatal message releases the call's connection.
    EXPECT_TRUE(!foundation::QueryRunner().Conn || foundation::QueryRunner().Conn->State() == 0);
}

TEST_F(CatalogueLoad, QuotesInTheUsersNamesStayInsideTheirLiterals) {
    Context().ComputerName = "PC'01";
    LoadCatalogue();
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_TRUE(EntriesOf("W001").empty());
    EXPECT_EQ(Catalogue().SampleViews.back(), "[PC'01_sysgroupmain]");
}

}  // namespace
}  // namespace qv::catalogue::testing
