// Frm買賣單預判模組 ("買賣單計算方式設定"): the modal dialog of the money simulation that edits the start
// amount, the weighting of the stocks bought and the inventory-adjustment cycle. It reads the
// trade-calculation exchange when it loads and writes it back on OK; 離開 leaves the exchange as it was.
// Either button unloads it, which releases its default instance. One default instance per thread.
#pragma once

#include <array>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "wizard/cycle_controls.h"
#include "wizard/cycle_layout.h"

namespace qv::wizard {

// Holds the dialog's controls as members and hands them to callers through accessors that go
// through Touch. The private handlers work on the members directly and carry the values between
// them and the exchange. Form_Load runs the weighting loader and then one of the two cycle
// loaders; the OK handler does the reverse and passes calendar cycles to StoreCalendarCycle. Array
// positions carry meaning: weighting i is stored as code i + 1 and weekday i as position i + 1.
class Frm買賣單預判模組 : public ui::Form {
public:
    Frm買賣單預判模組();
    // Do not keep the reference after the dialog has closed, since unloading releases the instance
    // it points to.
    static Frm買賣單預判模組& Default() { return ui::DefaultInstance<Frm買賣單預判模組>::Get(); }

    ui::TextBox& Txt起始金額() { return Touch(txt_start_amount_); }
    // Any other index raises control error 340.
    ui::OptionButton& Option個股權重計算方式(int index);  // 0 to 3
    ui::ComboBox& Combo日個股屬性評分表() { return Touch(combo_score_column_); }
    ui::CheckBox& Check需要庫存調整() { return Touch(check_adjust_); }
    ui::OptionButton& Option計算週期方式_交易日() { return Touch(option_trading_days_); }
    ui::OptionButton& Option計算週期方式_日曆天() { return Touch(option_calendar_); }
    ui::Frame& Frame交易日週期單位() { return Touch(frame_trading_units_); }
    ui::OptionButton& Option日() { return Touch(option_day_); }
    ui::OptionButton& Option週() { return Touch(option_week_); }
    ui::OptionButton& Option月() { return Touch(option_month_); }
    ui::OptionButton& Option季() { return Touch(option_quarter_); }
    ui::OptionButton& Option年() { return Touch(option_year_); }
    ui::OptionButton& Option指定() { return Touch(option_specified_); }
    ui::TextBox& Txt指定天數() { return Touch(txt_specified_days_); }
    ui::ComboBox& Combo計算週期方式_日曆天() { return Touch(combo_calendar_); }
    ui::Frame& Frame每週計算週期() { return Touch(frame_weekly_); }
    ui::CheckBox& Check星期幾(int index);  // 0 星期一 to 4 星期五
    ui::Frame& Frame每月計算週期() { return Touch(frame_monthly_); }
    ui::CommandButton& Cmd選取月份() { return Touch(cmd_months_); }
    ui::ComboBox& Combo這個月的第幾天() { return Touch(combo_month_day_); }
    ui::Frame& Frame季報公佈日() { return Touch(frame_quarterly_); }
    ui::Frame& Frame年報公佈日() { return Touch(frame_annual_); }
    ui::Frame& Frame非交易日計算規則() { return Touch(frame_non_trading_); }
    ui::OptionButton& Option非交易日計算規則_不買賣() { return Touch(option_skip_); }
    ui::OptionButton& Option非交易日計算規則_取後一交易日買賣() { return Touch(option_next_day_); }
    ui::CommandButton& Cmd確定() { return Touch(cmd_ok_); }
    ui::CommandButton& Cmd離開() { return Touch(cmd_leave_); }

protected:
    // Takes its values from the exchange, so a caller must fill that before the form loads; later
    // changes to the exchange do not reach the controls.
    void Form_Load() override;

private:
    // Places the controls: the amount and the weighting above, the adjustment cycle below.
    void LayOut();
    void LoadWeighting();
    // Expects a freshly built form: it unticks weekdays but never ticks one, so loading the same
    // instance again would keep earlier gaps.
    void LoadCalendarCycle();
    // Also used when the stored kind is empty.
    void LoadTradingDayCycle();
    void Cmd確定_Click();
    // Called from the OK handler when adjustment is ticked and trading days are not selected. It
    // only writes the exchange; the caller unloads the form.
    void StoreCalendarCycle();
    void Option計算週期方式_交易日_Click();
    void Option計算週期方式_日曆天_Click();
    // Runs on a change of rule and is also called by the calendar option's handler, so both ways
    // lead to the same frames.
    void Combo計算週期方式_日曆天_Click();
    CalendarRuleFrames RuleFrames();

