/*
 * Composes the report as lines joined by CR LF, from figures already computed and a description of
 * the decision. The strategy text is built first, because the header takes it as a finished
 * string, and the same pass fills the condition lists for the summary row. The report ends in a
 * placeholder line that a later call finds by its text and replaces with the trade statistics, so
 * composing and filling must share one constant. The functions keep no state between calls; the
 * lists and texts travel in the arguments.
 */
#include "backtest/report/report_text.h"

#include <vector>

#include "backtest/report/report_queries.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kIndent30[] = "                              ";  // thirty blanks

std::string Number(float value) {
    return vb::SingleText(value);
}

// The annualised returns, Beta, Alpha, Sharpe and the information ratio arrive at full Single
// precision and get their decimals only here. Figures that were rounded when they were read go
// through Number instead.
std::string Rounded(float value, int digits) {
    return vb::SingleText(RoundedSingle(value, digits));
}

// Decides whether the group at this zero-based index appears in the report. A count text of "3"
// admits indexes 0 to 2; among those a ticked group counts, and so does one whose box is not
// visible. A count text of "1" admits group 0 whatever its box says. The index must lie inside
// side.groups, which the calling loop ensures.
bool IsDescribed(const StrategyGroupSide& side, std::size_t group) {
    if (vb::Val(side.group_count_text) <= static_cast<double>(group)) return false;
    const StrategyGroupView& box = side.groups[group];
    return side.group_count_text == "1" || !box.visible || box.ticked;
}

// Takes off the separator left behind the last entry. The empty test is needed because Left with a
// length of -1 is an error in VB.
void DropLastCharacter(std::string& list) {
    if (!list.empty()) list = vb::Left(list, vb::Len(list) - 1);
}

// "高", "低" or "相等", and "+" before a positive excess.
std::string ReturnWord(const ReturnStatistics& s) {
    // A negative excess brings its own minus sign with the number that follows, so only the plus
    // has to be added: 12.5 against 10 reads "高+2.5%", the reverse "低-2.5%".
    std::string word;
    if (s.portfolio_cumulative > s.market_cumulative)
        word = "高";
    else if (s.portfolio_cumulative < s.market_cumulative)
        word = "低";
    else
        word = "相等";
    return word + (s.excess_return > 0 ? "+" : "");
}

std::string VolatilityWord(const ReturnStatistics& s) {
    if (s.portfolio_volatility > s.market_volatility) return "大";
    if (s.portfolio_volatility < s.market_volatility) return "小";
    return "相等";
}

}  // namespace

std::string FillOverallStatistics(const std::string& report_text, const std::string& statistics_text) {
    // Start 1 and count -1 replace every match from the first character on; a report without the
    // placeholder comes back unchanged.
    return vb::Replace(report_text, kOverallStatsPlaceholder, statistics_text, 1, -1, vb::CompareMode::Text);
}

// Writes three lines for each described group, in box order. Both lists must come in empty:
// earlier content would run into the first new entry without a separator, and would lose its last
// character if no group is described.
std::string FunStr_DescribeStrategyGroups(const StrategyGroupSide& side, const std::string& event_label,
                                          const std::string& buy_label, const std::string& sell_label,
                                          std::string& buy_list, std::string& sell_list) {
    std::string result;
    int ordinal = 0;
    for (std::size_t group = 0; group < side.groups.size(); ++group) {
        if (!IsDescribed(side, group)) continue;
        const StrategyGroupView& view = side.groups[group];
        // Only described groups are counted, so with three visible boxes of which the first and
        // third are ticked, the report numbers them 1 and 2.
        ++ordinal;
        const std::string number = std::to_string(ordinal);
        const std::string event = view.event_text.empty() ? "不指定" : view.event_text;
        // A missing condition is written as the negation of its counterpart: with buy text X and
        // no sell text, both the sell line and the sell list read "NOT X".
        const std::string buy = view.buy_text.empty() ? "NOT " + view.sell_text : view.buy_text;
        const std::string sell = view.sell_text.empty() ? "NOT " + view.buy_text : view.sell_text;
        result += kCrLf + event_label + number + "：" + event + kCrLf + buy_label + number + "：" + buy + kCrLf +
                  sell_label + number + "：" + sell;
        buy_list += buy + ";";
        sell_list += sell + ";";
    }
    DropLastCharacter(buy_list);
    DropLastCharacter(sell_list);
    return result;
}

