// The signals of a decision on one date, screened on the sample database with the real field-condition
// builders: which group fires (enable boxes, group count, events and their complement), the entry and
// exit lists with their "NOT" complements and group samples, the long, short and two-way modes, and the
// holding ratio of a side's market-level rows.
#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "conditions_database.h"
#include "qvlink/errors.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/strategy_groups.h"

namespace qv::screening {
namespace {

constexpr const char* kDate = "20240628";

class StrategyGroups : public conditions::testing::ConditionsDatabase {
protected:
    StrategyGroups() {
        SetFaceBuilders(FunRec_FieldFaceBuilders());
        auto& samples = catalogue::SampleMembers();
        samples.GroupSampleSource = Codes("select 股票代號 from sysb001 order by 1");
        samples.GroupSampleSelection = samples.GroupSampleSource;
    }
    ~StrategyGroups() override { SetFaceBuilders({}); }

    std::string Codes(const std::string& sql) {
        std::string list;
        for (const auto& row : Rows(sql)) list += (list.empty() ? "'" : ",'") + row[0] + "'";
        return list;
    }
    // The listed codes whose daily quote of the date meets `test`, straight from the tables.
    std::string Quoted(const std::string& test, const std::string& within = "") {
        return Codes("select 股票代號 from sysb001 where 股票代號 in (select 股票代號 from sysdbase where 日期='" +
                     std::string(kDate) + "' and " + test + ")" +
                     (within.empty() ? "" : " and 股票代號 in (" + within + ")") + " order by 股票代號");
    }
    // Event S00108 (2330 up by at least the value) made to occur or not on the date.
    void EventOccurs(bool occurs) {
        Run(std::string("UPDATE sysa033 SET 比較數值 = '") + (occurs ? "-1000" : "1000") +
            "' WHERE 條件編號 = 'S00108'");
    }

    // Three groups: buy on 收盤價 > 100 (S00103), sell on 成交量 > 1000 (S00104).
    static StrategySide Side() {
        StrategySide side;
        side.EventIds = {"", "", ""};
        side.EventFaces = {"", "", ""};
        side.EntryIds = {"S00103", "S00103", "S00103"};
        side.EntryFaces = {"3", "3", "3"};
        side.ExitIds = {"S00104", "S00104", "S00104"};
        side.ExitFaces = {"4", "4", "4"};
        side.Samples = {"", "", ""};
        side.GroupCount = "3";
        side.Enabled = {{1, true}, {1, true}, {1, true}};
        side.EventCaptions = {"事件零", "事件一", "事件二"};
        side.ShowEvents = 1;
        return side;
    }
    static StrategySettings Settings(const std::string& mode) {
        StrategySettings settings;
        settings.OperationMode = mode;
        settings.Long = Side();
        return settings;
    }
    std::string Buy() { return Quoted("收盤價 > 100"); }
    std::string Sell() { return Quoted("成交量 > 1000"); }
};

TEST_F(StrategyGroups, NoGroupConsideredLeavesBothListsEmptyAndNothingMet) {
    StrategySettings settings = Settings("作多");
    for (auto& box : settings.Long.Enabled) box.Value = 0;
    DateSignals signals;
    signals.BuyList = "'old'";
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, "");
    EXPECT_EQ(signals.SellList, "");
    EXPECT_EQ(signals.LongEvent, (EventInformation{"", "全不符合"}));
}

TEST_F(StrategyGroups, AGroupWithoutEventFiresAtOnceAndOneGroupNeedsNoTick) {
    ASSERT_FALSE(Buy().empty());
    ASSERT_FALSE(Sell().empty());
    StrategySettings settings = Settings("作多");
    settings.Long.GroupCount = "1";
    settings.Long.Enabled[0].Value = 0;
    DateSignals signals;
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Buy());
    EXPECT_EQ(signals.SellList, Sell());
    EXPECT_EQ(signals.LongEvent, (EventInformation{"", "不指定"}));
    // An unticked but hidden box counts too; a count below the group's number does not.
    settings.Long.GroupCount = "2";
    settings.Long.Enabled[0].Visible = false;
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Buy());
    settings.Long.GroupCount = "0";
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.LongEvent[1], "全不符合");
}

