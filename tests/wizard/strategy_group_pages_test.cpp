/*
 * Drives the strategy-group pages of the wizard through their controls and checks the stored
 * conditions, the visibility of controls and the state of the next button. The wizard and the
 * chooser share one exchange object: the wizard fills it, a scripted answer records and overwrites
 * it, and the wizard then copies the result into the arrays of the side whose button was clicked.
 * A script must therefore be installed before the click that opens the chooser. Which rows then
 * count towards completeness and saving depends on the group count, the advanced toggle and the
 * enable boxes.
 */
#include "wizard/strategy_group_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/sample_members.h"
#include "open_wizard.h"
#include "wizard/chooser_exchange.h"

namespace qv::wizard {
namespace {

// The chooser is a callback that runs within the button click, so a test can check the stored
// result on the line after the click.
class StrategyGroups : public testing::OpenWizard {
protected:
    // A chooser that answers as a user who picks `id` of aspect `aspect`, shown as `caption`; it records
    // what the wizard handed it.
    void AnswerChooser(const std::string& id, const std::string& aspect, const std::string& caption) {
        // The three strings are captured by value because the callback runs at a later click, when
        // the arguments behind the references may already be gone.
        SetConditionChooser([this, id, aspect, caption] {
            ChooserExchange& chooser = Chooser();
            // The copy has to be taken before the answer is written; afterwards it would hold the
            // script's own values instead of the wizard's.
            asked.push_back(chooser);
            chooser.ChooserConditionId = id;
            chooser.ChooserSideOrNot = aspect;
            chooser.ChooserKindOrText = caption;
        });
    }
    // Chooses the buy and sell conditions of a row, each through its button.
    void ChooseBuyAndSell(StrategyGroupSide& side, int row, const std::string& buy, const std::string& sell) {
        // An empty id skips its button, so one half of a row can be filled while the other keeps
        // its state. Buy id "101" gets the caption "買101", which later shows up as the button's
        // tool tip.
        if (!buy.empty()) {
            AnswerChooser(buy, "1", "買" + buy);
            side.Cmd買進條件設定[static_cast<std::size_t>(row)].UserClick();
        }
        if (!sell.empty()) {
            AnswerChooser(sell, "1", "賣" + sell);
            side.Cmd賣出條件設定[static_cast<std::size_t>(row)].UserClick();
        }
    }
    static StrategyGroupPages& Groups() { return Wizard().Groups(); }
    static bool NextEnabled() { return Wizard().Cmd下一步().Enabled; }

