#include "catalogue/stock_list.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "catalogue_database.h"
#include "platform/vb/text.h"
#include "support/other_process.h"

namespace qv::catalogue::testing {
namespace {

class StockListTest : public CatalogueDatabase {
protected:
    StockListTest() { LoadCatalogue(); }

    // The quoted codes of `where` in `table`, in code order, joined by commas.
    std::string QuotedCodes(const std::string& table, const std::string& where) {
        std::vector<std::string> codes;
        for (const auto& row : Rows("select 股票代號 from " + table + " where " + where + " order by 股票代號"))
            codes.push_back("'" + row[0] + "'");
        return vb::Join(codes, ",");
    }

    // The rows of the common stocks' view as the stock list holds them: a NULL as the empty text.
    std::vector<std::vector<std::string>> CommonStockRows() {
        auto rows = Rows("select 股票代號, 股票名稱, 上市上櫃, 英文名稱 from sysb001 order by 股票代號");
        for (auto& row : rows)
            for (std::string& value : row)
                if (value == "NULL") value.clear();
        return rows;
    }

    static std::vector<std::vector<std::string>> ListRows() {
        std::vector<std::vector<std::string>> rows;
        for (const StockListEntry& e : StockLists().StockList)
            rows.push_back({e.股票代號, e.股票名稱, e.上市上櫃, e.英文名稱});
        return rows;
    }
};

TEST_F(StockListTest, LoadReadsTheCommonStocksUntilTheNameLookupHasLoadedAllCodes) {
    ASSERT_EQ(Views().View_B001, "sysb001");
    const std::string listed = GSub_LoadStockList();
    EXPECT_EQ(listed, QuotedCodes("sysb001", "上市上櫃 in ('1','2','Y1')"));
    EXPECT_NE(listed.find("'7402'"), std::string::npos);  // class Y1 counts as listed
    EXPECT_EQ(StockLists().StockList.size(), std::stoul(Value("select count(*) from sysb001")));
    EXPECT_FALSE(StockLists().StockListLoaded);

    std::int32_t cursor = 0;
    EXPECT_EQ(FunStr_StockNameByCode("TWA00", cursor), "加權指數");
    EXPECT_TRUE(StockLists().StockListLoaded);
    EXPECT_EQ(StockLists().StockList.size(), std::stoul(Value("select count(*) from sysindicall")));
    // Indices (classes 6 and 3) are in the list but not among the listed stocks.
    EXPECT_EQ(SampleMembers().AllStocksCodes, QuotedCodes("sysindicall", "上市上櫃 in ('1','2','Y1')"));
    EXPECT_EQ(SampleMembers().AllStocksSelection, SampleMembers().AllStocksCodes);
    EXPECT_EQ(SampleMembers().AllStocksCodes.find("TWA00"), std::string::npos);
    // Later loads read the all-codes view.
    Run("DELETE FROM sysb001");
    EXPECT_EQ(GSub_LoadStockList(), SampleMembers().AllStocksCodes);
}

// Each load, and a load again right after it, gives the list and the listed codes as the view now holds
// them, whether this connection changed the view's rows (in a transaction too, and after its rollback) or
// another process did: a market class moving a stock out of or into the listed ones, a name, a code changed
// in place, a row gone, a row added.
TEST_F(StockListTest, EveryLoadGivesTheListAndTheListedCodesAsTheViewNowHoldsThem) {
    struct Step {
        const char* change;
        bool other_process;
    };
    const Step steps[] = {
        {"", false},
        {"UPDATE sysb001 SET 上市上櫃 = '6' WHERE 股票代號 = '1101'", false},
        {"UPDATE sysb001 SET 上市上櫃 = 'Y1' WHERE 股票代號 = '1101'", true},
        {"UPDATE sysb001 SET 股票名稱 = '水泥乙', 英文名稱 = NULL WHERE 股票代號 = '1101'", true},
        {"UPDATE sysb001 SET 股票代號 = '1100' WHERE 股票代號 = '1101'", false},
        {"BEGIN TRANSACTION UPDATE sysb001 SET 上市上櫃 = '3' WHERE 股票代號 = '2330'", false},
        {"ROLLBACK TRANSACTION", false},
        {"DELETE FROM sysb001 WHERE 股票代號 = '2330'", false},
        {"INSERT INTO sysb001 (股票代號, 股票名稱, 上市上櫃, 英文名稱) VALUES ('0001', '新股', '2', 'New')", true},
    };
    const auto file = DatabaseFolder() / "northwind.db";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        ASSERT_TRUE(
            qv::testing::MakeChange(file, step.change, step.other_process, [&](const std::string& sql) { Run(sql); }));
        const std::string listed = QuotedCodes("sysb001", "上市上櫃 in ('1','2','Y1')");
        const auto rows = CommonStockRows();
        for (int load = 0; load < 2; ++load) {
            EXPECT_EQ(GSub_LoadStockList(), listed);
            EXPECT_EQ(ListRows(), rows);
        }
    }
}

TEST_F(StockListTest, AFailedOrEmptyLoadRaises119AndTheNameLookupTriesAgain) {
    Run("DELETE FROM sysindicall");
    std::int32_t cursor = 0;
    try {
        FunStr_StockNameByCode("1101", cursor);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 119);
        EXPECT_EQ(e.description, "錯誤 999 :Application-defined or object-defined error");
    }
    EXPECT_FALSE(StockLists().StockListLoaded);
    Run("INSERT INTO sysindicall (股票代號, 股票名稱, 上市上櫃, 英文名稱) VALUES ('1101', N'水泥甲', '1', 'Cement A')");
    EXPECT_EQ(FunStr_StockNameByCode("1101", cursor), "水泥甲");
    EXPECT_EQ(SampleMembers().AllStocksCodes, "'1101'");

