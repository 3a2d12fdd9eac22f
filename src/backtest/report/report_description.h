// What the return report says about the decision besides its statistics: the operation mode, the
// price rule, the strategy groups of each side as the wizard shows them and the holding-ratio rules.
// The wizard fills it from its controls. Plain values.
#pragma once

#include <string>
#include <vector>

namespace qv::backtest {

// One strategy group as its controls show it: the enable box and the tooltips of the event, buy and
// sell buttons (on the short side buy = cover, sell = short sale; empty when no condition is set).
struct StrategyGroupView {
    bool visible = true;
    bool ticked = false;
    std::string event_text, buy_text, sell_text;
};

// The groups of one side, in box order, with the text of the side's group-count box.
struct StrategyGroupSide {
    std::vector<StrategyGroupView> groups;
    std::string group_count_text;
};

// One rule row of a holding-ratio grid: column 0 (not empty when the row holds a rule), the condition's
// display text and the ratios in percent while it holds and otherwise.
struct HoldingRatioRule {
    std::string marker, condition_text, ratio_when_met, ratio_otherwise;
};

struct ReportDescription {
    std::string operation_mode;  // "作多", "作空" or "多空雙向"
    std::string price_rule;      // "2": the next day's open; otherwise the day's close
    std::string mode_letter;     // "B" return back-test, "V" money simulation
    bool holding_ratio_on = false;
    std::vector<HoldingRatioRule> long_rules, short_rules;  // the grids' rows after the heading
    std::string long_choice, short_choice;                  // "最高" or "最低": the pick when several hold
    bool separate_short_strategies = false;                 // 多空雙向使用的進出策略分離
    StrategyGroupSide long_side, short_side;
};

// The condition lists the described groups leave for the summary row.
struct ConditionLists {
    std::string long_entry, long_exit, short_sale, short_cover;
};

}  // namespace qv::backtest
