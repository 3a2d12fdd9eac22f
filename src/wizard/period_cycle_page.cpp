// Layout and handlers of the wizard's period and cycle controls.
#include "wizard/period_cycle_page.h"

#include <utility>

#include "conditions/key_filter.h"
#include "foundation/ui_helpers.h"
#include "platform/vb/format.h"
#include "wizard/analysis_wizard.h"
#include "wizard/control_arrays.h"
#include "wizard/cycle_day_step.h"
#include "wizard/cycle_layout.h"
#include "wizard/strategy_group_pages.h"

namespace qv::wizard {
namespace {

// Digits and backspace only.
void FilterDigits(ui::TextBox& box) {
    box.KeyPress = [](int& key_ascii) {
        key_ascii = conditions::GFun_FilterKeyAscii(static_cast<std::int16_t>(key_ascii), "純數字");
    };
}

void SelectAllOnFocus(ui::TextBox& box) {
    box.GotFocus = [&box] { foundation::GSub_SelectAllText(box); };
}

}  // namespace

PeriodCyclePage::PeriodCyclePage(Frm歷史報酬分析精靈& wizard, ui::Frame& page)
    : Label期間(ControlArray<ui::Label, 3>(&wizard, "Label期間")),
      DTPicker期間起(&wizard, "DTPicker期間起"),
      DTPicker期間迄(&wizard, "DTPicker期間迄"),
      Label買賣條件計算週期(&wizard, "Label買賣條件計算週期"),
      Option計算週期方式_交易日(&wizard, "Option計算週期方式_交易日"),
      Option計算週期方式_日曆天(&wizard, "Option計算週期方式_日曆天"),
      Frame交易日週期單位(&wizard, "Frame交易日週期單位"),
      Option日(&wizard, "Option日"),
      Option週(&wizard, "Option週"),
      Option月(&wizard, "Option月"),
      Option季(&wizard, "Option季"),
      Option年(&wizard, "Option年"),
      Option指定(&wizard, "Option指定"),
      Txt指定天數(&wizard, "Txt指定天數"),
      Label指定天數(&wizard, "Label指定天數"),
      Combo計算週期方式_日曆天(&wizard, "Combo計算週期方式_日曆天"),
      Frame每週計算週期(&wizard, "Frame每週計算週期"),
      Check星期幾(ControlArray<ui::CheckBox, 5>(&wizard, "Check星期幾")),
      Frame每月計算週期(&wizard, "Frame每月計算週期"),
      Cmd選取月份(&wizard, "Cmd選取月份"),
      Combo這個月的第幾天(&wizard, "Combo這個月的第幾天"),
      Label這個月的第幾天(ControlArray<ui::Label, 2>(&wizard, "Label這個月的第幾天")),
      Frame季報公佈日(&wizard, "Frame季報公佈日"),
      Label季報公佈日(&wizard, "Label季報公佈日"),
      Frame年報公佈日(&wizard, "Frame年報公佈日"),
      Label年報公佈日(&wizard, "Label年報公佈日"),
      Frame非交易日計算規則(&wizard, "Frame非交易日計算規則"),
      Option非交易日計算規則_不買賣(&wizard, "Option非交易日計算規則_不買賣"),
      Option非交易日計算規則_取後一交易日買賣(&wizard, "Option非交易日計算規則_取後一交易日買賣"),
      Frame設定個股持有天數(&wizard, "Frame設定個股持有天數"),
      Check設定個股持有天數(&wizard, "Check設定個股持有天數"),
      Label設定個股持有天數(&wizard, "Label設定個股持有天數"),
      Option設定個股持有天數_交易日(&wizard, "Option設定個股持有天數_交易日"),
      Txt設定個股持有天數_交易日(&wizard, "Txt設定個股持有天數_交易日"),
      Option設定個股持有天數_日曆天(&wizard, "Option設定個股持有天數_日曆天"),
      Txt設定個股持有天數_日曆天(&wizard, "Txt設定個股持有天數_日曆天"),
      Combo日曆種類(&wizard, "Combo日曆種類"),
      Label41(&wizard, "Label41"),
      Combo日曆天數(&wizard, "Combo日曆天數"),
      Label42(&wizard, "Label42"),
      Check是否逐日檢查停損停利(&wizard, "Check是否逐日檢查停損停利"),
      wizard_(wizard) {
    LayOut(page);
    Place();
    WireHandlers();
}

void PeriodCyclePage::LayOut(ui::Frame& page) {
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &DTPicker期間起, &DTPicker期間迄, &Option計算週期方式_交易日, &Option計算週期方式_日曆天,
             &Frame交易日週期單位, &Combo計算週期方式_日曆天, &Frame每週計算週期, &Frame每月計算週期, &Frame季報公佈日,
             &Frame年報公佈日, &Frame非交易日計算規則, &Frame設定個股持有天數, &Check是否逐日檢查停損停利,
             &Label期間[0], &Label期間[1], &Label期間[2], &Label買賣條件計算週期}) {
        control->Container = &page;
    }
    const char* period_captions[] = {"設定期間：", "期間起", "～期間迄"};
    for (std::size_t i = 0; i < Label期間.size(); ++i) Label期間[i].SetCaption(period_captions[i]);
    Label買賣條件計算週期.SetCaption("買賣條件計算週期");
    Option計算週期方式_交易日.SetCaption(kTradingDayKind);
    Option計算週期方式_日曆天.SetCaption(kCalendarKind);
    const std::pair<ui::OptionButton*, const char*> units[] = {{&Option日, "日"},
                                                               {&Option週, "週(每5個交易日)"},
                                                               {&Option月, "月(每21個交易日)"},
                                                               {&Option季, "季(每63個交易日)"},
                                                               {&Option年, "年(每252個交易日)"},
                                                               {&Option指定, "指定天數"}};
    for (const auto& [option, caption] : units) {
        option->Container = &Frame交易日週期單位;
        option->SetCaption(caption);
    }
    Txt指定天數.Container = &Frame交易日週期單位;
    Txt指定天數.SetText("1000");
    Label指定天數.Container = &Frame交易日週期單位;
    Label指定天數.SetCaption("天");
    Combo計算週期方式_日曆天.Style = 2;
    for (const char* rule : {kWeeklyRule, kMonthlyRule, kQuarterlyRule, kAnnualRule})
        Combo計算週期方式_日曆天.AddItem(rule);
    Frame每週計算週期.SetCaption("每週計算週期");
    const char* weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};
    for (std::size_t i = 0; i < Check星期幾.size(); ++i) {
        Check星期幾[i].Container = &Frame每週計算週期;
        Check星期幾[i].SetCaption(weekdays[i]);
        Check星期幾[i].SetValue(1);
    }
    Frame每月計算週期.SetCaption("每月計算週期");
    Cmd選取月份.Container = &Frame每月計算週期;
    Cmd選取月份.SetCaption("選取月份(&M)...");
    Combo這個月的第幾天.Container = &Frame每月計算週期;
    Combo這個月的第幾天.Style = 2;
    for (int day = 1; day <= 31; ++day) Combo這個月的第幾天.AddItem(std::to_string(day));
    for (ui::Label& label : Label這個月的第幾天) label.Container = &Frame每月計算週期;
    Label這個月的第幾天[0].SetCaption("這個月的第(&Y)");
    Label這個月的第幾天[1].SetCaption("天");
    Frame季報公佈日.SetCaption("季報公佈日說明");
    Label季報公佈日.Container = &Frame季報公佈日;
    Label季報公佈日.SetCaption("2013：4/1,5/16,8/15,11/15 2012：4/1,5/1,9/1,11/1    其他：5/1,9/1,11/1");
    Frame年報公佈日.SetCaption("年報公佈日說明");
    Label年報公佈日.Container = &Frame年報公佈日;
    Label年報公佈日.SetCaption("每年 5/1 ，2012年後更改為 4/1");
    Frame非交易日計算規則.SetCaption("非交易日計算規則");
    Option非交易日計算規則_不買賣.Container = &Frame非交易日計算規則;
    Option非交易日計算規則_不買賣.SetCaption("不買賣");
    Option非交易日計算規則_取後一交易日買賣.Container = &Frame非交易日計算規則;
    Option非交易日計算規則_取後一交易日買賣.SetCaption("取後一交易日買賣");
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &Check設定個股持有天數, &Label設定個股持有天數, &Option設定個股持有天數_交易日,
             &Txt設定個股持有天數_交易日, &Option設定個股持有天數_日曆天, &Txt設定個股持有天數_日曆天, &Combo日曆種類,
             &Label41, &Combo日曆天數, &Label42}) {
        control->Container = &Frame設定個股持有天數;
    }
    Check設定個股持有天數.SetCaption("檢查每日持有個股已持有天數");
    Label設定個股持有天數.SetCaption("(符合下列所選規則時,每日持有個股進行  賣出或回補)");
    Option設定個股持有天數_交易日.SetCaption(kTradingDayKind);
    Option設定個股持有天數_交易日.SetValue(true);
    Txt設定個股持有天數_交易日.SetText("10");
    Option設定個股持有天數_日曆天.SetCaption(kCalendarKind);
    Txt設定個股持有天數_日曆天.SetText("10");
    Combo日曆種類.Style = 2;
    for (const char* kind : {"日", "月"}) Combo日曆種類.AddItem(kind);
    Label41.SetCaption("的");
    Combo日曆天數.Style = 2;
    Combo日曆天數.AddItem("同一");
    for (int day = 1; day <= 31; ++day) Combo日曆天數.AddItem(std::to_string(day));
    Combo日曆天數.AddItem("月底");
    Label42.SetCaption("日");
    Check是否逐日檢查停損停利.SetCaption("是否逐日檢查停損停利");
}