TEST_F(StrategyGroups, TheFirstGroupWhoseEventOccursDecidesTheLists) {
    StrategySettings settings = Settings("作多");
    settings.Long.EventIds = {"S00108", "S00108", ""};
    settings.Long.EventFaces = {"8", "8", ""};
    settings.Long.EntryIds = {"S00103", "S00104", "S00104"};
    settings.Long.EntryFaces = {"3", "4", "4"};
    DateSignals signals;
    EventOccurs(true);
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Buy());
    EXPECT_EQ(signals.LongEvent, (EventInformation{"S00108", "事件零"}));
    // Without the event the groups that use it pass; the third group uses none.
    EventOccurs(false);
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Sell());
    EXPECT_EQ(signals.LongEvent, (EventInformation{"", "不指定"}));
    // Without that third group nothing fires.
    settings.Long.GroupCount = "2";
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, "");
    EXPECT_EQ(signals.LongEvent, (EventInformation{"", "全不符合"}));
    // A complemented event (the mark in any case) fires when the event did not occur.
    settings.Long.EventIds[1] = "not S00108";
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Sell());
    EXPECT_EQ(signals.LongEvent, (EventInformation{"not S00108", "事件一"}));
    // Events are not used when the side does not show them.
    settings.Long.ShowEvents = 0;
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Buy());
    EXPECT_EQ(signals.LongEvent, (EventInformation{"", "不指定"}));
}

TEST_F(StrategyGroups, ACombinedEventFiresItsGroup) {
    Run("UPDATE sysdisher SET 事件提示所選代號 = '2330' WHERE 條件編號 = 'S00113'");
    StrategySettings settings = Settings("作多");
    settings.Long.EventIds = {"S00112", "", ""};
    settings.Long.EventFaces = {"J", "", ""};
    settings.Long.EntryIds = {"S00104", "S00103", "S00103"};
    settings.Long.EntryFaces = {"4", "3", "3"};
    DateSignals signals;
    EventOccurs(true);
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Sell());
    EXPECT_EQ(signals.LongEvent, (EventInformation{"S00112", "事件零"}));
}

TEST_F(StrategyGroups, NotFacesTakeTheComplementOfTheOtherListWithinTheSample) {
    StrategySettings settings = Settings("作多");
    settings.Long.EntryIds = {"", "", ""};
    settings.Long.EntryFaces = {"NOT", "NOT", "NOT"};
    DateSignals signals;
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    const std::string not_sold =
        Codes("select 股票代號 from sysb001 where 股票代號 not in (" + Sell() + ") order by 1");
    EXPECT_EQ(signals.SellList, Sell());
    EXPECT_EQ(signals.BuyList, not_sold);
    // Both "NOT" without conditions: the entry list from the (empty) exit list first, every code of the
    // sample table, then the exit list from that entry list, which leaves nothing.
    settings.Long.ExitIds = {"", "", ""};
    settings.Long.ExitFaces = {"NOT", "NOT", "NOT"};
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Codes("select 股票代號 from sysb001 order by 1"));
    EXPECT_EQ(signals.SellList, "");
}

TEST_F(StrategyGroups, AGroupSampleNarrowsBothListsAndStaysSelected) {
    StrategySettings settings = Settings("作多");
    const std::string sample = "'2330','2454','2603'";
    settings.Long.Samples = {sample, "", ""};
    DateSignals signals;
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Buy());  // samples are used only when the side shows them
    settings.Long.ShowGroupSamples = 1;
    Sub_查出該日期符合條件的代號(settings, kDate, signals);
    EXPECT_EQ(signals.BuyList, Quoted("收盤價 > 100", sample));
    EXPECT_EQ(signals.SellList, Quoted("成交量 > 1000", sample));
    EXPECT_EQ(catalogue::SampleMembers().GroupSampleSelection, sample);
}

