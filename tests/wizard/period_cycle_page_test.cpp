#include "wizard/period_cycle_page.h"

#include <gtest/gtest.h>

#include <string>

#include "open_wizard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "wizard/wizard_client_options.h"

namespace qv::wizard {
namespace {

class PeriodCycle : public testing::OpenWizard {
protected:
    static PeriodCyclePage& Cycle() { return Wizard().Cycle(); }
    static std::string UnitRead() {
        Cycle().Sub_ReadCheckPeriodUnit();
        return Cycle().Settings.買賣條件計算週期;
    }
};

TEST_F(PeriodCycle, ANewDecisionChecksEveryTradingDayWithTheDailyStopCheckTickedAndLocked) {
    PeriodCyclePage& cycle = Cycle();
    EXPECT_EQ(cycle.Settings.買賣條件計算週期方式, "交易日");
    EXPECT_EQ(cycle.Settings.買賣條件非交易日計算規則, "2");
    EXPECT_TRUE(cycle.Option日.Value());
    EXPECT_TRUE(cycle.Frame交易日週期單位.Visible);
    EXPECT_FALSE(cycle.Combo計算週期方式_日曆天.Visible);
    EXPECT_FALSE(cycle.Frame非交易日計算規則.Visible);
    EXPECT_EQ(cycle.Check是否逐日檢查停損停利.Value(), 1);
    EXPECT_FALSE(cycle.Check是否逐日檢查停損停利.Enabled);
    EXPECT_EQ(cycle.Combo計算週期方式_日曆天.ListCount(), 4);  // the default list offers the report dates
    EXPECT_EQ(cycle.Combo這個月的第幾天.Text(), "1");
    EXPECT_EQ(cycle.Combo日曆種類.Text(), "日");
    EXPECT_EQ(cycle.Combo日曆天數.Text(), "同一");
    EXPECT_EQ(Wizard().Variables().SelectedMonths, "01|02|03|04|05|06|07|08|09|10|11|12");
    EXPECT_EQ(Changed(), 0);
}

TEST_F(PeriodCycle, ANewDecisionsPeriodEndsTodayAndReachesBackTheUsersDefaultDays) {
    // No request has prepared the options: a period of one day, today.
    const double today = vb::CDbl(vb::Date());
    EXPECT_EQ(Cycle().DTPicker期間起.Value(), today);
    EXPECT_EQ(Cycle().DTPicker期間迄.Value(), today);
    for (const std::int16_t days : {60, 1}) {
        Wizard().Unload();
        ClientOptionsOfWizard().DefaultBacktestDays = days;
        EXPECT_EQ(Cycle().DTPicker期間起.Value(), today - days) << days;
        EXPECT_EQ(Cycle().DTPicker期間迄.Value(), today) << days;
    }
}

TEST_F(PeriodCycle, EachUnitOptionAndCalendarRuleReadsAsItsCode) {
    struct Case {
        ui::OptionButton PeriodCyclePage::*option;
        const char* code;
    };
    const Case units[] = {{&PeriodCyclePage::Option日, "日"}, {&PeriodCyclePage::Option週, "週"},
                          {&PeriodCyclePage::Option月, "月"}, {&PeriodCyclePage::Option季, "季"},
                          {&PeriodCyclePage::Option年, "年"}, {&PeriodCyclePage::Option指定, "指定"}};
    for (const Case& c : units) {
        (Cycle().*c.option).UserClick();
        EXPECT_EQ(UnitRead(), c.code);
    }
    Cycle().Option計算週期方式_日曆天.UserClick();
    const std::pair<const char*, const char*> rules[] = {
        {"每週", "1"}, {"每月", "2"}, {"季報公佈日", "3"}, {"年報公佈日", "4"}};
    for (const auto& [rule, code] : rules) {
        Cycle().Combo計算週期方式_日曆天.SetText(rule);
        EXPECT_EQ(UnitRead(), code);
    }
    Cycle().Settings.買賣條件計算週期方式 = "別的";
    Cycle().Combo計算週期方式_日曆天.SetText("每週");
    EXPECT_EQ(UnitRead(), "4");  // an unknown kind leaves the code
}

TEST_F(PeriodCycle, TheCalendarKindShowsTheRuleFrameAndTheTradingKindHidesEveryRuleFrame) {
    struct Case {
        const char* rule;
        bool weekly, monthly, quarterly, annual;
    };
    const Case cases[] = {{"每週", true, false, false, false},
                          {"每月", false, true, false, false},
                          {"季報公佈日", false, false, true, false},
                          {"年報公佈日", false, false, false, true}};
    PeriodCyclePage& cycle = Cycle();
    cycle.Option計算週期方式_日曆天.UserClick();
    EXPECT_EQ(cycle.Settings.買賣條件計算週期方式, "日曆天");
    EXPECT_TRUE(cycle.Combo計算週期方式_日曆天.Visible);
    EXPECT_FALSE(cycle.Frame交易日週期單位.Visible);
    EXPECT_TRUE(cycle.Check是否逐日檢查停損停利.Enabled);
    for (const Case& c : cases) {
        cycle.Combo計算週期方式_日曆天.SetText(c.rule);
        EXPECT_EQ(cycle.Frame每週計算週期.Visible, c.weekly) << c.rule;
        EXPECT_EQ(cycle.Frame每月計算週期.Visible, c.monthly) << c.rule;
        EXPECT_EQ(cycle.Frame季報公佈日.Visible, c.quarterly) << c.rule;
        EXPECT_EQ(cycle.Frame年報公佈日.Visible, c.annual) << c.rule;
        EXPECT_TRUE(cycle.Frame非交易日計算規則.Visible) << c.rule;
    }
    cycle.Option非交易日計算規則_不買賣.UserClick();
    EXPECT_EQ(cycle.Settings.買賣條件非交易日計算規則, "1");
    cycle.Option計算週期方式_交易日.UserClick();
    EXPECT_TRUE(cycle.Frame交易日週期單位.Visible);
    EXPECT_FALSE(cycle.Combo計算週期方式_日曆天.Visible);
    for (ui::Frame* frame : {&cycle.Frame每週計算週期, &cycle.Frame年報公佈日, &cycle.Frame非交易日計算規則}) {
        EXPECT_FALSE(frame->Visible) << frame->Name();
    }
}

TEST_F(PeriodCycle, WhileSettingsLoadTheCalendarListLeavesTheFramesAndTheChangedMark) {
    PeriodCyclePage& cycle = Cycle();
    cycle.Option計算週期方式_日曆天.UserClick();
    ClearChanged();
    Wizard().Variables().SettingsLoading = -1;
    cycle.Combo計算週期方式_日曆天.SetText("每月");
    EXPECT_FALSE(cycle.Frame每月計算週期.Visible);
    EXPECT_TRUE(cycle.Frame每週計算週期.Visible);
    EXPECT_EQ(Changed(), 0);
    Wizard().Variables().SettingsLoading = 0;
    cycle.Sub_FillCalendarPeriodCombo("B021");  // another sample table: weekly and monthly only
    EXPECT_EQ(cycle.Combo計算週期方式_日曆天.ListCount(), 2);
    EXPECT_EQ(cycle.Combo計算週期方式_日曆天.Text(), "每週");
    EXPECT_TRUE(cycle.Frame每週計算週期.Visible);  // the frame on screen is not refreshed
    EXPECT_EQ(Changed(), 0);
    EXPECT_EQ(Wizard().Variables().SettingsLoading, 0);
}

TEST_F(PeriodCycle, TheDailyStopCheckFollowsTheUnitTheModeAndTheOptionsGroup) {
    struct Case {
        const char* kind;
        const char* group;
        bool enabled_after_week;
    };
    for (const Case& c : {Case{"B", "", true}, Case{"V", "", false}, Case{"B", "G1", false}}) {
        conditions::WizardStart().WizardAnalysisKind = c.kind;
        Frm歷史報酬分析精靈& wizard = Wizard();
        wizard.Variables().OptionsGroupId = c.group;
        PeriodCyclePage& cycle = wizard.Cycle();
        cycle.Option日.UserClick();
        EXPECT_EQ(cycle.Check是否逐日檢查停損停利.Value(), 1) << c.kind << c.group;
        EXPECT_FALSE(cycle.Check是否逐日檢查停損停利.Enabled) << c.kind << c.group;
        cycle.Option週.UserClick();
        EXPECT_EQ(cycle.Check是否逐日檢查停損停利.Enabled, c.enabled_after_week) << c.kind << c.group;
        EXPECT_EQ(cycle.Check是否逐日檢查停損停利.Value(), 1) << c.kind << c.group;  // the tick is kept
        wizard.Unload();
    }
}

TEST_F(PeriodCycle, TheSpecifiedDaysAreAWholeStepFromOneTo32767) {
    struct Case {
        const char* text;
        std::int16_t days;
    };
    PeriodCyclePage& cycle = Cycle();
    EXPECT_EQ(cycle.Settings.買賣條件指定天數, 0);  // until the option or the box is touched
    for (const Case& c : {Case{"", 1}, Case{"0", 1}, Case{"12", 12}, Case{"99999", 32767}, Case{"7.5", 8}}) {
        cycle.Txt指定天數.SetText(c.text);
        EXPECT_EQ(cycle.Settings.買賣條件指定天數, c.days) << c.text;
        cycle.Settings.買賣條件指定天數 = -5;
        cycle.Option指定.UserClick();  // a later click reads the box the same way
        EXPECT_EQ(cycle.Settings.買賣條件指定天數, c.days) << c.text;
    }
    cycle.Txt指定天數.SetText("");
    cycle.Txt指定天數.UserKey('x');
    cycle.Txt指定天數.UserKey('4');
    EXPECT_EQ(cycle.Txt指定天數.Text(), "4");  // digits only
}

TEST_F(PeriodCycle, HoldingDaysEnableTheirChoicesAndTheMonthKindShowsTheDayOfMonth) {
    PeriodCyclePage& cycle = Cycle();
    EXPECT_FALSE(cycle.Txt設定個股持有天數_交易日.Enabled);
    cycle.Check設定個股持有天數.UserClick();
    for (ui::Control* control :
         std::initializer_list<ui::Control*>{&cycle.Option設定個股持有天數_交易日, &cycle.Option設定個股持有天數_日曆天,
                                             &cycle.Txt設定個股持有天數_交易日, &cycle.Txt設定個股持有天數_日曆天,
                                             &cycle.Combo日曆種類, &cycle.Combo日曆天數}) {
        EXPECT_TRUE(control->Enabled) << control->Name();
    }
    EXPECT_EQ(Changed(), -1);
    cycle.Combo日曆種類.SetText("月");
    EXPECT_TRUE(cycle.Label41.Visible);
    EXPECT_TRUE(cycle.Combo日曆天數.Visible);
    cycle.Combo日曆種類.SetText("日");
    EXPECT_FALSE(cycle.Label42.Visible);
    EXPECT_FALSE(cycle.Combo日曆天數.Visible);
    cycle.Check設定個股持有天數.UserClick();
    EXPECT_FALSE(cycle.Combo日曆種類.Enabled);
}

TEST_F(PeriodCycle, ThePeriodReadsAsEightDigitsAndOnlyTheStartDateMarksAChange) {
    PeriodCyclePage& cycle = Cycle();
    cycle.DTPicker期間迄.SetValue(vb::DateSerial(2024, 6, 28).Double());
    EXPECT_EQ(Changed(), 0);
    cycle.DTPicker期間起.SetValue(vb::DateSerial(2024, 1, 5).Double());
    EXPECT_EQ(Changed(), -1);
    cycle.Option月.UserClick();
    cycle.Sub_ReadAnalysisPeriod();
    EXPECT_EQ(Wizard().Variables().PeriodStart, "20240105");
    EXPECT_EQ(Wizard().Variables().ResultEndDate, "20240628");
    EXPECT_EQ(cycle.Settings.買賣條件計算週期, "月");
}

TEST_F(PeriodCycle, FlagOnlyControlsMarkTheSettingsChanged) {
    PeriodCyclePage& cycle = Cycle();
    const std::initializer_list<ui::Control*> controls = {&cycle.Check星期幾[3], &cycle.Option設定個股持有天數_日曆天,
                                                          &cycle.Check是否逐日檢查停損停利};
    cycle.Check是否逐日檢查停損停利.Enabled = true;
    cycle.Frame設定個股持有天數.Enabled = true;
    cycle.Option設定個股持有天數_日曆天.Enabled = true;
    for (ui::Control* control : controls) {
        ClearChanged();
        control->UserClick();
        EXPECT_EQ(Changed(), -1) << control->Name();
    }
    ClearChanged();
    cycle.Txt設定個股持有天數_交易日.SetText("20");
    EXPECT_EQ(Changed(), -1);
    ClearChanged();
    cycle.Combo這個月的第幾天.SetText("15");
    EXPECT_EQ(Changed(), -1);
    ClearChanged();
    cycle.Cmd選取月份.UserClick();
    EXPECT_EQ(Changed(), -1);
    EXPECT_EQ(Wizard().Variables().SelectedMonths, "01|02|03|04|05|06|07|08|09|10|11|12");
}

}  // namespace
}  // namespace qv::wizard
