// Where the cycle controls stand, alike on the wizard's period page and in the trade-calculation dialog:
// the trading-day units in their frame, and in the same place the calendar rule list with the frame of
// the chosen rule beside the non-trading-day rule. The controls are passed in; nothing is kept.
// User-interface thread only.
#pragma once

#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "wizard/cycle_controls.h"

namespace qv::wizard {

struct CycleControls {
    ui::Frame& units;
    std::array<ui::OptionButton*, 5> unit_options;  // 日, 週, 月, 季, 年
    ui::OptionButton& specified;
    ui::TextBox& specified_days;
    ui::Label& specified_days_unit;  // "天"
    ui::ComboBox& calendar_rules;
    CalendarRuleFrames frames;
    std::array<ui::CheckBox, 5>& weekdays;
    ui::CommandButton& months;
    ui::Label& month_day_before;  // "這個月的第(&Y)"
    ui::ComboBox& month_day;
    ui::Label& month_day_after;  // "天"
    ui::Label& quarterly_text;
    ui::Label& annual_text;
    ui::OptionButton& non_trading_skip;
    ui::OptionButton& non_trading_next_day;
};

// The place (twips) the cycle controls share: the units' frame stands there, 6015 wide and 2355 high.
struct CycleArea {
    int left, top;
};
inline constexpr int kCycleAreaWidth = 6015;
inline constexpr int kCycleAreaHeight = 2355;
// The rule frames stand this far inside the area, below the rule list.
inline constexpr int kRuleFrameLeft = 120;
inline constexpr int kRuleFrameTop = 480;
inline constexpr int kRuleFrameWidth = 3015;
inline constexpr int kRuleFrameHeight = 1275;

void PlaceCycleControls(const CycleControls& controls, CycleArea area);

}  // namespace qv::wizard
