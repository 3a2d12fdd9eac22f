// What the wizard's period page and the trade-calculation dialog share about their cycle controls: the
// unit code of the trading-day options, the code of a calendar rule, and which frames a calendar rule
// shows. The controls are passed in; nothing is kept. User-interface thread only.
#pragma once

#include <optional>
#include <string>

namespace qv::ui {
class Frame;
class OptionButton;
}  // namespace qv::ui

namespace qv::wizard {

inline constexpr const char* kTradingDayKind = "交易日";
inline constexpr const char* kCalendarKind = "日曆天";
inline constexpr const char* kWeeklyRule = "每週";
inline constexpr const char* kMonthlyRule = "每月";
inline constexpr const char* kQuarterlyRule = "季報公佈日";
inline constexpr const char* kAnnualRule = "年報公佈日";

// The trading-day unit options other than 日, in the order their codes are looked for.
struct TradingDayUnitOptions {
    const ui::OptionButton& week;
    const ui::OptionButton& month;
    const ui::OptionButton& quarter;
    const ui::OptionButton& year;
    const ui::OptionButton& specified;
};

// "週", "月", "季", "年" or "指定" for the first selected option, "日" when none is.
std::string TradingDayUnitCode(const TradingDayUnitOptions& options);

// "1" 每週, "2" 每月, "3" 季報公佈日, "4" 年報公佈日; nothing for any other text.
std::optional<std::string> CalendarRuleCode(const std::string& rule);

// The frames of the calendar rules and of the non-trading-day rule.
struct CalendarRuleFrames {
    ui::Frame& weekly;
    ui::Frame& monthly;
    ui::Frame& quarterly;
    ui::Frame& annual;
    ui::Frame& non_trading;
};

// Sets the five frames' Visible in that order.
void Sub_ShowPeriodFrames(const CalendarRuleFrames& frames, bool weekly, bool monthly, bool quarterly, bool annual,
                          bool non_trading);

// Shows the frame of `rule` with the non-trading-day frame and hides the others; a text that names no
// rule changes nothing.
void ShowCalendarRuleFrames(const CalendarRuleFrames& frames, const std::string& rule);

}  // namespace qv::wizard
