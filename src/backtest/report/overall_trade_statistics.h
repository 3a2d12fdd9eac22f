// The overall trade statistics of a back-test: its trades derived into the per-stock scratch table
// (anew, or only what changed after a resumed run), per-stock win rates, returns and holding days by
// SQL, their averages over the stocks, and the "---整體統計資訊---" text that replaces the report's
// placeholder. Caller's thread, on the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

#include "backtest/records/decision_summary_values.h"

namespace qv::backtest {

// What the overall statistics leave for the save and the export: the trade scratch table's name.
struct TradeStatisticsState {
    std::string StockDetailTempTableName;
};

// This thread's state.
TradeStatisticsState& TradeStatistics();

// The inputs of one computation, as the wizard holds them.
struct OverallStatsInputs {
    std::string caption;        // the wizard's caption; a money simulation's holds "實際決策報酬分析精靈"
    std::string sample_code;    // "B001" when none is chosen
    std::string record_source;  // the decision's day-record source
    float cost = 0;             // 週轉一次交易成本 + 交易手續費, percent
    std::int16_t settings_changed = 0;
    std::int16_t recompute_answer = 6;  // 7: the run continued after the saved day records
    std::string decision_id;
    std::string price_rule;
};

// The per-stock query (ordered by the relative average return, descending) and the overall query over
// the trade source. `overall_text_form` true gives the overall row headed by 總計進場次數 used for the
// text; false the summary row of the per-stock sheet.
struct StockStatsSql {
    std::string per_stock, overall;
};
StockStatsSql FunStr_StockStatsSql(float cost, const std::string& trade_source, bool overall_text_form);

// The statistics text of the trade source; elements 24 (平均勝率) and 25 (平均持有天數) of `summary` take
// the overall win rate and holding days, Null when there is no trade. Money mode leaves the trade-count,
// rate and return lines out of the text. Empty when the query fails.
std::string FunStr_OverallStatsText(bool money_mode, const std::string& trade_source, float cost,
                                    DecisionSummaryValues& summary);

// Derives the trades and returns their statistics text; the empty text on any failure.
std::string FunStr_OverallStats(const OverallStatsInputs& inputs, DecisionSummaryValues& summary);

}  // namespace qv::backtest