void PeriodCyclePage::Place() {
    Label期間[0].Move(240, 300, 1020, 255);
    Label期間[1].Move(1320, 300, 600, 255);
    DTPicker期間起.Move(1920, 240, 1560, 330);
    Label期間[2].Move(3540, 300, 840, 255);
    DTPicker期間迄.Move(4380, 240, 1560, 330);
    Label買賣條件計算週期.Move(240, 780, 2400, 255);
    Option計算週期方式_交易日.Move(240, 1140, 1200, 300);
    Option計算週期方式_日曆天.Move(1560, 1140, 1200, 300);
    // The units or the calendar rules, at the place start-up gives the units' frame.
    PlaceCycleControls({Frame交易日週期單位,
                        {&Option日, &Option週, &Option月, &Option季, &Option年},
                        Option指定,
                        Txt指定天數,
                        Label指定天數,
                        Combo計算週期方式_日曆天,
                        RuleFrames(),
                        Check星期幾,
                        Cmd選取月份,
                        Label這個月的第幾天[0],
                        Combo這個月的第幾天,
                        Label這個月的第幾天[1],
                        Label季報公佈日,
                        Label年報公佈日,
                        Option非交易日計算規則_不買賣,
                        Option非交易日計算規則_取後一交易日買賣},
                       kPeriodCycleArea);
    // The holding days below the cycle, across the page.
    Frame設定個股持有天數.Move(240, 4140, 8865, 1260);
    Check設定個股持有天數.Move(120, 240, 3000, 300);
    Label設定個股持有天數.Move(3180, 270, 5520, 255);
    Option設定個股持有天數_交易日.Move(120, 720, 1020, 300);
    Txt設定個股持有天數_交易日.Move(1140, 720, 720, 300);
    Option設定個股持有天數_日曆天.Move(2100, 720, 1020, 300);
    Txt設定個股持有天數_日曆天.Move(3120, 720, 720, 300);
    Combo日曆種類.Move(3900, 720, 720, 300);
    Label41.Move(4680, 750, 300, 255);
    Combo日曆天數.Move(5040, 720, 960, 300);
    Label42.Move(6060, 750, 300, 255);
    Check是否逐日檢查停損停利.Move(240, 5580, 3000, 300);
}

