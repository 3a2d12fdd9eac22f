// Layout, start-up, OK and cycle handlers of Frm買賣單預判模組.
#include "wizard/trade_calc_dialog.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ui_helpers.h"
#include "platform/ui/control_errors.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "wizard/cycle_controls.h"
#include "wizard/cycle_day_step.h"
#include "wizard/trade_calc_exchange.h"

namespace qv::wizard {

// Edits the thread's trade-calculation exchange through a form: construction sets captions,
// handlers and defaults, loading replaces the defaults with the stored values, and OK writes the
// controls back and unloads. Loading picks the calendar or the trading-day loader by the stored
// cycle kind. The two cycle options and the calendar combo decide which frames are visible. The
// loaders and the OK handlers use the same text codes in opposite directions, so a code changed on
// one side must change on the other.
Frm買賣單預判模組::Frm買賣單預判模組() : Form("Frm買賣單預判模組") {
    Caption = "買賣單計算方式設定";
    label_start_amount_.SetCaption("起始金額：");
    label_start_amount_unit_.SetCaption("萬元");
    txt_start_amount_.SetText("500");
    txt_start_amount_.GotFocus = [this] { foundation::GSub_SelectAllText(txt_start_amount_); };
    frame_weighting_.SetCaption("個股權重計算方式");
    const char* weighting_captions[] = {"平均金額", "依股價等張數", "依市值", "依日個股屬性評分表"};
    for (int i = 0; i < 4; ++i) {
        ui::OptionButton& option = option_weighting_[static_cast<std::size_t>(i)];
        option.Container = &frame_weighting_;
        option.SetCaption(weighting_captions[i]);
        // Only the last weighting needs a score column, so choosing another one disables the
        // combo. The index is captured by value because the handler outlives the loop.
        option.Click = [this, i] { combo_score_column_.Enabled = i == 3; };
    }
    // A default for the built form only; LoadWeighting replaces it, and there an empty method
    // selects index 2 instead.
    option_weighting_[1].SetValue(true);
    combo_score_column_.Container = &frame_weighting_;
    check_adjust_.SetCaption("需要庫存調整");
    label_adjust_cycle_.SetCaption("庫存調整計算週期");
    option_trading_days_.SetCaption(kTradingDayKind);
    option_trading_days_.Click = [this] { Option計算週期方式_交易日_Click(); };
    option_calendar_.SetCaption(kCalendarKind);
    option_calendar_.Click = [this] { Option計算週期方式_日曆天_Click(); };
    // Pairs each unit option with its caption so one loop can set them up. Sharing a container
    // lets the click handlers show or hide the units with a single switch.
    const std::pair<ui::OptionButton*, const char*> units[] = {{&option_day_, "日"},
                                                               {&option_week_, "週(每5個交易日)"},
                                                               {&option_month_, "月(每21個交易日)"},
                                                               {&option_quarter_, "季(每63個交易日)"},
                                                               {&option_year_, "年(每252個交易日)"},
                                                               {&option_specified_, "指定天數"}};
    for (const auto& [option, caption] : units) {
        option->Container = &frame_trading_units_;
        option->SetCaption(caption);
    }
    txt_specified_days_.Container = &frame_trading_units_;
    txt_specified_days_.SetText("1000");
    label_specified_days_.Container = &frame_trading_units_;
    label_specified_days_.SetCaption("天");
    combo_calendar_.Style = 2;
    // These constants are also what the loader selects and StoreCalendarCycle compares with the
    // combo's text. The weekly rule must stay first, since LoadTradingDayCycle selects entry 0 as
    // the starting rule.
    for (const char* rule : {kWeeklyRule, kMonthlyRule, kQuarterlyRule, kAnnualRule}) combo_calendar_.AddItem(rule);
    combo_calendar_.Click = [this] { Combo計算週期方式_日曆天_Click(); };
    frame_weekly_.SetCaption("每週計算週期");
    const char* weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};
    for (int i = 0; i < 5; ++i) {
        ui::CheckBox& box = check_weekdays_[static_cast<std::size_t>(i)];
        box.Container = &frame_weekly_;
        box.SetCaption(weekdays[i]);
        // LoadTradingDayCycle leaves these boxes alone, so a user who switches from trading days
        // to the weekly rule starts with all five days ticked.
        box.SetValue(1);
    }
    frame_monthly_.SetCaption("每月計算週期");
    // The month picker is a host program's dialog; without one the months are those that came in.
    cmd_months_.Container = &frame_monthly_;
    cmd_months_.SetCaption("選取月份(&M)...");
    combo_month_day_.Container = &frame_monthly_;
    combo_month_day_.Style = 2;
    // Entries are added in day order, so the entry at index 0 is day 1 and the one at index 30 is
    // day 31.
    for (int day = 1; day <= 31; ++day) combo_month_day_.AddItem(std::to_string(day));
    for (ui::Label& label : label_month_day_) label.Container = &frame_monthly_;
    label_month_day_[0].SetCaption("這個月的第(&Y)");
    label_month_day_[1].SetCaption("天");
    frame_quarterly_.SetCaption("季報公佈日說明");
    label_quarterly_.Container = &frame_quarterly_;
    label_quarterly_.SetCaption("每年 5/1,9/1,11/1");
    frame_annual_.SetCaption("年報公佈日說明");
    label_annual_.Container = &frame_annual_;
    label_annual_.SetCaption("每年 5/1");
    frame_non_trading_.SetCaption("非交易日調整規則");
    option_skip_.Container = &frame_non_trading_;
    option_skip_.SetCaption("不庫存調整");
    option_next_day_.Container = &frame_non_trading_;
    option_next_day_.SetCaption("取後一交易日調整");
    cmd_ok_.SetCaption("確定(&Y)");
    cmd_ok_.Click = [this] { Cmd確定_Click(); };
    cmd_leave_.SetCaption("離開(&E)");
    cmd_leave_.Click = [this] { Unload(); };
    LayOut();
}