std::string FunStr_DescribeHoldingRatioConditions(const std::vector<HoldingRatioRule>& rules,
                                                  const std::string& choice) {
    // The first rule continues the label line of the header, so it gets no indent. Each rule ends
    // in CR LF, which puts the closing pick on an indented line of its own; without rules the pick
    // is returned alone, on the label line.
    std::string text;
    for (const HoldingRatioRule& rule : rules) {
        ui::Yield();
        if (rule.marker.empty()) continue;
        if (!text.empty()) text += kIndent30;
        text +=
            rule.condition_text + "  時  持股" + rule.ratio_when_met + "%  否則" + rule.ratio_otherwise + "%" + kCrLf;
    }
    if (text.empty()) return "同時符合時取" + choice;
    return text + kIndent30 + "同時符合時取" + choice;
}

std::string DescribeDecisionStrategies(const ReportDescription& d, ConditionLists& lists) {
    std::string text;
    const bool both = d.operation_mode == "多空雙向";
    if (d.operation_mode == "作多" || both) {
        text = FunStr_DescribeStrategyGroups(d.long_side, "    作多事件策略", "    買進策略", "    賣出策略",
                                             lists.long_entry, lists.long_exit);
    }
    // Two-way mode describes the short side only when its strategies are separate; otherwise the
    // two short lists stay as they came in. A cover is the buy of the short side and a short sale
    // its sell, so short_cover has to be passed in the buy position.
    if (d.operation_mode == "作空" || (both && d.separate_short_strategies)) {
        text += FunStr_DescribeStrategyGroups(d.short_side, "    作空事件策略", "    回補策略", "    券空策略",
                                              lists.short_cover, lists.short_sale);
    }
    return text;
}