    Run("DROP TABLE sysb001");
    StockLists().StockListLoaded = false;
    try {
        GSub_LoadStockList();
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 119);
        EXPECT_EQ(e.description.rfind("錯誤 999 :", 0), 0u);
    }
    // The list keeps what the last successful load wrote.
    EXPECT_EQ(StockLists().StockList.size(), 1u);
}

TEST_F(StockListTest, AListWithoutListedStocksGivesTheEmptyText) {
    Run("UPDATE sysb001 SET 上市上櫃 = '6'");
    EXPECT_EQ(GSub_LoadStockList(), "");
    EXPECT_EQ(StockLists().StockList.size(), std::stoul(Value("select count(*) from sysb001")));
}

TEST_F(StockListTest, TheCursorMovesForwardAndABackwardMatchLeavesIt) {
    std::int32_t cursor = 0;
    ASSERT_EQ(FunStr_StockNameByCode("1101", cursor), "水泥甲");
    const auto& list = StockLists().StockList;
    auto position = [&](const std::string& code) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].股票代號 == code) return static_cast<std::int32_t>(i);
        return -1;
    };
    EXPECT_EQ(cursor, position("1101") + 1);
    EXPECT_EQ(FunStr_StockNameByCode("2330", cursor), "半導體甲");
    EXPECT_EQ(cursor, position("2330") + 1);
    EXPECT_EQ(FunStr_StockNameByCode("2603", cursor), "航運甲");
    EXPECT_EQ(cursor, position("2603") + 1);
    // Behind the cursor: found backwards, cursor unchanged.
    EXPECT_EQ(FunStr_StockNameByCode("1216", cursor), "食品甲");
    EXPECT_EQ(cursor, position("2603") + 1);
    // Case is ignored in the stock list; an unknown code has no name and leaves the cursor.
    EXPECT_EQ(FunStr_StockNameByCode("twc00", cursor), "櫃買指數");
    const std::int32_t after = cursor;
    EXPECT_EQ(FunStr_StockNameByCode("0000", cursor), "");
    EXPECT_EQ(cursor, after);
}