void Frm買賣單預判模組::LayOut() {
    Width = 6615;
    Height = 6120;
    label_start_amount_.Move(240, 240, 1020, 255);
    txt_start_amount_.Move(1260, 180, 1200, 300);
    label_start_amount_unit_.Move(2520, 240, 600, 255);
    frame_weighting_.Move(240, 660, 6135, 1140);
    const int weighting_lefts[] = {120, 1680, 3600, 120};
    const int weighting_widths[] = {1440, 1800, 1200, 2280};
    // The first three weightings share the row at 300 and the fourth drops to 720. Its right edge
    // is 120 + 2280 = 2400, which leaves 60 before the score-column combo at 2460.
    for (std::size_t i = 0; i < option_weighting_.size(); ++i) {
        option_weighting_[i].Move(weighting_lefts[i], i < 3 ? 300 : 720, weighting_widths[i], 300);
    }
    combo_score_column_.Move(2460, 690, 2400, 300);
    check_adjust_.Move(240, 1980, 1800, 300);
    label_adjust_cycle_.Move(2160, 2010, 2400, 255);
    option_trading_days_.Move(240, 2400, 1200, 300);
    option_calendar_.Move(1560, 2400, 1200, 300);
    // The braces fill the argument by position, so the order here must follow the fields of the
    // receiving type. The five unit options have one type, and swapping two of them would compile
    // and only misplace them on the form.
    PlaceCycleControls({frame_trading_units_,
                        {&option_day_, &option_week_, &option_month_, &option_quarter_, &option_year_},
                        option_specified_,
                        txt_specified_days_,
                        label_specified_days_,
                        combo_calendar_,
                        RuleFrames(),
                        check_weekdays_,
                        cmd_months_,
                        label_month_day_[0],
                        combo_month_day_,
                        label_month_day_[1],
                        label_quarterly_,
                        label_annual_,
                        option_skip_,
                        option_next_day_},
                       {240, 2820});
    cmd_ok_.Move(3840, 5400, 1200, 375);
    cmd_leave_.Move(5175, 5400, 1200, 375);
}

ui::OptionButton& Frm買賣單預判模組::Option個股權重計算方式(int index) {
    // The bounds test has to come first: a negative index would turn into a huge one in the cast,
    // and operator[] does not check its argument.
    if (index < 0 || index > 3) ui::RaiseControlError(340);
    return Touch(option_weighting_[static_cast<std::size_t>(index)]);
}

ui::CheckBox& Frm買賣單預判模組::Check星期幾(int index) {
    if (index < 0 || index > 4) ui::RaiseControlError(340);
    return Touch(check_weekdays_[static_cast<std::size_t>(index)]);
}

void Frm買賣單預判模組::Form_Load() {
    foundation::GSub_ApplyFormIcon(this, true);
    const TradeCalcExchange& exchange = TradeCalc();
    txt_start_amount_.SetText(vb::NumberText(exchange.TradeCalcStartAmount));
    LoadWeighting();
    // Must run before the cycle loaders, because LoadCalendarCycle may select the stored day and
    // this line would then overwrite it.
    if (combo_month_day_.ListCount() > 0) combo_month_day_.SetListIndex(0);
    // An empty kind is the stored form of "no adjustment". The box is then cleared, and the
    // trading-day loader below still gives the cycle controls a definite state.
    check_adjust_.SetValue(exchange.TradeCalcAdjustPeriodKind.empty() ? 0 : 1);
    if (exchange.TradeCalcAdjustPeriodKind == kCalendarKind) {
        LoadCalendarCycle();
    } else {
        LoadTradingDayCycle();
    }
}