void PeriodCyclePage::WireHandlers() {
    Option日.Click = [this] {
        Sub_SetDailyStopCheckOption(false, 1);
        MarkChanged();
    };
    for (ui::OptionButton* option : {&Option週, &Option月, &Option季, &Option年}) {
        option->Click = [this] {
            Sub_SetDailyStopCheckOption(true, -1);
            MarkChanged();
        };
    }
    // Clamped to 1..32767 like the box's own reading, so a click never stores a step of 0.
    Option指定.Click = [this] {
        Sub_SetDailyStopCheckOption(true, -1);
        Settings.買賣條件指定天數 = SpecifiedDays(Txt指定天數.Text());
        MarkChanged();
    };
    Txt指定天數.Change = [this] {
        Settings.買賣條件指定天數 = SpecifiedDays(Txt指定天數.Text());
        MarkChanged();
    };
    FilterDigits(Txt指定天數);
    SelectAllOnFocus(Txt指定天數);
    Option計算週期方式_交易日.Click = [this] { Option計算週期方式_交易日_Click(); };
    Option計算週期方式_日曆天.Click = [this] { Option計算週期方式_日曆天_Click(); };
    Combo計算週期方式_日曆天.Click = [this] { Combo計算週期方式_日曆天_Click(); };
    Option非交易日計算規則_不買賣.Click = [this] {
        Settings.買賣條件非交易日計算規則 = "1";
        MarkChanged();
    };
    Option非交易日計算規則_取後一交易日買賣.Click = [this] {
        Settings.買賣條件非交易日計算規則 = "2";
        MarkChanged();
    };
    Check設定個股持有天數.Click = [this] { Check設定個股持有天數_Click(); };
    Combo日曆種類.Click = [this] {
        const bool months = Combo日曆種類.Text() == "月";
        Label41.Visible = months;
        Combo日曆天數.Visible = months;
        Label42.Visible = months;
        MarkChanged();
    };
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &Check星期幾[0], &Check星期幾[1], &Check星期幾[2], &Check星期幾[3], &Check星期幾[4], &Combo這個月的第幾天,
             &Option設定個股持有天數_交易日, &Option設定個股持有天數_日曆天, &Combo日曆天數,
             &Check是否逐日檢查停損停利}) {
        control->Click = [this] { MarkChanged(); };
    }
    // The month picker is the host program's; without one the months keep their value.
    Cmd選取月份.Click = [this] { MarkChanged(); };
    Txt設定個股持有天數_交易日.Change = [this] { MarkChanged(); };
    Txt設定個股持有天數_日曆天.Change = [this] { MarkChanged(); };
    SelectAllOnFocus(Txt設定個股持有天數_交易日);
    SelectAllOnFocus(Txt設定個股持有天數_日曆天);
    // The start date marks the settings changed; the end date does not (a later end only extends a run).
    DTPicker期間起.Change = [this] { MarkChanged(); };
}

