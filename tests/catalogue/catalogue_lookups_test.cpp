#include "catalogue/catalogue_lookups.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue_database.h"
#include "foundation/query_runner.h"
#include "sampledb/catalogue_rows.h"

namespace qv::catalogue::testing {
namespace {

using CatalogueLookups = CatalogueDatabase;

TEST_F(CatalogueLookups, StandardMatchIgnoresCaseAndTakesTheFirstEntry) {
    LoadCatalogue();
    const std::string w001 = sampledb::CatalogueId("W001");
    struct Case {
        std::string key;
        std::string view;
    };
    const Case cases[] = {
        {"M002", "sysdbase"},
        {"m002", "sysdbase"},                        // code, case ignored
        {"Ｍ００２", "sysdbase"},                    // code, width ignored
        {sampledb::CatalogueId("M009"), "sysmian"},  // id
        {"W001" + w001, "[sysw001]"},                // code followed by id
        {"w001" + w001, "[sysw001]"},
        {"", "sysb001"},  // empty key: the all-stocks sample
        {"M999", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FunStr_TableDefViewName(c.key), c.view) << c.key;
    // Two entries of M005: data of the one loaded first.
    EXPECT_EQ(FunRec_TableDef("M005").FieldGroup, "4");
    EXPECT_EQ(FunRec_TableDef("M999").QvMenuId, "");
    EXPECT_FALSE(FunRec_TableDef("M999").Visible);
    EXPECT_EQ(FunStr_TableDefIndexStock("m061"), "TWA00");
    EXPECT_EQ(FunStr_TableDefPeriodId("M009"), "M");
    EXPECT_EQ(FunStr_TableDefPeriodId("A058"), "Z");
    EXPECT_EQ(FunStr_TableDefSampleCode("A225"), "2");
}

TEST_F(CatalogueLookups, DailyCloseCompanionDefaults) {
    LoadCatalogue();
    struct Case {
        const char* key;
        const char* code;
        const char* change;
        const char* close;
    };
    const Case cases[] = {
        {"M999", "M061", "漲幅(%)", "收盤價"},  // no entry
        {"M002", "M061", "漲幅(%)", "收盤價"},  // entry without a companion
        {"B021", "B021", "漲幅(%)", "收盤價"},  // its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FunStr_TableDefDailyQvMenuId(c.key), c.code) << c.key;
        EXPECT_EQ(FunStr_TableDefDailyChangeCol(c.key), c.change) << c.key;
        EXPECT_EQ(FunStr_TableDefDailyCloseCol(c.key), c.close) << c.key;
        EXPECT_EQ(FunStr_TableDefDailyOtherCol(c.key), "") << c.key;
    }
    // A stock sample names the columns of its class's daily close that capped picks rank by.
    EXPECT_EQ(FunStr_TableDefDailyOtherCol("B001"), "收盤價|總市值(億)|成交量|股本(百萬)|本益比");
}

TEST_F(CatalogueLookups, SampleListsAreRecordedOnTheMatchingEntry) {
    LoadCatalogue();
    EXPECT_EQ(FunStr_SampleOrderColumn(""), "股票代號");
    EXPECT_EQ(FunStr_SampleOrderColumn("SYSA225"), "股票代號");  // code kind S
    EXPECT_EQ(FunStr_SampleOrderColumn("sysa059"), "代號");      // code kind Z
    EXPECT_EQ(FunStr_SampleOrderColumn("sysw001"), "股票代號");  // matched in brackets
    EXPECT_EQ(FunStr_SampleOrderColumn("sysnothing"), "");
    Sub_SetSampleCodes("sysa225", "'3105','6488','8069'");
    EXPECT_EQ(FunAry_SampleCodes("A225")[0], "'3105','6488','8069'");
    EXPECT_EQ(FunAry_SampleCodes("A225")[1], "'3105','6488','8069'");
    // A selection already made stays; only the member list changes.
    Sub_SetSampleSelection("A225", "'3105'");
    Sub_SetSampleCodes("sysa225", "'3105','6488'");
    EXPECT_EQ(FunAry_SampleCodes("a225")[0], "'3105','6488'");
    EXPECT_EQ(FunAry_SampleCodes("a225")[1], "'3105'");
    EXPECT_EQ(FunAry_SampleCodes("M999")[0], "");
    EXPECT_TRUE(FunBool_TableDefFlag("b001"));
    EXPECT_FALSE(FunBool_TableDefFlag("B999"));
}

TEST_F(CatalogueLookups, CodeColumnComparesTheCodeExactly) {
    LoadCatalogue();
    EXPECT_EQ(FunStr_CodeColumn(""), "股票代號");
    EXPECT_EQ(FunStr_CodeColumn("M002"), "股票代號");
    EXPECT_EQ(FunStr_CodeColumn("m002"), "代號");  // the standard match would find M002
    EXPECT_EQ(FunStr_CodeColumn("A063"), "代號");
    EXPECT_EQ(FunStr_CodeColumn("M999"), "代號");
    EXPECT_EQ(FunRec_SampleDef("A225").ViewName, "sysa225");
    EXPECT_EQ(FunRec_SampleDef("a225").ViewName, "");
}

TEST_F(CatalogueLookups, FormerTableNamesBecomeCurrentThroughTheRenames) {
    LoadCatalogue();
    EXPECT_EQ(FunStr_NewTableName(""), "");
    EXPECT_EQ(FunStr_NewTableName("日收盤表排行"), "日收盤表排行");  // current: no query
    EXPECT_EQ(FunStr_NewTableName("日收盤表"), "日收盤表排行");
    EXPECT_EQ(FunStr_NewTableName("不存在的表"), "不存在的表");
    // A quote in the name stays inside its literal: the query runs and finds nothing.
    EXPECT_EQ(FunStr_NewTableName("日收盤表' or '1'='1"), "日收盤表' or '1'='1");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(FunStr_TableDefMenuIdByName("  日收盤表 "), "M002");
    EXPECT_EQ(FunStr_TableDefMenuIdByName("月營收表"), "M009");
    EXPECT_EQ(FunStr_TableDefMenuIdByName("季財務報表(ifrs)"), "M520");  // case ignored
    EXPECT_EQ(FunStr_TableDefMenuIdByName("自訂資料表一"), "W001" + sampledb::CatalogueId("W001"));
    EXPECT_EQ(FunStr_TableDefMenuIdByName("不存在的表"), "");
}

TEST_F(CatalogueLookups, WithoutALoadedCatalogueEveryKeyMatchesNothing) {
    EXPECT_EQ(FunStr_TableDefViewName("M002"), "");
    EXPECT_EQ(FunStr_TableDefDailyQvMenuId("M002"), "M061");
    EXPECT_EQ(FunStr_CodeColumn("M002"), "代號");
    EXPECT_FALSE(FunBool_TableDefFlag("B001"));
}

}  // namespace
}  // namespace qv::catalogue::testing