TEST_F(StrategyGroups, ModesChooseWhichListsAreWritten) {
    DateSignals before;
    before.BuyList = "'b'";
    before.SellList = "'s'";
    before.ShortList = "'x'";
    before.CoverList = "'c'";
    before.LongEvent = {"L", "l"};
    before.ShortEvent = {"S", "s"};

    DateSignals both = before;
    Sub_查出該日期符合條件的代號(Settings("多空雙向"), kDate, both);
    EXPECT_EQ(both.BuyList, Buy());
    // One strategy for both sides: a buy signal covers, a sell signal opens a short.
    EXPECT_EQ(both.CoverList, Buy());
    EXPECT_EQ(both.ShortList, Sell());
    EXPECT_EQ(both.ShortEvent, before.ShortEvent);

    StrategySettings separate = Settings("多空雙向");
    separate.SeparateShortStrategies = 1;
    separate.Short = Side();
    separate.Short.EntryIds = {"S00104", "S00104", "S00104"};
    separate.Short.EntryFaces = {"4", "4", "4"};
    separate.Short.ExitIds = {"", "", ""};
    DateSignals apart = before;
    Sub_查出該日期符合條件的代號(separate, kDate, apart);
    EXPECT_EQ(apart.BuyList, Buy());
    EXPECT_EQ(apart.ShortList, Sell());
    EXPECT_EQ(apart.CoverList, "");
    EXPECT_EQ(apart.ShortEvent, (EventInformation{"", "不指定"}));

    DateSignals short_only = before;
    Sub_查出該日期符合條件的代號(Settings("作空"), kDate, short_only);
    EXPECT_EQ(short_only.BuyList, "'b'");
    EXPECT_EQ(short_only.SellList, "'s'");
    EXPECT_EQ(short_only.LongEvent, before.LongEvent);
    EXPECT_EQ(short_only.ShortList, Buy());
    EXPECT_EQ(short_only.CoverList, Sell());

    DateSignals other = before;
    Sub_查出該日期符合條件的代號(Settings("其他"), kDate, other);
    EXPECT_EQ(other.BuyList, "'b'");
    EXPECT_EQ(other.CoverList, "'c'");
    EXPECT_EQ(other.ShortEvent, before.ShortEvent);
}

TEST_F(StrategyGroups, AScreeningThatFailsIsNeverAnEmptyList) {
    Run("UPDATE sysa033 SET QvMenuId = 'ZZZZ' WHERE 條件編號 = 'S00104'");
    DateSignals signals;
    EXPECT_THROW(Sub_查出該日期符合條件的代號(Settings("作多"), kDate, signals), ScreeningFailure);
}

// Rows of event S00108 for 2330 (met when its value is -1000) and S00113 (never met at -1000).
HoldingRatioRow MetRow(const std::string& ratio) {
    return {"V", ratio, "0", "S00108", "2330", "B001"};
}
HoldingRatioRow UnmetRow(const std::string& ratio) {
    return {"V", "0", ratio, "S00113", "2330", "B001"};
}

TEST_F(StrategyGroups, HoldingRatioCombinesTheMetAndUnmetRows) {
    EventOccurs(true);
    Run("UPDATE sysa033 SET 比較數值 = '-1000' WHERE 條件編號 = 'S00113'");
    struct Case {
        std::vector<HoldingRatioRow> rows;
        std::string rule;
        std::int16_t prefer_met;
        std::int16_t ratio;
    };
    HoldingRatioRow unselected = MetRow("10");
    unselected.Selected.clear();
    const std::vector<Case> cases = {
        {{MetRow("30"), MetRow("50")}, "最高", 0, 50},
        {{MetRow("30"), MetRow("50")}, "最低", 0, 30},
        {{MetRow("30"), UnmetRow("80")}, "最高", -1, 30},
        {{UnmetRow("80"), UnmetRow("60")}, "最低", -1, 60},
        {{MetRow("30"), UnmetRow("80")}, "最高", 0, 80},
        {{MetRow("30"), UnmetRow("80")}, "最低", 0, 30},
        {{UnmetRow("80")}, "最低", 0, 80},
        {{MetRow("30"), UnmetRow("80")}, "其他", 0, 100},
        {{unselected}, "最高", 0, 100},
        {{}, "最低", -1, 100},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HoldingRatioRule rule{cases[i].rows, cases[i].rule, cases[i].prefer_met};
        EXPECT_EQ(Fun_HoldingRatioByConditions(kDate, rule), cases[i].ratio) << "case " << i;
    }
}

TEST_F(StrategyGroups, AHoldingRatioThatIsNotANumberRaisesATypeMismatch) {
    EventOccurs(true);
    const HoldingRatioRule rule{{MetRow("三成")}, "最高", 0};
    try {
        Fun_HoldingRatioByConditions(kDate, rule);
        FAIL() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 13);
    }
}

}  // namespace
}  // namespace qv::screening