void PeriodCyclePage::MarkChanged() {
    wizard_.Public().SettingsChanged = -1;
}

void PeriodCyclePage::Sub_ReadAnalysisPeriod() {
    WizardFormVariables& variables = wizard_.Variables();
    variables.PeriodStart = vb::FormatDate(DTPicker期間起.Value(), "yyyymmdd");
    variables.ResultEndDate = vb::FormatDate(DTPicker期間迄.Value(), "yyyymmdd");
    Sub_ReadCheckPeriodUnit();
}

void PeriodCyclePage::Sub_ReadCheckPeriodUnit() {
    if (Settings.買賣條件計算週期方式 == kTradingDayKind) {
        Settings.買賣條件計算週期 = TradingDayUnitCode({Option週, Option月, Option季, Option年, Option指定});
    } else if (Settings.買賣條件計算週期方式 == kCalendarKind) {
        if (std::optional<std::string> code = CalendarRuleCode(Combo計算週期方式_日曆天.Text())) {
            Settings.買賣條件計算週期 = *code;
        }
    }
}

void PeriodCyclePage::Sub_SetDailyStopCheckOption(bool enable, int value) {
    const WizardFormVariables& variables = wizard_.Variables();
    if (variables.ModeLetter != "B" && enable) return;
    Check是否逐日檢查停損停利.Enabled = variables.OptionsGroupId.empty() ? enable : false;
    if (value != -1) Check是否逐日檢查停損停利.SetValue(value);
}

void PeriodCyclePage::Sub_FillCalendarPeriodCombo(const std::string& sample_table) {
    ui::ComboBox& combo = Combo計算週期方式_日曆天;
    combo.Clear();
    combo.AddItem(kWeeklyRule);
    combo.AddItem(kMonthlyRule);
    if (sample_table.empty()) {
        combo.AddItem(kQuarterlyRule);
        combo.AddItem(kAnnualRule);
    }
    // The selection's Click changes neither the frames nor the changed mark.
    std::int16_t& loading = wizard_.Variables().SettingsLoading;
    const std::int16_t kept = loading;
    loading = -1;
    combo.SetListIndex(0);
    loading = kept;
}

CalendarRuleFrames PeriodCyclePage::RuleFrames() {
    return {Frame每週計算週期, Frame每月計算週期, Frame季報公佈日, Frame年報公佈日, Frame非交易日計算規則};
}

void PeriodCyclePage::Option計算週期方式_交易日_Click() {
    Settings.買賣條件計算週期方式 = kTradingDayKind;
    Frame交易日週期單位.Visible = true;
    Combo計算週期方式_日曆天.Visible = false;
    if (Option日.Value()) Sub_SetDailyStopCheckOption(false, 1);
    Sub_ShowPeriodFrames(RuleFrames(), false, false, false, false, false);
    MarkChanged();
}

void PeriodCyclePage::Option計算週期方式_日曆天_Click() {
    Settings.買賣條件計算週期方式 = kCalendarKind;
    Combo計算週期方式_日曆天.Visible = true;
    Frame交易日週期單位.Visible = false;
    Sub_SetDailyStopCheckOption(true, -1);
    Combo計算週期方式_日曆天_Click();
    MarkChanged();
}

void PeriodCyclePage::Combo計算週期方式_日曆天_Click() {
    if (wizard_.Variables().SettingsLoading) return;
    ShowCalendarRuleFrames(RuleFrames(), Combo計算週期方式_日曆天.Text());
    MarkChanged();
}

void PeriodCyclePage::Check設定個股持有天數_Click() {
    StrategyGroupPages& groups = wizard_.Groups();
    groups.Sub_UpdateNextButtonState(groups.Long);
    const bool ticked = Check設定個股持有天數.Value() != 0;
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &Option設定個股持有天數_交易日, &Option設定個股持有天數_日曆天, &Txt設定個股持有天數_交易日,
             &Txt設定個股持有天數_日曆天, &Combo日曆種類, &Combo日曆天數}) {
        control->Enabled = ticked;
    }
    MarkChanged();
}

}  // namespace qv::wizard