std::string ComposeReturnReport(const ReturnStatistics& s, const ReportDescription& d, const std::string& start_text,
                                const std::string& end_text, const std::string& strategy_text,
                                const std::string& regression_return) {
    std::string long_ratio_text, short_ratio_text;
    if (!d.holding_ratio_on) {
        long_ratio_text = short_ratio_text = "不指定";
    } else if (d.operation_mode == "作多") {
        long_ratio_text = FunStr_DescribeHoldingRatioConditions(d.long_rules, d.long_choice);
        short_ratio_text = "不指定";
    } else if (d.operation_mode == "作空") {
        long_ratio_text = "不指定";
        short_ratio_text = FunStr_DescribeHoldingRatioConditions(d.short_rules, d.short_choice);
    } else if (d.operation_mode == "多空雙向") {
        long_ratio_text = FunStr_DescribeHoldingRatioConditions(d.long_rules, d.long_choice);
        short_ratio_text = FunStr_DescribeHoldingRatioConditions(d.short_rules, d.short_choice);
    }
    // Only mode "B" states costs in percent; in any other mode the figures are printed without a
    // unit.
    const std::string cost_unit = d.mode_letter == "B" ? "%" : "";
    // The strategy text follows the price rule with no separator because each described group
    // begins with its own CR LF. The elapsed seconds and the price rule text are not set by the
    // statistics readers, so they must be in place before this call.
    const std::vector<std::string> lines = {
        "☆☆☆決策報酬分析報告☆☆☆",
        "",
        "    計算期間：" + start_text + "～" + end_text,
        "    買賣價位取用原則：" + s.price_rule_text + strategy_text,
        "    作多持股比例條件：" + long_ratio_text,
        "    作空持股比例條件：" + short_ratio_text,
        "    此次運算共歷時：" + s.elapsed_seconds + " 秒",
        "",
        "---報酬率---",
        "    投資組合累計報酬率：" + Number(s.portfolio_cumulative) + "%",
        "    大盤指數累計報酬率：" + Number(s.market_cumulative) + "%",
        "    =>動態投資組合報酬比大盤：" + ReturnWord(s) + Number(s.excess_return) + "%",
        "    投資組合最高報酬率：" + s.highest_return_text,
        "    投資組合最低報酬率：" + s.lowest_return_text,
        "    相對大盤最佳報酬率：" + s.best_relative_text,
        "    相對大盤最差報酬率：" + s.worst_relative_text,
        "    投資組合年化報酬率：" + Rounded(s.portfolio_annualised, 2) + "%",
        "    大盤指數年化報酬率：" + Rounded(s.market_annualised, 2) + "%",
        "    年化回歸報酬率：" + regression_return,
        "    任一時點進場最大回落：" + Number(s.maximum_drawdown) + "%",
        "    最差持有20日報酬率：" + Number(s.worst_20_day) + "%",
        "    最差持有200日報酬率：" + Number(s.worst_200_day) + "%",
        "    平均持有20日報酬率：" + Number(s.average_20_day),
        "    平均持有200日報酬率：" + Number(s.average_200_day),
        "    平均最大5個連續虧損：" + Number(s.top5_loss) + "%",
        "    平均最大5個連續虧損持續天數：" + Number(s.top5_loss_days),
        "    最大連續虧損：" + Number(s.largest_loss) + "%",
        "    最大連續虧損持續天數：" + std::to_string(s.largest_loss_days),
        "    最長連續虧損：" + Number(s.longest_loss) + "%",
        "    最長連續虧損持續天數：" + std::to_string(s.longest_loss_days),
        "",
        "---變動幅度比較---",
        "    投資組合年化報酬率標準差：" + Number(s.portfolio_volatility),
        "    大盤指數年化報酬率標準差：" + Number(s.market_volatility),
        "    =>投資組合的報酬率變動幅度，比大盤變動幅度來的" + VolatilityWord(s),
        "    Beta值：" + Rounded(s.beta, 4),
        "    資訊比：" + Rounded(s.information_ratio, 4),
        "     期間無風險利率累計報酬率：" + Rounded(s.risk_free_cumulative, 4) + "%",
        "     期間無風險利率年化報酬率：" + Rounded(s.risk_free_annualised, 4) + "%",
        "     近一月銀行業牌告利率：" + Number(s.last_rate) + "%",
        "    Alpha：" + Rounded(s.alpha, 4) + "%",
        "    Sharpe Ratio：" + Rounded(s.sharpe, 4),
        "    投資組合月報酬的平均：" + Number(s.monthly_average),
        "    投資組合月報酬的標準差：" + Number(s.monthly_deviation),
        "    投資組合月報酬超越大盤次數：" + std::to_string(s.months_beating_market) + "/" + std::to_string(s.months),
        "    管理帳戶報酬指數：" + Number(s.managed_account_index),
        "    穩健風險報酬指數：" + Number(s.robust_risk_return_index),
        "    穩健夏普：" + Number(s.robust_sharpe),
        "",
        "---交易次數與週轉率---",
        "    總交易日數：共" + std::to_string(s.trading_days) + "天",
        "    有買賣操作日數" + std::to_string(s.active_days) + "天",
        "    平均作多持股比率：" + Number(s.average_long_ratio) + "%",
        "    平均作多持股數：" + Number(s.average_long_count) + "檔",
        "    平均作空持股比率：" + Number(s.average_short_ratio) + "%",
        "    平均作空持股數：" + Number(s.average_short_count) + "檔",
        "    總週轉率：" + Number(s.total_turnover) + "次",
        "    年週轉率：" + Number(s.annual_turnover) + "次",
        "    總交易成本：" + Number(s.total_cost) + cost_unit,
        "    年交易成本：" + Number(s.annual_cost) + cost_unit,
        "",
        kOverallStatsPlaceholder,
    };
    std::string text;
    // CR LF goes between the lines and not after the last one, so the report ends exactly with the
    // placeholder.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : kCrLf) + lines[i];
    return text;
}

}  // namespace qv::backtest