    // One entry for each opening answered through AnswerChooser, in click order, so asked[1]
    // belongs to the second click.
    std::vector<ChooserExchange> asked;
};

TEST_F(StrategyGroups, OneGroupCountsWhateverItsEnableBoxAndEnablesNextOnceComplete) {
    StrategyGroupSide& side = Groups().Long;
    EXPECT_EQ(side.Combo進出策略可設定組數.Text(), "1");
    EXPECT_TRUE(side.Frame進出條件[0].Visible);
    EXPECT_FALSE(side.Frame進出條件[1].Visible);
    EXPECT_EQ(side.CountedRows(), std::vector<int>{0});
    // No condition has been clicked yet, so the button state is computed by hand here; the clicks
    // below refresh it themselves.
    Groups().Sub_UpdateNextButtonState(side);
    EXPECT_FALSE(NextEnabled());
    ChooseBuyAndSell(side, 0, "101", "");
    EXPECT_FALSE(NextEnabled());
    ChooseBuyAndSell(side, 0, "", "102");
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(side.Groups.BuyConditionId[0], "101");
    EXPECT_EQ(side.Groups.SellAspect[0], "1");
    EXPECT_EQ(side.Cmd買進條件設定[0].ToolTipText, "買101");
    // The mark is -1 when settings have changed and 0 when they have not, so the tests compare
    // with these exact values.
    EXPECT_EQ(Changed(), -1);
    // What the chooser was given for the sell button: the kind word, no id yet, the default aspect.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].ChooserKindOrText, "賣出");
    EXPECT_EQ(asked[1].ChooserConditionId, "");
    EXPECT_EQ(asked[1].ChooserSideOrNot, "0");
    EXPECT_EQ(asked[1].CurrentSampleTable, "");
    side.Check啟用[0].SetValue(1);
    side.Check啟用[0].SetValue(0);
    EXPECT_EQ(side.CountedRows(), std::vector<int>{0});  // count "1": the box does not matter
    EXPECT_TRUE(NextEnabled());
}

// Count "1" gives row 0 regardless of the rest. With the advanced settings hidden, all rows below
// the count are taken; with them shown, just the ticked ones are. For {"2", true, 1, 0, 1} the
// result is {0}: row 2 is ticked but lies beyond the count.
TEST_F(StrategyGroups, WhichRowsCountFollowsTheCountTheAdvancedToggleAndTheEnableBoxes) {
    struct Case {
        const char* count;
        bool advanced_shown;
        int box0, box1, box2;
        std::vector<int> counted;
    };
    const Case cases[] = {
        {"2", true, 0, 0, 0, {}},     {"2", false, 0, 0, 0, {0, 1}},    {"2", true, 1, 0, 1, {0}},
        {"3", true, 0, 1, 1, {1, 2}}, {"3", false, 0, 0, 0, {0, 1, 2}}, {"1", true, 0, 0, 0, {0}},
        {"2", true, 1, 1, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        StrategyGroupSide& side = Groups().Long;
        side.Combo進出策略可設定組數.SetText(c.count);
        // The caption is what tells whether the advanced settings are shown. The wizard stays open
        // across the cases, so a click is made only when the state differs; an unconditional click
        // would turn off settings that a case wants on.
        if ((side.Cmd進階設定.Caption() == "隱藏進階設定") != c.advanced_shown) side.Cmd進階設定.UserClick();
        side.Check啟用[0].SetValue(c.box0);
        side.Check啟用[1].SetValue(c.box1);
        side.Check啟用[2].SetValue(c.box2);
        EXPECT_EQ(side.CountedRows(), c.counted) << c.count << c.advanced_shown << c.box0 << c.box1 << c.box2;
        // The enable boxes are on screen just when they have a say: advanced settings shown and
        // more than one group.
        EXPECT_EQ(side.Check啟用[0].Visible, c.advanced_shown && std::string(c.count) != "1") << c.count;
    }
}

// Raising the count ticks and disables the show-event box without a click on it, which brings up
// the event buttons even while the advanced settings are hidden.
TEST_F(StrategyGroups, SeveralGroupsLockTheShowEventBoxAndOneGroupHidesItWithTheAdvancedSettings) {
    StrategyGroupSide& side = Groups().Long;
    side.Combo進出策略可設定組數.SetText("3");
    EXPECT_TRUE(side.Frame進出條件[2].Visible);
    EXPECT_EQ(side.Check顯示事件設定.Value(), 1);
    EXPECT_FALSE(side.Check顯示事件設定.Enabled);
    EXPECT_TRUE(side.Check顯示事件設定.Visible);
    EXPECT_TRUE(side.Cmd事件設定[1].Visible);
    EXPECT_TRUE(side.Label指向進出設定符號[2].Visible);
    EXPECT_FALSE(side.Check啟用[0].Visible);  // advanced settings hidden
    side.Cmd進階設定.UserClick();
    EXPECT_EQ(side.Cmd進階設定.Caption(), "隱藏進階設定");
    EXPECT_TRUE(side.Label啟用標題.Visible);
    EXPECT_TRUE(side.Check啟用[2].Visible);
    side.Cmd進階設定.UserClick();
    side.Combo進出策略可設定組數.SetText("1");
    EXPECT_TRUE(side.Check顯示事件設定.Enabled);
    EXPECT_FALSE(side.Check顯示事件設定.Visible);
    EXPECT_FALSE(side.Cmd事件設定[0].Visible);
    EXPECT_FALSE(side.Label指向進出設定符號[0].Visible);
    EXPECT_FALSE(side.Frame進出條件[1].Visible);
}

// The id alone decides whether an answer is new. Returning "101" again with aspect "5" and another
// caption leaves the aspect, the tool tip and the changed mark as they were.
TEST_F(StrategyGroups, ChoosingTheConditionAGroupHasChangesNothing) {
    StrategyGroupSide& side = Groups().Long;
    ChooseBuyAndSell(side, 0, "101", "");
    // The first choice set the mark, so it is cleared to make a mark set by the second one
    // visible.
    ClearChanged();
    AnswerChooser("101", "5", "另一個名稱");
    side.Cmd買進條件設定[0].UserClick();
    EXPECT_EQ(side.Groups.BuyAspect[0], "1");
    EXPECT_EQ(side.Cmd買進條件設定[0].ToolTipText, "買101");
    EXPECT_EQ(Changed(), 0);
    SetConditionChooser({});  // a chooser closed without an answer returns the id it was given
    side.Cmd賣出條件設定[0].UserClick();
    EXPECT_EQ(side.Groups.SellConditionId[0], "");
    EXPECT_EQ(Changed(), 0);
}

// "NOT" is stored as an aspect without an id, so completeness cannot be judged by the sell id
// alone.
TEST_F(StrategyGroups, NotAsTheSellConditionLeavesTheIdEmptyAndCompletesTheGroup) {
    StrategyGroupSide& side = Groups().Long;
    ChooseBuyAndSell(side, 0, "101", "");
    AnswerChooser("NOT", "NOT", "採不符合買進條件");
    side.Cmd賣出條件設定[0].UserClick();
    EXPECT_EQ(side.Groups.SellConditionId[0], "");
    EXPECT_EQ(side.Groups.SellAspect[0], "NOT");
    EXPECT_TRUE(NextEnabled());
}

TEST_F(StrategyGroups, TheShortSideButtonsEditTheCoverAndTheShortSale) {
    StrategyGroupSide& side = Groups().Short;
    EXPECT_EQ(side.Cmd買進條件設定[0].Caption(), "設定回補條件...");
    EXPECT_EQ(side.Cmd賣出條件設定[0].Caption(), "設定券空條件...");
    EXPECT_EQ(side.Cmd賣出條件設定[0].Name(), "Cmd賣出條件設定_作空");
    ChooseBuyAndSell(side, 1, "201", "202");
    EXPECT_EQ(side.Groups.BuyConditionId[1], "201");   // cover
    EXPECT_EQ(side.Groups.SellConditionId[1], "202");  // short sale
    // The chooser gets the kind word of the buy array, not the cover wording shown on the button.
    EXPECT_EQ(asked[0].ChooserKindOrText, "買進");
    EXPECT_EQ(Groups().Long.Groups.BuyConditionId[1], "");
}

// With holding days ticked, the half that closes the position may be missing: the sell in mode 0,
// the buy in mode 1. So {0, "101", ""} passes with 1 and fails with 0, while {1, "101", ""} fails
// even with 1 because the short sale itself is missing.
TEST_F(StrategyGroups, IncompleteGroupsPassByTheFallbackOfTheMode) {
    struct Case {
        int mode;  // 0 作多, 1 作空
        const char* buy;
        const char* sell;
        bool show_event;
        int holding_days;
        bool next;
    };
    const Case cases[] = {
        {0, "101", "", false, 1, true},  {0, "101", "", false, 0, false},  {0, "101", "102", true, 0, true},
        {0, "", "102", false, 1, false}, {1, "", "102", false, 1, true},   {1, "101", "", false, 1, false},
        {1, "", "102", false, 0, false}, {1, "101", "102", true, 0, true},
    };
    for (const Case& c : cases) {
        Frm歷史報酬分析精靈& wizard = Wizard();
        wizard.Option多空選項(c.mode).UserClick();
        wizard.Cycle().Check設定個股持有天數.SetValue(c.holding_days);
        // Both modes edit the Long side here; the mode only changes which half of it may stay
        // empty.
        StrategyGroupSide& side = wizard.Groups().Long;
        // With one group the box is hidden while the advanced settings are closed, so they are
        // opened before it is clicked.
        if (c.show_event) {
            side.Cmd進階設定.UserClick();
            side.Check顯示事件設定.UserClick();
        }
        ChooseBuyAndSell(side, 0, c.buy, c.sell);
        wizard.Groups().Sub_UpdateNextButtonState(side);
        EXPECT_EQ(wizard.Cmd下一步().Enabled, c.next) << c.mode << c.buy << c.sell << c.show_event << c.holding_days;
        // Unloading keeps the mode, boxes and conditions of this case out of the next, which
        // fetches the wizard again instead of reusing this reference.
        wizard.Unload();
    }
}

TEST_F(StrategyGroups, TheLongShowSampleBoxCarriesTheShortOneWithSeparateStrategiesAndHidesTheCommonSample) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    // Option 2 is the two-way mode, in which the box for separate strategies is shown.
    wizard.Option多空選項(2).UserClick();
    StrategyGroupPages& groups = wizard.Groups();
    EXPECT_TRUE(groups.Check多空雙向使用的進出策略分離.Visible);
    groups.Check多空雙向使用的進出策略分離.UserClick();
    EXPECT_TRUE(groups.Long.Check顯示群組設定.Visible);  // one group: the box appears with separate strategies
    EXPECT_TRUE(groups.Short.Check顯示群組設定.Visible);
    EXPECT_TRUE(groups.Cmd群組設定.Visible);
    // Only the long box is clicked; its value is copied to the short one, and the buttons per
    // group replace the common sample controls.
    groups.Long.Check顯示群組設定.UserClick();
    EXPECT_EQ(groups.Short.Check顯示群組設定.Value(), 1);
    EXPECT_TRUE(groups.Long.Cmd樣本設定[0].Visible);
    EXPECT_TRUE(groups.Short.Label指向群組設定符號[2].Visible);
    // The element type is spelled out because a bare braced list in a range for can only be
    // deduced when all its elements have the same type.
    for (ui::Control* common : std::initializer_list<ui::Control*>{&groups.Cmd群組設定, &groups.Label分析樣本設定,
                                                                   &groups.Line分析樣本設定[1], &wizard.ListNow()}) {
        EXPECT_FALSE(common->Visible) << common->Name();
    }
    groups.Check多空雙向使用的進出策略分離.UserClick();  // unticked with one group: both boxes hidden and unticked
    EXPECT_FALSE(groups.Long.Check顯示群組設定.Visible);
    EXPECT_EQ(groups.Long.Check顯示群組設定.Value(), 0);
    EXPECT_EQ(groups.Short.Check顯示群組設定.Value(), 0);
    EXPECT_TRUE(groups.Cmd群組設定.Visible);
}

TEST_F(StrategyGroups, AGroupSampleIsTakenOverOnlyWhenItDiffersFromTheBaseline) {
    StrategyGroupSide& side = Groups().Long;
    side.Combo進出策略可設定組數.SetText("2");
    side.Cmd進階設定.UserClick();
    side.Check顯示群組設定.UserClick();  // every group shows its own sample button
    ASSERT_TRUE(side.Cmd樣本設定[1].Visible);
    ClearChanged();
    // The sample button borrows this shared selection while it works. A recognisable value set
    // beforehand lets the last check tell a restored selection from an emptied one.
    catalogue::SampleMembers().GroupSampleSelection = "'9999'";
    side.Cmd樣本設定[0].UserClick();  // an empty sample: nothing changes
    EXPECT_EQ(Changed(), 0);
    EXPECT_EQ(side.Groups.AnalysisSample[0], "");
    side.Groups.AnalysisSample[1] = "'2330','2317'";
    // Row 1 already holds two codes, so unlike the empty row 0 its click marks the settings
    // changed and puts those codes on the wizard's screen list.
    side.Cmd樣本設定[1].UserClick();
    EXPECT_EQ(Changed(), -1);
    EXPECT_EQ(side.Groups.AnalysisSample[1], "'2330','2317'");
    EXPECT_EQ(Wizard().ScreenCodeList(), "'2330','2317'");
    EXPECT_EQ(catalogue::SampleMembers().GroupSampleSelection, "'9999'");  // given back
}

// A member kept per group is saved as one string that joins the counted rows with bars. Rows 0 and
// 2 count here, so sell ids "102" and "122" become "102|122" and the ids of row 1 are left out.
TEST_F(StrategyGroups, TheSavedFormJoinsTheCountedGroupsOnly) {
    StrategyGroupSide& side = Groups().Long;
    side.Combo進出策略可設定組數.SetText("3");
    side.Cmd進階設定.UserClick();
    side.Check啟用[0].SetValue(1);
    side.Check啟用[2].SetValue(1);
    ChooseBuyAndSell(side, 0, "101", "102");
    ChooseBuyAndSell(side, 1, "111", "112");  // not enabled: no trace
    ChooseBuyAndSell(side, 2, "", "122");
    const std::array<std::string, 9> saved = Groups().Fun_JoinEnabledGroupSettings(side);
    EXPECT_EQ(saved[0], "|");
    EXPECT_EQ(saved[2], "101|");  // an empty member of a counted group leaves its bar
    EXPECT_EQ(saved[3], "1|");
    EXPECT_EQ(saved[4], "102|122");
    // The last two entries are single flags written as words, not joined by row.
    EXPECT_EQ(saved[7], "True");
    EXPECT_EQ(saved[8], "False");
    const std::vector<StrategyGroup> counted = Groups().CountedGroups(side);
    ASSERT_EQ(counted.size(), 2u);
    // The result is compacted: element 1 is row 2 of the page, so its indexes must not be used as
    // row numbers.
    EXPECT_EQ(counted[1].SellConditionId, "122");
}

TEST_F(StrategyGroups, TheArraysNeverShrinkBelowThreeRowsAndSeparateShortArraysKeepTheirRows) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    StrategyGroupPages& groups = wizard.Groups();
    groups.Sub_ResizeStrategyGroupArrays(0);
    EXPECT_EQ(groups.Long.Groups.BuyConditionId.size(), 3u);
    EXPECT_EQ(groups.Short.Groups.AnalysisSample.size(), 3u);
    wizard.Option多空選項(2).UserClick();
    groups.Check多空雙向使用的進出策略分離.UserClick();
    // The two arrays get different lengths, so each has to be resized by its own size: one entry
    // is padded to three with empty strings, while four entries are not cut.
    groups.Short.Groups.BuyConditionId = {"201"};
    groups.Short.Groups.SellConditionId = {"202", "212", "222", "232"};
    groups.Sub_ResizeStrategyGroupArrays(1);
    EXPECT_EQ(groups.Long.Groups.SellAspect.size(), 3u);
    EXPECT_EQ(groups.Short.Groups.BuyConditionId, (std::vector<std::string>{"201", "", ""}));
    EXPECT_EQ(groups.Short.Groups.SellConditionId.size(), 4u);
}

}  // namespace
}  // namespace qv::wizard
