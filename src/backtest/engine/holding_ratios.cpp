// Holding ratios by fixed value or market-level conditions, capped by the single-stock limit.
#include "backtest/engine/holding_ratios.h"

#include "platform/vb/conversions.h"

namespace qv::backtest {
namespace {

// A side's ratio before its cap: the fixed ratio under method "2", else its conditions' ratio.
std::int16_t UncappedRatio(const BacktestSettingsRecord& settings, const std::string& fixed_ratio,
                           screening::HoldingRatioRule rule, const std::string& rule_text, bool prefer_met,
                           const std::string& date) {
    // The fixed ratio comes as text: Val reads its leading number and CInt rounds it to an
    // integer. The market conditions are not screened in this case.
    if (settings.設定持股比例方式 == "2") return vb::CInt(vb::Val(fixed_ratio));
    // `rule` is a by-value copy, so filling in the text and flag leaves the run's inputs
    // unchanged. The flag uses -1 for true, as VB does.
    rule.RuleText = rule_text;
    rule.PreferMet = prefer_met ? std::int16_t{-1} : std::int16_t{0};
    return screening::Fun_HoldingRatioByConditions(date, rule);
}

}  // namespace

std::int16_t Fun_CapRatioBySingleStockLimit(bool cap_on, std::int16_t cap, std::int16_t holdings_count,
                                            std::int16_t ratio) {
    if (!cap_on) return ratio;
    // The product is taken in double because it can exceed 16 bits, for example 300 * 200 = 60000.
    // It is converted back only when it is below `ratio`. Three holdings with a cap of 20 turn a
    // ratio of 80 into 60, while five give 100 and leave 80.
    const double limit = static_cast<double>(holdings_count) * static_cast<double>(cap);
    return limit < ratio ? vb::CInt(limit) : ratio;
}

// The caps read the holdings counts in `state`, so these must already be those of `date` when this
// is called.
void Sub_SetHoldingRatios(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date) {
    const BacktestSettingsRecord& settings = inputs.Settings;
    // "多空雙向" switches on both sides; any value other than the three tested leaves both ratios
    // untouched.
    const bool long_side = settings.操作方式 == "作多" || settings.操作方式 == "多空雙向";
    const bool short_side = settings.操作方式 == "作空" || settings.操作方式 == "多空雙向";
    if (long_side)
        state.LongHoldingRatio = UncappedRatio(settings, settings.作多符合持股比例, inputs.LongRatioRule,
                                               settings.作多取樣比例, settings.作多是否優先考慮符合條件, date);
    if (short_side)
        state.ShortHoldingRatio = UncappedRatio(settings, settings.作空符合持股比例, inputs.ShortRatioRule,
                                                settings.作空取樣比例, settings.作空是否優先考慮符合條件, date);
    if (long_side)
        state.LongHoldingRatio =
            Fun_CapRatioBySingleStockLimit(inputs.LongSingleStockCapOn, settings.作多設定單一個股持股上限值,
                                           state.LongHoldingsCount, state.LongHoldingRatio);
    if (short_side)
        state.ShortHoldingRatio =
            Fun_CapRatioBySingleStockLimit(inputs.ShortSingleStockCapOn, settings.作空設定單一個股持股上限值,
                                           state.ShortHoldingsCount, state.ShortHoldingRatio);
}

}  // namespace qv::backtest
