/*
 * Checks which controls the holding ratio page shows and which actions mark the wizard as changed.
 * The page has one method for both sides, "1" for ratios by condition and "2" for fixed ratios,
 * while the long and short sides each have their own grid, slider, label and choices on tabs 0 and
 * 1. Each slider has two roles: it sets the fixed ratio under method "2" and edits grid cells
 * under method "1". The tests act through clicks, tab changes and slider values so that the page's
 * handlers run, then read visibility, values and the changed mark, which is -1 after an edit and 0
 * when clear.
 */
#include <gtest/gtest.h>

#include <functional>

#include "open_wizard.h"
#include "wizard/holding_ratio_page.h"

namespace qv::wizard {
namespace {

class HoldingRatioLayout : public testing::OpenWizard {
protected:
    // Returns a reference to the open wizard's own page, so actions by a test are seen by later
    // calls.
    static HoldingRatioPage& Ratios() { return Wizard().Ratios(); }
};

// The grid keeps one row below the header even with nothing to list. Its condition number in
// column 4 is empty, and collecting the grid must yield no condition from it.
TEST_F(HoldingRatioLayout, WithoutAnyVisibleConditionEachGridKeepsItsHeaderAndOneEmptyRow) {
    for (HoldingRatioSide* side : {&Ratios().Long, &Ratios().Short}) {
        const ui::FlexGrid& grid = side->MSHGrid持股比例條件;
        EXPECT_EQ(grid.Rows(), 2);
        EXPECT_EQ(grid.TextMatrix(0, 3), "不符合時持股比例(%)");
        EXPECT_EQ(grid.TextMatrix(1, 4), "");
    }
    EXPECT_EQ(HoldingRatioPage::Sub_CollectHoldingRatioGrid(Ratios().Long.MSHGrid持股比例條件).ConditionIds, "");
}

// Both sides start at "最高" and 100 percent, with the ratios themselves switched off. Switching
// them on is an edit and sets the changed mark, with -1 standing for on.
TEST_F(HoldingRatioLayout, ANewDecisionUsesConditionRatiosWithTheHighestRatioOnBothSides) {
    HoldingRatioPage& ratios = Ratios();
    EXPECT_EQ(ratios.HoldingRatioMethod, "1");
    EXPECT_EQ(ratios.Long.RatioChoice, "最高");
    EXPECT_EQ(ratios.Short.RatioChoice, "最高");
    EXPECT_EQ(ratios.Long.FixedRatio, 100);
    EXPECT_EQ(ratios.Short.Label持股比例.Caption(), "100");
    EXPECT_EQ(Wizard().Variables().HoldingRatioOn, 0);
    ratios.Check設定持股比例.UserClick();
    EXPECT_EQ(Wizard().Variables().HoldingRatioOn, -1);
    EXPECT_EQ(Changed(), -1);
}

// As a grid editor the slider is placed over a cell, so going to fixed ratios has to give it back
// its own position and width as well as swap the other controls. The layout is applied to both
// sides at once, but only the slider of the tab on screen becomes visible.
TEST_F(HoldingRatioLayout, SwitchingBetweenFixedAndConditionRatiosSwapsTheControlsWithoutMarkingAChange) {
    HoldingRatioPage& ratios = Ratios();
    ratios.Option固定.UserClick();
    EXPECT_EQ(ratios.HoldingRatioMethod, "2");
    for (HoldingRatioSide* side : {&ratios.Long, &ratios.Short}) {
        EXPECT_FALSE(side->MSHGrid持股比例條件.Visible);
        EXPECT_FALSE(side->Frame取最高或最低.Visible);
        EXPECT_FALSE(side->Label同時符合條件時取樣比例.Visible);
        EXPECT_FALSE(side->Check優先考慮符合條件.Visible);
        EXPECT_TRUE(side->Label持股比例.Visible);
        EXPECT_EQ(side->cpvSlider比重計.Left, 300);
        EXPECT_EQ(side->cpvSlider比重計.Top, 600);
        EXPECT_EQ(side->cpvSlider比重計.Width, 3495);
        EXPECT_EQ(side->cpvSlider比重計.Value(), 100);
    }
    EXPECT_TRUE(ratios.Long.cpvSlider比重計.Visible);  // the long tab is shown
    EXPECT_FALSE(ratios.Short.cpvSlider比重計.Visible);
    // Under fixed ratios a change of tab must hide one slider and show the other, or the wrong
    // side's slider would stay on screen.
    ratios.SSTab持股比例條件.SetTab(1);
    EXPECT_FALSE(ratios.Long.cpvSlider比重計.Visible);
    EXPECT_TRUE(ratios.Short.cpvSlider比重計.Visible);
    ratios.Option自訂.UserClick();
    EXPECT_EQ(ratios.HoldingRatioMethod, "1");
    EXPECT_TRUE(ratios.Short.MSHGrid持股比例條件.Visible);
    EXPECT_FALSE(ratios.Short.cpvSlider比重計.Visible);
    EXPECT_FALSE(ratios.Long.Label持股比例.Visible);
    // Nothing above altered a ratio or a choice of a side, and switching the method does not count
    // as an edit by itself.
    EXPECT_EQ(Changed(), 0);
}

// The cases run in order on one wizard, and each starts from what the one before left. The short
// tab chosen in the second case is still current when the ratio cell is clicked, and the tab
// change after it closes that editor. Reordering the rows changes the expected values.
TEST_F(HoldingRatioLayout, EachHandlerLeavesTheDependentControlsAsItsCaseSays) {
    struct Case {
        const char* action;
        std::function<void(HoldingRatioPage&)> act;
        // The grid and label flags hold for both sides; the sliders are listed separately because
        // at most one is visible at a time.
        bool grids, long_slider, short_slider, labels;
        std::int16_t changed;
    };
    const Case cases[] = {
        {"固定", [](HoldingRatioPage& p) { p.Option固定.UserClick(); }, false, true, false, true, 0},
        {"固定, short tab", [](HoldingRatioPage& p) { p.SSTab持股比例條件.SetTab(1); }, false, false, true, true, 0},
        {"依事件判斷", [](HoldingRatioPage& p) { p.Option自訂.UserClick(); }, true, false, false, false, 0},
        {"ratio cell", [](HoldingRatioPage& p) { p.Short.MSHGrid持股比例條件.UserClickCell(1, 3); }, true, false, true,
         false, -1},
        {"long tab commits", [](HoldingRatioPage& p) { p.SSTab持股比例條件.SetTab(0); }, true, false, false, false, 0},
        {"最低", [](HoldingRatioPage& p) { p.Long.Option同時符合條件時取樣比例[1].UserClick(); }, true, false, false,
         false, -1},
    };
    for (const Case& c : cases) {
        HoldingRatioPage& ratios = Ratios();
        // Cleared before each action so that the expected mark belongs to that action alone.
        // Closing an editor whose slider was not moved, as in the long tab case, leaves it at 0.
        ClearChanged();
        c.act(ratios);
        for (HoldingRatioSide* side : {&ratios.Long, &ratios.Short}) {
            EXPECT_EQ(side->MSHGrid持股比例條件.Visible, c.grids) << c.action;
            EXPECT_EQ(side->Frame取最高或最低.Visible, c.grids) << c.action;
            EXPECT_EQ(side->Label持股比例.Visible, c.labels) << c.action;
        }
        EXPECT_EQ(ratios.Long.cpvSlider比重計.Visible, c.long_slider) << c.action;
        EXPECT_EQ(ratios.Short.cpvSlider比重計.Visible, c.short_slider) << c.action;
        EXPECT_EQ(Changed(), c.changed) << c.action;
    }
}

// The same slider is moved under both methods. Set to 40 under conditions, it leaves the label and
// the fixed ratio at 100; after the switch it is reloaded to 100, and only then does 65 reach the
// label and the ratio, on the long side alone.
TEST_F(HoldingRatioLayout, UnderFixedRatiosTheSliderDrivesTheLabelAndTheRatioButNotAsTheGridEditor) {
    HoldingRatioPage& ratios = Ratios();
    ratios.Long.cpvSlider比重計.SetValue(40);  // the grid's editor: the fixed ratio stays
    EXPECT_EQ(ratios.Long.Label持股比例.Caption(), "100");
    EXPECT_EQ(ratios.Long.FixedRatio, 100);
    // Moving the slider marks a change even though no grid cell has been clicked.
    EXPECT_EQ(Changed(), -1);
    ratios.Option固定.UserClick();  // the slider takes the label's value back
    EXPECT_EQ(ratios.Long.cpvSlider比重計.Value(), 100);
    ratios.Long.cpvSlider比重計.SetValue(65);
    EXPECT_EQ(ratios.Long.Label持股比例.Caption(), "65");
    EXPECT_EQ(ratios.Long.FixedRatio, 65);
    EXPECT_EQ(ratios.Short.FixedRatio, 100);
}

TEST_F(HoldingRatioLayout, EachFixedRatioReadsPercentAndAdjustAroundItsSliderAndFollowsIt) {
    // The wizard's controls by name: Label10 and Label11 surround the long slider, Label33 and Label32
    // the short one.
    const auto named = [](const std::string& name) -> const ui::Control* {
        for (const ui::Control* control : Wizard().Controls()) {
            if (control->Name() == name) return control;
        }
        return nullptr;
    };
    HoldingRatioPage& ratios = Ratios();
    // The target is kept as a number for the slider and as text for the caption. The two sides use
    // different values, 35 and 80, so one side's ratio cannot pass for the other's.
    struct Side {
        HoldingRatioSide* side;
        const char *before, *after;
        int tab;
        long moved_to;
        const char* shown;
    };
    const Side sides[] = {{&ratios.Long, "Label10", "Label11", 0, 35, "35"},
                          {&ratios.Short, "Label33", "Label32", 1, 80, "80"}};
    for (const Side& s : sides) {
        const ui::Control* before = named(s.before);
        const ui::Control* after = named(s.after);
        // The search by name returns null for an unknown control, so the test has to stop here
        // before both pointers are used.
        ASSERT_TRUE(before && after) << s.before;
        EXPECT_EQ(before->Caption(), "%   (調整：") << s.before;
        EXPECT_EQ(after->Caption(), ")") << s.after;
        // They sit on their side's tab: only that side's pair shows with it.
        ratios.SSTab持股比例條件.SetTab(s.tab);
        EXPECT_TRUE(ratios.SSTab持股比例條件.ShowsWithCurrentTab(*before)) << s.before;
        EXPECT_TRUE(ratios.SSTab持股比例條件.ShowsWithCurrentTab(*after)) << s.after;
        // By conditions there is no fixed ratio to surround.
        EXPECT_FALSE(before->Visible) << s.before;
        EXPECT_FALSE(after->Visible) << s.after;
    }
    // The loop ended on tab 1, so the long side's label no longer belongs to the page on screen.
    EXPECT_FALSE(ratios.SSTab持股比例條件.ShowsWithCurrentTab(*named("Label10")));
    ratios.Option固定.UserClick();
    for (const Side& s : sides) {
        // Visible follows the method and is true on both sides, although only one tab is current;
        // whether a label belongs to the current tab is a separate question, asked above through
        // ShowsWithCurrentTab.
        EXPECT_TRUE(named(s.before)->Visible) << s.before;
        EXPECT_TRUE(named(s.after)->Visible) << s.after;
        // Moving the slider rewrites the ratio between them; their own captions stay.
        s.side->cpvSlider比重計.SetValue(s.moved_to);
        EXPECT_EQ(s.side->Label持股比例.Caption(), s.shown) << s.before;
        EXPECT_EQ(named(s.before)->Caption(), "%   (調整：") << s.before;
        EXPECT_EQ(named(s.after)->Caption(), ")") << s.after;
        // Read left to right: the ratio, "%   (調整：", then the slider, which ends in ")".
        const ui::Control& ratio = s.side->Label持股比例;
        const ui::Control& slider = s.side->cpvSlider比重計;
        // A control's right edge is Left plus Width. Edges may touch, but an overlap would hide
        // part of the sentence.
        EXPECT_LE(ratio.Left + ratio.Width, named(s.before)->Left) << s.before;
        EXPECT_LE(slider.Left + slider.Width, named(s.after)->Left) << s.after;
    }
    ratios.Option自訂.UserClick();
    for (const Side& s : sides) {
        EXPECT_FALSE(named(s.before)->Visible) << s.before;
        EXPECT_FALSE(named(s.after)->Visible) << s.after;
    }
}

// Option 1 is the lowest ratio and option 0 the highest. Going back to the starting choice still
// counts as an edit, which is why the mark is cleared in between. The preference is kept per side,
// so the long side must stay untouched.
TEST_F(HoldingRatioLayout, TheHighestOrLowestChoiceAndThePreferenceAreEditsOfTheSide) {
    HoldingRatioSide& side = Ratios().Short;
    side.Option同時符合條件時取樣比例[1].UserClick();
    EXPECT_EQ(side.RatioChoice, "最低");
    EXPECT_EQ(Changed(), -1);
    ClearChanged();
    side.Option同時符合條件時取樣比例[0].UserClick();
    EXPECT_EQ(side.RatioChoice, "最高");
    EXPECT_EQ(Changed(), -1);
    side.Check優先考慮符合條件.UserClick();
    EXPECT_TRUE(side.PreferMet);
    EXPECT_FALSE(Ratios().Long.PreferMet);
}

}  // namespace
}  // namespace qv::wizard
