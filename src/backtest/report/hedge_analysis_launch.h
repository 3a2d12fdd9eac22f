// The start of a hedge-strategy analysis of the current decision: the analysis kind "Q", which day
// records the analysis is to read (the saved ones, the scratch table of a recomputed run, or both), and
// a check that those records exist. The analysis window itself lies outside the component. One state
// per client thread.
#pragma once

#include <cstdint>
#include <string>

namespace qv::backtest {

// What the hedge analysis is to read, kept for it.
struct HedgeLaunchState {
    std::string HedgeSourceKind;    // "1" saved records, "2" scratch table, "3" both
    std::string HedgeConditionId;   // kind "1" only
    std::string HedgeRecordSource;  // kind "2": the scratch table; kind "3": the union source
    std::int16_t HedgeLaunchMode = 0;
};

HedgeLaunchState& HedgeLaunch();

// The wizard's day-record tables and the user's recompute answer (6 from the start, 7 continue).
struct HedgeLaunchInputs {
    std::string DecisionId;
    std::string SavedDayTable;    // the view of A048
    std::string ScratchDayTable;  // empty when no run took place since the wizard opened
    std::int16_t RecomputeAnswer = 0;
};

// Sets the analysis kind and the launch state, then counts the chosen day records; none (or a count
// that fails) shows "分析報表內並未有資料存在,請重新計算！". True when there are records to analyse.
bool Sub_LaunchHedgeAnalysis(const HedgeLaunchInputs& inputs);

}  // namespace qv::backtest