void Frm買賣單預判模組::LoadWeighting() {
    const TradeCalcExchange& exchange = TradeCalc();
    const std::string& method = exchange.TradeCalcWeightMethod;
    if (method == "1") {
        option_weighting_[0].SetValue(true);
    } else if (method == "2") {
        option_weighting_[1].SetValue(true);
    } else if (method == "4") {
        option_weighting_[3].SetValue(true);
        combo_score_column_.SetText(exchange.TradeCalcWeightColumn);
    } else {
        // Takes method "3" and also an empty or unknown one, so some weighting is selected
        // whatever the exchange holds.
        option_weighting_[2].SetValue(true);
    }
}

void Frm買賣單預判模組::LoadCalendarCycle() {
    const TradeCalcExchange& exchange = TradeCalc();
    // Gives the trading-day units a choice as well, so a user who switches away from the calendar
    // finds 日 selected.
    option_day_.SetValue(true);
    option_calendar_.SetValue(true);
    const std::string& unit = exchange.TradeCalcAdjustPeriodUnit;
    if (unit == "2") {
        combo_calendar_.SetText(kMonthlyRule);
        // The months are held in the form until OK; StoreCalendarCycle writes them back, while
        // leaving the dialog drops this copy.
        TradeCalcMonthSelection = exchange.TradeCalcAdjustDayList;
        // A day the list lacks (none was saved) keeps the first day rather than failing the opening.
        for (int i = 0; i < combo_month_day_.ListCount(); ++i) {
            // Matches by text, not by position: a stored "15" is found at index 14.
            if (combo_month_day_.List(i) == exchange.TradeCalcAdjustMonthDay) combo_month_day_.SetListIndex(i);
        }
    } else if (unit == "3") {
        combo_calendar_.SetText(kQuarterlyRule);
    } else if (unit == "4") {
        combo_calendar_.SetText(kAnnualRule);
    } else {
        // Reached for unit "1" and for any code other than "2", "3" and "4", so the weekly rule is
        // the fallback.
        combo_calendar_.SetText(kWeeklyRule);
        for (int i = 0; i < 5; ++i) {
            // A plain substring search is enough because the positions are the single digits 1 to
            // 5. With "1|3|5", i = 1 looks for "2", finds nothing and unticks 星期二; an empty list
            // unticks all five.
            if (vb::InStr(exchange.TradeCalcAdjustDayList, std::to_string(i + 1)) == 0) {
                check_weekdays_[static_cast<std::size_t>(i)].SetValue(0);
            }
        }
    }
    // Only "1" means skipping; "2" and an empty rule both select the next trading day.
    if (exchange.TradeCalcNonTradingRule == "1") {
        option_skip_.SetValue(true);
    } else {
        option_next_day_.SetValue(true);
    }
}

void Frm買賣單預判模組::LoadTradingDayCycle() {
    const TradeCalcExchange& exchange = TradeCalc();
    // Prepares the calendar side although it is not in use: the weekly rule and the
    // next-trading-day choice are in place if the user switches over.
    if (combo_calendar_.ListCount() > 0) combo_calendar_.SetListIndex(0);
    option_next_day_.SetValue(true);
    // Selected after the combo on purpose. The combo's click handler shows rule frames and the
    // trading-day handler hides them, so the reverse order could leave both kinds of controls
    // visible.
    option_trading_days_.SetValue(true);
    const std::string& unit = exchange.TradeCalcAdjustPeriodUnit;
    if (unit == "週") {
        option_week_.SetValue(true);
    } else if (unit == "月") {
        option_month_.SetValue(true);
    } else if (unit == "季") {
        option_quarter_.SetValue(true);
    } else if (unit == "年") {
        option_year_.SetValue(true);
    } else if (unit == "指定") {
        option_specified_.SetValue(true);
        txt_specified_days_.SetText(std::to_string(exchange.TradeCalcAdjustSpecifiedDays));
    } else {
        // Also covers an empty unit, which is what the exchange holds when no adjustment was
        // stored.
        option_day_.SetValue(true);
    }
}

