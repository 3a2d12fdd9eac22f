// Positions of the cycle controls.
#include "wizard/cycle_layout.h"

namespace qv::wizard {

void PlaceCycleControls(const CycleControls& c, CycleArea area) {
    c.units.Move(area.left, area.top, kCycleAreaWidth, kCycleAreaHeight);
    // Inside the units' frame: three units to a row, then the given number of days.
    for (std::size_t i = 0; i < c.unit_options.size(); ++i) {
        c.unit_options[i]->Move(120 + static_cast<int>(i % 3) * 1920, 120 + static_cast<int>(i / 3) * 420, 1860, 300);
    }
    c.specified.Move(120, 960, 1200, 300);
    c.specified_days.Move(1380, 960, 900, 300);
    c.specified_days_unit.Move(2340, 990, 300, 255);
    // The calendar rules take the same place: the list, then the rule's frame beside the non-trading rule.
    c.calendar_rules.Move(area.left + 120, area.top + 120, 1800, 300);
    const int rule_left = area.left + kRuleFrameLeft;
    const int rule_top = area.top + kRuleFrameTop;
    for (ui::Frame* frame : {&c.frames.weekly, &c.frames.monthly, &c.frames.quarterly, &c.frames.annual}) {
        frame->Move(rule_left, rule_top, kRuleFrameWidth, kRuleFrameHeight);
    }
    c.frames.non_trading.Move(rule_left + kRuleFrameWidth + 120, rule_top, 2640, kRuleFrameHeight);
    c.non_trading_skip.Move(120, 360, 2400, 300);
    c.non_trading_next_day.Move(120, 780, 2400, 300);
    for (std::size_t i = 0; i < c.weekdays.size(); ++i) {
        c.weekdays[i].Move(120 + static_cast<int>(i % 3) * 960, 330 + static_cast<int>(i / 3) * 420, 900, 300);
    }
    c.months.Move(120, 300, 1800, 375);
    c.month_day_before.Move(120, 840, 1320, 255);
    c.month_day.Move(1440, 780, 720, 300);
    c.month_day_after.Move(2220, 840, 300, 255);
    c.quarterly_text.Move(120, 300, 2775, 855);
    c.quarterly_text.WordWrap = true;
    c.annual_text.Move(120, 300, 2775, 855);
    c.annual_text.WordWrap = true;
}

}  // namespace qv::wizard