    // The months of the monthly rule while the dialog is open.
    std::string TradeCalcMonthSelection;

    // The controls are constructed in declaration order after the ui::Form base, so the form they
    // receive through this already has its base part built.
    ui::Label label_start_amount_{this, "Label起始金額"};
    ui::TextBox txt_start_amount_{this, "Txt起始金額"};
    ui::Label label_start_amount_unit_{this, "Label萬元"};
    ui::Frame frame_weighting_{this, "Frame個股權重計算方式"};
    // The last argument is the control's index within the shared name and must equal its place in
    // the array, because the accessor and the handlers go by that place.
    std::array<ui::OptionButton, 4> option_weighting_{{{this, "Option個股權重計算方式", 0},
                                                       {this, "Option個股權重計算方式", 1},
                                                       {this, "Option個股權重計算方式", 2},
                                                       {this, "Option個股權重計算方式", 3}}};
    ui::ComboBox combo_score_column_{this, "Combo日個股屬性評分表"};
    // Read when OK is pressed: unticked, it makes the handler clear the stored cycle whatever the
    // controls below show.
    ui::CheckBox check_adjust_{this, "Check需要庫存調整"};
    ui::Label label_adjust_cycle_{this, "Label庫存調整計算週期"};
    ui::OptionButton option_trading_days_{this, "Option計算週期方式_交易日"};
    ui::OptionButton option_calendar_{this, "Option計算週期方式_日曆天"};
    // Visible in turn with combo_calendar_: each cycle option shows one and hides the other.
    ui::Frame frame_trading_units_{this, "Frame交易日週期單位"};
    ui::OptionButton option_day_{this, "Option日"};
    ui::OptionButton option_week_{this, "Option週"};
    ui::OptionButton option_month_{this, "Option月"};
    ui::OptionButton option_quarter_{this, "Option季"};
    ui::OptionButton option_year_{this, "Option年"};
    ui::OptionButton option_specified_{this, "Option指定"};
    // Starts at 1000 and takes the stored count only when the stored unit is 指定.
    ui::TextBox txt_specified_days_{this, "Txt指定天數"};
    ui::Label label_specified_days_{this, "Label指定天數"};
    ui::ComboBox combo_calendar_{this, "Combo計算週期方式_日曆天"};
    ui::Frame frame_weekly_{this, "Frame每週計算週期"};
    // Five boxes, 星期一 to 星期五; the loops that fill, load and store them all run over 0 to 4.
    std::array<ui::CheckBox, 5> check_weekdays_{{{this, "Check星期幾", 0},
                                                 {this, "Check星期幾", 1},
                                                 {this, "Check星期幾", 2},
                                                 {this, "Check星期幾", 3},
                                                 {this, "Check星期幾", 4}}};
    ui::Frame frame_monthly_{this, "Frame每月計算週期"};
    ui::CommandButton cmd_months_{this, "Cmd選取月份"};
    ui::ComboBox combo_month_day_{this, "Combo這個月的第幾天"};
    // The words before and after the day combo: element 0 stands in front of it, element 1 behind.
    std::array<ui::Label, 2> label_month_day_{{{this, "Label這個月的第幾天", 0}, {this, "Label這個月的第幾天", 1}}};
    ui::Frame frame_quarterly_{this, "Frame季報公佈日"};
    // Shows fixed dates as text; the quarterly rule stores no dates of its own, only its unit code
    // and the non-trading-day rule.
    ui::Label label_quarterly_{this, "Label季報公佈日"};
    ui::Frame frame_annual_{this, "Frame年報公佈日"};
    ui::Label label_annual_{this, "Label年報公佈日"};
    ui::Frame frame_non_trading_{this, "Frame非交易日計算規則"};
    // Chosen, it is stored as "1"; otherwise OK stores "2".
    ui::OptionButton option_skip_{this, "Option非交易日計算規則_不買賣"};
    ui::OptionButton option_next_day_{this, "Option非交易日計算規則_取後一交易日買賣"};
    ui::CommandButton cmd_ok_{this, "Cmd確定"};
    ui::CommandButton cmd_leave_{this, "Cmd離開"};
};

}  // namespace qv::wizard
