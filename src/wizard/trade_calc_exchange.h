// The values the analysis wizard and its trade-calculation dialog exchange: the wizard writes them before
// the dialog opens, the dialog's start-up reads them, its OK button writes them and the wizard reads them
// back when the dialog has closed. One set per client thread; they keep their last values.
#pragma once

#include <cstdint>
#include <string>

namespace qv::wizard {

struct TradeCalcExchange {
    double TradeCalcStartAmount = 0;  // start amount in 萬元
    // "1" 平均金額, "2" 依股價等張數, "3" 依市值, "4" 依日個股屬性評分表
    std::string TradeCalcWeightMethod;
    std::string TradeCalcWeightColumn;      // score column of method "4"
    std::string TradeCalcAdjustPeriodKind;  // "交易日", "日曆天", or empty: no inventory adjustment
    // "日" "週" "月" "季" "年" "指定" for trading-day cycles, "1"-"4" for calendar cycles, or empty
    std::string TradeCalcAdjustPeriodUnit;
    std::int16_t TradeCalcAdjustSpecifiedDays = 0;  // n of the unit "指定"
    // Weekly rule: ticked weekdays as 1-based positions joined by "|"; monthly rule: the chosen months.
    std::string TradeCalcAdjustDayList;
    std::string TradeCalcAdjustMonthDay;  // monthly rule: day of the month, "1" to "31"
    // "1" no adjustment on a non-trading day, "2" adjust on the next trading day, or empty
    std::string TradeCalcNonTradingRule;
};

// This thread's exchange.
TradeCalcExchange& TradeCalc();

}  // namespace qv::wizard
