#include "catalogue/table_description.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/table_definition.h"
#include "catalogue_database.h"

namespace qv::catalogue::testing {
namespace {

class TableDescriptionTest : public CatalogueDatabase {
protected:
    TableDescriptionTest() { LoadCatalogue(); }

    static TableDefinition& Entry(const std::string& code) {
        for (TableDefinition& e : Catalogue().TableDefinitions)
            if (e.QvMenuId == code) return e;
        throw std::runtime_error("no entry " + code);
    }
};

TEST_F(TableDescriptionTest, TheDescriptionOfATableInItsFixedOrderAfterItsFill) {
    const TableDescription d = FunAry_TableDefDescription("m002");
    const TableDefinition& e = Entry("M002");
    EXPECT_NE(e.SourceSql, kNotComputed);
    EXPECT_NE(e.AllFields, kNotComputed);
    const TableDescription expected = {"D",
                                       "sysdbase",
                                       "日收盤表排行",
                                       e.ViewMode,
                                       "收盤價",
                                       e.FirstDataField,
                                       "True",
                                       "S",
                                       "2",
                                       "sysindicall",
                                       e.DataFields,
                                       e.AllFields,
                                       e.AllFieldTypes,
                                       e.SourceSql,
                                       "B001",
                                       "股票代號,日期",
                                       e.SelectionCategory,
                                       "False",
                                       e.OverviewPeriodMode,
                                       e.IndexStock,
                                       e.HiddenFields,
                                       "日期",
                                       "股票代號",
                                       e.HyperlinkFields,
                                       e.SampleSystemAllCodes,
                                       e.SingleItemSpecialFields,
                                       e.LatestOnly};
    EXPECT_EQ(d, expected);
    EXPECT_NE(d[11].find("收盤價"), std::string::npos);

    // The entry stays filled: a second call reads nothing, so a vanished view changes nothing.
    Run("DROP TABLE sysdbase");
    EXPECT_EQ(FunAry_TableDefDescription("M002"), d);
}

TEST_F(TableDescriptionTest, TheSettingsOfATableInTheirFixedOrder) {
    const TableFieldSettings s = FunAry_TableSource("M009");
    const TableDefinition& e = Entry("M009");
    const TableFieldSettings expected = {
        e.DataFields,      e.FieldAttrA, e.FieldAttrB, "True",       e.DataFieldTypes,
        e.FieldAttrE,      e.FieldAttrF, e.FieldAttrC, e.FieldAttrD, e.ZeroForMissingList,
        e.HyperlinkFields, "M",          "S"};
    EXPECT_EQ(s, expected);
    EXPECT_NE(s[0], kNotComputed);
    EXPECT_NE(s[0].find("單月營收(千)"), std::string::npos);
}

TEST_F(TableDescriptionTest, DerivedColumnsIgnoreCase) {
    Entry("M520").PeriodId = "q";
    Entry("M520").CodeKind = "s";
    EXPECT_EQ(FunAry_TableDefDescription("M520")[21], "年季");
    EXPECT_EQ(FunAry_TableDefDescription("M520")[22], "股票代號");
    Entry("M050").CodeKind = "";
    Entry("M050").PeriodId = "Z";
    EXPECT_EQ(FunAry_TableDefDescription("M050")[21], "");
    EXPECT_EQ(FunAry_TableDefDescription("M050")[22], "代號");
}

TEST_F(TableDescriptionTest, AKeyThatMatchesNoEntryGivesEmptyTextsAndFillsNothing) {
    EXPECT_EQ(FunAry_TableDefDescription("Z999"), TableDescription{});
    EXPECT_EQ(FunAry_TableSource("Z999"), TableFieldSettings{});
    for (const TableDefinition& e : Catalogue().TableDefinitions) EXPECT_EQ(e.SourceSql, kNotComputed) << e.QvMenuId;
}

TEST_F(TableDescriptionTest, AFailedFillLeavesTheMarkersInTheArray) {
    Run("DROP TABLE sysmian");
    const TableFieldSettings s = FunAry_TableSource("M009");
    EXPECT_EQ(s[0], kNotComputed);
    EXPECT_EQ(s[11], "M");
}

}  // namespace
}  // namespace qv::catalogue::testing
