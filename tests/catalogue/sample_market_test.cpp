#include "catalogue/sample_market.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue_database.h"
#include "conditions/condition_lists.h"

namespace qv::catalogue::testing {
namespace {

class SampleMarket : public CatalogueDatabase {
protected:
    SampleMarket() {
        // The code kind comes from the daily table's description, whose fill lists the compiled indices.
        ConditionSources sources;
        sources.condition_list = &conditions::FunStr_ConditionListSql;
        SetConditionSources(sources);
        LoadCatalogue();
    }

    void SetSetting(const std::string& setting) {
        Run("UPDATE sysdata SET setting = N'" + setting + "' WHERE appname = 'Drevona' AND keyname = 'SampleMarketID'");
    }
    TableDefinition& Entry(const std::string& code) {
        for (TableDefinition& e : Catalogue().TableDefinitions)
            if (e.QvMenuId == code) return e;
        throw std::runtime_error("no entry " + code);
    }
};

const SampleMarketInfo kDefaults = {"TWA00", "M061", "股票代號", "漲幅(%)", "收盤價", ""};

TEST_F(SampleMarket, TheSettingChoosesTheMarketAndDefaultsFillTheRest) {
    // The stored setting is "B001:TWA00;A225:TWC00".
    EXPECT_EQ(FunAry_SampleMarket("B001"), kDefaults);
    EXPECT_EQ(FunAry_SampleMarket("a225"), (SampleMarketInfo{"TWC00", "M061", "股票代號", "漲幅(%)", "收盤價", ""}));
    EXPECT_EQ(FunAry_SampleMarket("A058"), kDefaults);
    EXPECT_EQ(FunAry_SampleMarket(""), kDefaults);
    Run("DELETE FROM sysdata WHERE keyname = 'SampleMarketID'");
    EXPECT_EQ(FunAry_SampleMarket("A225"), kDefaults);
}

TEST_F(SampleMarket, AnAdjustedCloseSampleReadsTheFixedColumns) {
    Entry("A225").DailyChangeColumn = "漲跌";
    Entry("A225").DailyCloseColumn = "收盤";
    EXPECT_EQ(FunAry_SampleMarket("A225")[3], "漲幅(%)");
    EXPECT_EQ(FunAry_SampleMarket("A225")[4], "收盤價");
}

TEST_F(SampleMarket, AnOwnDailyTableReadsTheSamplesColumnsAndItsCodeKind) {
    ASSERT_EQ(Entry("B021").DailyCloseQvMenuId, "B021");
    SetSetting("B021:TWB21:extra");
    Entry("B021").DailyChangeColumn = "漲跌幅";
    Entry("B021").DailyCloseColumn = "收盤指數";
    // Only the part between the first and the second ":" is the market; B021 is keyed by 代號.
    EXPECT_EQ(FunAry_SampleMarket("b021"), (SampleMarketInfo{"TWB21", "B021", "代號", "漲跌幅", "收盤指數", ""}));
}

TEST_F(SampleMarket, EntriesWithoutAMarketAreNotUsed) {
    struct Case {
        std::string setting;
        std::string market;
    };
    const Case cases[] = {
        {"A225:", "TWA00"},                  // nothing after the ":": both defaults
        {"A225;A225:TWC00", "TWC00"},        // an entry without ":" is passed over
        {";;A225:TWC00;A225:TWX", "TWC00"},  // empty entries skipped, the first match wins
        {"A2255:TWC00", "TWA00"},
        {"", "TWA00"},
    };
    for (const Case& c : cases) {
        SetSetting(c.setting);
        const SampleMarketInfo info = FunAry_SampleMarket("A225");
        EXPECT_EQ(info[0], c.market) << c.setting;
        EXPECT_EQ(info[1], "M061") << c.setting;
    }
}

}  // namespace
}  // namespace qv::catalogue::testing
