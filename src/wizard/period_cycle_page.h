// The period and cycle controls of the analysis wizard's page 4: the analysis period, the cycle on which
// buy and sell conditions are checked (trading-day units or calendar rules with their non-trading-day
// rule), the holding-day limit and the daily stop check; and the cycle settings their handlers keep.
// Owned by the wizard form; its handlers run when code sets a control, as a user's change does.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "wizard/cycle_controls.h"
#include "wizard/cycle_layout.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// Where the period page's cycle controls stand.
inline constexpr CycleArea kPeriodCycleArea{240, 1680};

// The cycle settings, named by the columns they are saved under.
struct CycleSettings {
    std::string 買賣條件計算週期方式;      // "交易日" or "日曆天"
    std::string 買賣條件計算週期;          // unit code, written only by Sub_ReadCheckPeriodUnit
    std::int16_t 買賣條件指定天數 = 0;     // n of the unit "指定"
    std::string 買賣條件非交易日計算規則;  // "1" no trade, "2" next trading day
};

class PeriodCyclePage {
public:
    PeriodCyclePage(Frm歷史報酬分析精靈& wizard, ui::Frame& page);

    // Both pickers into PeriodStart and ResultEndDate as yyyymmdd, then the unit code.
    void Sub_ReadAnalysisPeriod();
    // The unit code from the controls; a kind or calendar text that names nothing leaves it unchanged.
    void Sub_ReadCheckPeriodUnit();
    // Enables the daily stop check (never outside the back-test of returns, never for a user with an
    // options group) and sets its value unless `value` is -1.
    void Sub_SetDailyStopCheckOption(bool enable, int value);
    // The calendar rules a sample offers: the report dates only for the default list (empty code).
    void Sub_FillCalendarPeriodCombo(const std::string& sample_table);
    CalendarRuleFrames RuleFrames();

    CycleSettings Settings;

    std::array<ui::Label, 3> Label期間;  // "設定期間：", "期間起", "～期間迄"
    ui::DatePicker DTPicker期間起;
    ui::DatePicker DTPicker期間迄;
    ui::Label Label買賣條件計算週期;
    ui::OptionButton Option計算週期方式_交易日;
    ui::OptionButton Option計算週期方式_日曆天;
    ui::Frame Frame交易日週期單位;
    ui::OptionButton Option日, Option週, Option月, Option季, Option年, Option指定;
    ui::TextBox Txt指定天數;
    ui::Label Label指定天數;  // "天"
    ui::ComboBox Combo計算週期方式_日曆天;
    ui::Frame Frame每週計算週期;
    std::array<ui::CheckBox, 5> Check星期幾;  // 星期一 to 星期五
    ui::Frame Frame每月計算週期;
    ui::CommandButton Cmd選取月份;
    ui::ComboBox Combo這個月的第幾天;
    std::array<ui::Label, 2> Label這個月的第幾天;  // "這個月的第(&Y)" and "天" around the day
    ui::Frame Frame季報公佈日;
    ui::Label Label季報公佈日;
    ui::Frame Frame年報公佈日;
    ui::Label Label年報公佈日;
    ui::Frame Frame非交易日計算規則;
    ui::OptionButton Option非交易日計算規則_不買賣;
    ui::OptionButton Option非交易日計算規則_取後一交易日買賣;
    ui::Frame Frame設定個股持有天數;
    ui::CheckBox Check設定個股持有天數;
    ui::Label Label設定個股持有天數;  // the note on what the rule does
    ui::OptionButton Option設定個股持有天數_交易日;
    ui::TextBox Txt設定個股持有天數_交易日;
    ui::OptionButton Option設定個股持有天數_日曆天;
    ui::TextBox Txt設定個股持有天數_日曆天;
    ui::ComboBox Combo日曆種類;
    ui::Label Label41;  // "的"
    ui::ComboBox Combo日曆天數;
    ui::Label Label42;  // "日"
    ui::CheckBox Check是否逐日檢查停損停利;

private:
    void LayOut(ui::Frame& page);
    // Places the controls on the narrow page: the period and the cycle kind above, the units or the
    // calendar rules (sharing one place) in the middle, the holding days below.
    void Place();
    void WireHandlers();
    void Option計算週期方式_交易日_Click();
    void Option計算週期方式_日曆天_Click();
    void Combo計算週期方式_日曆天_Click();
    void Check設定個股持有天數_Click();
    void MarkChanged();

    Frm歷史報酬分析精靈& wizard_;
};

}  // namespace qv::wizard