void Frm買賣單預判模組::Cmd確定_Click() {
    TradeCalcExchange& exchange = TradeCalc();
    // Val reads the leading number and stops at the first character that cannot belong to it, so
    // "500萬" stores 500 and an empty box stores 0.
    exchange.TradeCalcStartAmount = vb::Val(txt_start_amount_.Text());
    if (option_weighting_[0].Value()) {
        exchange.TradeCalcWeightMethod = "1";
    } else if (option_weighting_[1].Value()) {
        exchange.TradeCalcWeightMethod = "2";
    } else if (option_weighting_[3].Value()) {
        exchange.TradeCalcWeightMethod = "4";
        // Written for method "4" alone; with the other methods the exchange keeps its previous
        // column, which LoadWeighting then ignores.
        exchange.TradeCalcWeightColumn = combo_score_column_.Text();
    } else {
        exchange.TradeCalcWeightMethod = "3";
    }
    if (check_adjust_.Value() == 0) {
        // The empty kind alone tells Form_Load that there is no adjustment. The other cycle texts
        // are cleared with it, while the specified day count keeps its last value.
        exchange.TradeCalcAdjustPeriodKind.clear();
        exchange.TradeCalcAdjustPeriodUnit.clear();
        exchange.TradeCalcAdjustDayList.clear();
        exchange.TradeCalcAdjustMonthDay.clear();
        exchange.TradeCalcNonTradingRule.clear();
    } else if (option_trading_days_.Value()) {
        exchange.TradeCalcAdjustPeriodKind = kTradingDayKind;
        // 日 is not among the options passed, so the helper can recognise it only by none of these
        // five being chosen. The calendar fields are not cleared in this branch, so readers of the
        // exchange must go by the kind first.
        exchange.TradeCalcAdjustPeriodUnit =
            TradingDayUnitCode({option_week_, option_month_, option_quarter_, option_year_, option_specified_});
        // The day box is converted only when its unit is chosen; for the other units the stored
        // count stays as it was.
        if (exchange.TradeCalcAdjustPeriodUnit == "指定") {
            exchange.TradeCalcAdjustSpecifiedDays = SpecifiedDays(txt_specified_days_.Text());
        }
    } else {
        StoreCalendarCycle();
    }
    Unload();
}

void Frm買賣單預判模組::StoreCalendarCycle() {
    TradeCalcExchange& exchange = TradeCalc();
    exchange.TradeCalcAdjustPeriodKind = kCalendarKind;
    const std::string& rule = combo_calendar_.Text();
    // The unit is replaced only when the combo's text has a code; otherwise the earlier unit
    // remains in the exchange.
    if (std::optional<std::string> code = CalendarRuleCode(rule)) exchange.TradeCalcAdjustPeriodUnit = *code;
    if (rule == kWeeklyRule) {
        std::vector<std::string> ticked;
        for (int i = 0; i < 5; ++i) {
            // Positions are stored 1-based to match the loader: 星期一 and 星期三 ticked are i = 0 and i
            // = 2 and give "1|3". With nothing ticked the list becomes empty.
            if (check_weekdays_[static_cast<std::size_t>(i)].Value() == 1) ticked.push_back(std::to_string(i + 1));
        }
        exchange.TradeCalcAdjustDayList = vb::Join(ticked, "|");
    } else if (rule == kMonthlyRule) {
        // The day list holds weekdays or months depending on the rule, and the quarterly and
        // annual rules leave both fields untouched, so the list has a meaning only together with
        // the unit.
        exchange.TradeCalcAdjustDayList = TradeCalcMonthSelection;
        exchange.TradeCalcAdjustMonthDay = combo_month_day_.Text();
    }
    // Written whichever rule is chosen, with the next trading day as the outcome whenever skipping
    // is not selected.
    exchange.TradeCalcNonTradingRule = option_skip_.Value() ? "1" : "2";
}

void Frm買賣單預判模組::Option計算週期方式_交易日_Click() {
    frame_trading_units_.Visible = true;
    combo_calendar_.Visible = false;
    // One false for each of the five frames in RuleFrames, so no calendar rule stays visible
    // beside the trading-day units.
    Sub_ShowPeriodFrames(RuleFrames(), false, false, false, false, false);
}

void Frm買賣單預判模組::Option計算週期方式_日曆天_Click() {
    combo_calendar_.Visible = true;
    frame_trading_units_.Visible = false;
    // The trading-day handler hid the rule frames, so they must be brought back here for the rule
    // already in the combo; the user need not pick it again.
    Combo計算週期方式_日曆天_Click();
}

void Frm買賣單預判模組::Combo計算週期方式_日曆天_Click() {
    ShowCalendarRuleFrames(RuleFrames(), combo_calendar_.Text());
}

// The frames share one type, so the compiler would not notice two of them swapped; the order must
// follow the fields of CalendarRuleFrames.
CalendarRuleFrames Frm買賣單預判模組::RuleFrames() {
    return {frame_weekly_, frame_monthly_, frame_quarterly_, frame_annual_, frame_non_trading_};
}

}  // namespace qv::wizard
