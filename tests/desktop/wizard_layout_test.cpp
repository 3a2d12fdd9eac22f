// The analysis wizard laid out as a designer would: on every page, in each state the person can bring
// about (both sides, fixed or condition ratios, one or three groups with their advanced rows, the
// trading-day units and each calendar rule, the holding days, the caps with their principle, the narrow
// and the widened period page), every shown control lies inside its page, frame or tab, no two overlap
// and no caption is cut off. Pictures of the states a person sees first are saved under the build folder.
#include <QPushButton>
#include <QTest>

#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "drawn_forms.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_globals.h"

namespace qv::desktop::testing {
namespace {

using wizard::Frm歷史報酬分析精靈;

class WizardLayout : public conditions::testing::ConditionsDatabase {
protected:
    WizardLayout() {
        conditions::WizardStart().WizardAnalysisKind = "B";
        wizard::Opening().AppTitle = "QVDATA";
    }
    ~WizardLayout() override {
        if (ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists()) Frm歷史報酬分析精靈::Default().Unload();
    }
    static Frm歷史報酬分析精靈& Wizard() { return Frm歷史報酬分析精靈::Default(); }
    template <class W = QWidget>
    W* Drawn(const std::string& name) {
        screen_.Get().Sync();
        return screen_.Drawn<W>(Wizard(), name);
    }
    int Page() const { return static_cast<int>(Frm歷史報酬分析精靈::Default().Variables().CurrentPage); }
    // Nothing crowded or cut off on the page as it stands, named `state` in the failure.
    void Check(const std::string& state, bool advanced_part = false) {
        EXPECT_EQ(Crowded(screen_.Get(), Wizard(), advanced_part), std::vector<std::string>{}) << state;
        EXPECT_EQ(Misplaced(screen_.Get(), Wizard()), std::vector<std::string>{}) << state;
    }
    // Gives group 0 of a side an entry and an exit, as the chooser would, so that Next goes on.
    static void CompleteFirstGroup(wizard::StrategyGroupSide& side) {
        side.Groups.BuyConditionId[0] = "S00103";
        side.Groups.BuyAspect[0] = "3";
        side.Groups.SellAspect[0] = "NOT";
        Wizard().Groups().Sub_UpdateNextButtonState(side);
    }
    // The groups of a side in each state the page offers, then one complete group to go on with.
    void CheckGroupPage(wizard::StrategyGroupSide& side, const std::string& name) {
        Check(name + ", one group");
        screen_.Click(Wizard(), side.Cmd進階設定.Name());
        Check(name + ", one group, advanced");
        side.Combo進出策略可設定組數.SetListIndex(2);
        Check(name + ", three groups, advanced");
        if (side.Check顯示群組設定.Visible) {
            screen_.Click(Wizard(), side.Check顯示群組設定.Name());
            Check(name + ", three groups with their own samples");
            screen_.Shoot(Wizard(), "wizard-" + name + "-three-groups");
            screen_.Click(Wizard(), side.Check顯示群組設定.Name());
        }
        screen_.Click(Wizard(), side.Cmd進階設定.Name());
        Check(name + ", three groups");
        side.Combo進出策略可設定組數.SetListIndex(0);
        CompleteFirstGroup(side);
    }

    TestFrontEnd screen_;
};

TEST_F(WizardLayout, EveryPageInEveryStateHoldsItsControlsWithoutOverlapOrCutOffCaptions) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    Check("home page");
    screen_.Click(wizard, "Option多空選項(2)");
    screen_.Click(wizard, "Check計算週轉一次交易成本");
    screen_.Click(wizard, "Check設定持股比例");
    Check("home page, both sides with costs and ratios");

    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 1);
    wizard::HoldingRatioPage& ratios = wizard.Ratios();
    for (const bool fixed : {false, true}) {
        if (fixed) screen_.Click(wizard, "Option固定");
        for (const int tab : {1, 0}) {
            ratios.SSTab持股比例條件.SetTab(tab);
            Check(std::string(fixed ? "fixed" : "condition") + " ratios, tab " + std::to_string(tab));
        }
    }
    screen_.Shoot(wizard, "wizard-page1-fixed-ratio");
    screen_.Click(wizard, "Option自訂");

    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 2);
    screen_.Click(wizard, "Check多空雙向使用的進出策略分離");
    CheckGroupPage(wizard.Groups().Long, "long-groups");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 3);
    CheckGroupPage(wizard.Groups().Short, "short-groups");

    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 4);
    Check("period page, narrow", true);
    screen_.Click(wizard, "Cmd回測過程進階設定");
    Check("period page, widened");
    // Back and Next again: the page comes back narrow, in step with its toggle; then widened once more.
    screen_.Click(wizard, "Cmd上一步");
    ASSERT_EQ(Page(), 3);
    Check("short groups, back from the widened period page");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 4);
    Check("period page, narrow after Back and Next", true);
    EXPECT_EQ(Drawn<QPushButton>("Cmd回測過程進階設定")->text(), QString("回測過程進階設定>"));
    screen_.Click(wizard, "Cmd回測過程進階設定");
    Check("period page, widened again");
    screen_.Click(wizard, "Check限制持股上限(0)");
    screen_.Click(wizard, "Check限制持股上限(1)");
    wizard.Options().Combo選股原則[0].SetListIndex(1);  // a field: the order options show
    screen_.Click(wizard, "Check停損利(0)");
    screen_.Click(wizard, "Check設定個股持有天數");
    screen_.Click(wizard, "Option設定個股持有天數_日曆天");
    wizard.Cycle().Combo日曆種類.SetListIndex(1);  // "月": the day of the month shows
    Check("period page, widened, caps, stops and calendar holding days");
    screen_.Shoot(wizard, "wizard-page4-advanced");
    screen_.Click(wizard, "Option計算週期方式_日曆天");
    ui::ComboBox& rules = wizard.Cycle().Combo計算週期方式_日曆天;
    ASSERT_EQ(rules.ListCount(), 4);
    for (int rule = 0; rule < rules.ListCount(); ++rule) {
        rules.SetListIndex(rule);
        Check("calendar rule " + rules.Text());
    }
    screen_.Click(wizard, "Cmd回測過程進階設定");
    Check("period page, narrow again, calendar rule", true);
    screen_.Shoot(wizard, "wizard-page4-calendar-rule");
}

TEST_F(WizardLayout, TheMoneySimulationsPagesHoldTheirControlsToo) {
    // One side at a time, a picture instead of the other, the trade-calculation button on the period page.
    conditions::WizardStart().WizardAnalysisKind = "V";
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    Check("money simulation, home page");
    screen_.Shoot(wizard, "money-simulation-page0-home");
    screen_.Click(wizard, "Option多空選項(1)");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 2);
    Check("money simulation, short groups on the long page");
    CompleteFirstGroup(wizard.Groups().Long);
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 4);
    ASSERT_TRUE(wizard.Cmd顯示圖表().Visible);
    Check("money simulation, period page", true);
    screen_.Click(wizard, "Cmd回測過程進階設定");
    Check("money simulation, period page, widened");
}

}  // namespace
}  // namespace qv::desktop::testing