TEST_F(StockListTest, EnglishNamesWhenChosenAndPresent) {
    std::int32_t cursor = 0;
    EXPECT_EQ(FunStr_NameColumn("股票名稱"), "股票名稱");
    EXPECT_EQ(FunStr_StockNameByCode("1101", cursor), "水泥甲");
    StockLists().StockNameLanguage = "英文";
    EXPECT_EQ(FunStr_NameColumn("股票名稱"), "英文名稱");
    cursor = 0;
    EXPECT_EQ(FunStr_StockNameByCode("1101", cursor), "Cement A");
    EXPECT_EQ(FunStr_StockNameByCode("8069", cursor), "光電甲");  // no English name
    EXPECT_EQ(FunStr_PreferEnglishName("甲", ""), "甲");
    EXPECT_EQ(FunStr_PreferEnglishName("甲", "A"), "A");
}

TEST_F(StockListTest, NamesInASampleComeFromItsMembersExactly) {
    StockLists().StockNameLanguage = "英文";
    std::int32_t cursor = 0;
    // An empty sample reads the all-codes view's members, without the English preference.
    EXPECT_EQ(FunStr_StockName("1101", "", cursor), "水泥甲");
    EXPECT_EQ(FunStr_StockName("1101", "a058", cursor), "水泥甲");
    EXPECT_EQ(FunStr_StockName("twa00", "", cursor), "");  // member keys are exact
    EXPECT_EQ(cursor, 0);
    ASSERT_EQ(SampleMembers().StockInfoDictionary.count("sysindicall"), 1u);
    // B001 answers from the stock list, with the English preference and case ignored.
    EXPECT_EQ(FunStr_StockName("1101", "B001", cursor), "Cement A");
    EXPECT_EQ(FunStr_StockName("twa00", "b001", cursor), "Listed Index");
    EXPECT_EQ(FunStr_DictionaryItem(nullptr, "1101"), "");
}

TEST_F(StockListTest, MembersWithoutAClassAreStoredButNotListed) {
    std::int32_t cursor = 0;
    const std::string delisted = Value("select 股票代號 from sysb001 where 類別 = '' or 類別 is null");
    ASSERT_NE(delisted, "<no row>");
    FunStr_StockName(delisted, "B001", cursor);
    const MemberDictionary& members = SampleMembers().StockInfoDictionary.at("sysb001");
    ASSERT_EQ(members.count(delisted), 1u);
    EXPECT_EQ(members.at(delisted).系統類別, "");
    EXPECT_EQ(FunAry_SampleCodes("B001")[0], QuotedCodes("sysb001", "類別 <> ''"));
    EXPECT_EQ(FunAry_SampleCodes("B001")[0].find("'" + delisted + "'"), std::string::npos);
}

TEST_F(StockListTest, ACodeListedTwiceIsTakenOnceAndAReadViewIsNotReadAgain) {
    Run("CREATE TABLE twice (股票代號 varchar(10), 股票名稱 nvarchar(20))\n"
        "INSERT INTO twice VALUES ('1101', N'水泥甲'), ('1101', N'重複'), ('2330', N'半導體甲')");
    for (TableDefinition& e : Catalogue().TableDefinitions)
        if (e.QvMenuId == "A058") e.ViewName = "twice";
    Sub_BuildSamples2("twice");
    const MemberDictionary& members = SampleMembers().StockInfoDictionary.at("twice");
    EXPECT_EQ(members.size(), 2u);
    EXPECT_EQ(members.at("1101").名稱, "水泥甲");
    EXPECT_EQ(FunAry_SampleCodes("A058")[0], "'1101','2330'");
    // Read once per thread: later rows are not seen.
    Run("INSERT INTO twice VALUES ('9999', N'新')");
    Sub_BuildSamples2("twice");
    EXPECT_EQ(SampleMembers().StockInfoDictionary.at("twice").count("9999"), 0u);
}

TEST_F(StockListTest, AFailedMemberQueryLeavesTheViewUnread) {
    Run("DROP TABLE sysb001");
    Sub_BuildSamples2("sysb001");
    EXPECT_EQ(SampleMembers().StockInfoDictionary.count("sysb001"), 0u);
    std::int32_t cursor = 0;
    EXPECT_EQ(FunStr_StockName("1101", "M999", cursor), "");
}

}  // namespace
}  // namespace qv::catalogue::testing
