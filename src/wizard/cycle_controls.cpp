// Codes and frames of the cycle controls.
#include "wizard/cycle_controls.h"

#include <utility>

#include "platform/ui/controls.h"

namespace qv::wizard {

std::string TradingDayUnitCode(const TradingDayUnitOptions& options) {
    const std::pair<const ui::OptionButton*, const char*> units[] = {{&options.week, "週"},
                                                                     {&options.month, "月"},
                                                                     {&options.quarter, "季"},
                                                                     {&options.year, "年"},
                                                                     {&options.specified, "指定"}};
    for (const auto& [option, code] : units) {
        if (option->Value()) return code;
    }
    return "日";
}

std::optional<std::string> CalendarRuleCode(const std::string& rule) {
    if (rule == kWeeklyRule) return "1";
    if (rule == kMonthlyRule) return "2";
    if (rule == kQuarterlyRule) return "3";
    if (rule == kAnnualRule) return "4";
    return std::nullopt;
}

void Sub_ShowPeriodFrames(const CalendarRuleFrames& frames, bool weekly, bool monthly, bool quarterly, bool annual,
                          bool non_trading) {
    frames.weekly.Visible = weekly;
    frames.monthly.Visible = monthly;
    frames.quarterly.Visible = quarterly;
    frames.annual.Visible = annual;
    frames.non_trading.Visible = non_trading;
}

void ShowCalendarRuleFrames(const CalendarRuleFrames& frames, const std::string& rule) {
    const std::optional<std::string> code = CalendarRuleCode(rule);
    if (!code) return;
    Sub_ShowPeriodFrames(frames, *code == "1", *code == "2", *code == "3", *code == "4", true);
}

}  // namespace qv::wizard
