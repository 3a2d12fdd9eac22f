// The plain-text return report of a back-test: a header describing the decision, three sections of
// statistics and the placeholder line that the overall trade statistics replace once they are computed.
// Pure text composition; any thread.
#pragma once

#include <string>

#include "backtest/report/report_description.h"
#include "backtest/report/return_statistics.h"

namespace qv::backtest {

// The last line of a fresh report, replaced by the overall trade statistics when they are computed.
inline constexpr const char* kOverallStatsPlaceholder = "---整體統計資訊---(尚未計算,將在儲存或匯出至Excel時進行計算!)";

// The report with its placeholder line (found without regard to case) replaced by the overall trade
// statistics text; an empty text removes the placeholder.
std::string FillOverallStatistics(const std::string& report_text, const std::string& statistics_text);

// The lines of the described groups of one side, each preceded by CR LF; appends each group's buy and
// sell text to the lists, separated by ";".
std::string FunStr_DescribeStrategyGroups(const StrategyGroupSide& side, const std::string& event_label,
                                          const std::string& buy_label, const std::string& sell_label,
                                          std::string& buy_list, std::string& sell_list);

// The rules of one holding-ratio grid, each further rule indented by 30 spaces, closed by the pick
// among rules that hold at once.
std::string FunStr_DescribeHoldingRatioConditions(const std::vector<HoldingRatioRule>& rules,
                                                  const std::string& choice);

// The strategy-group text of the header and the four condition lists of the described sides.
std::string DescribeDecisionStrategies(const ReportDescription& description, ConditionLists& lists);

// The report: the header, the return, variability and trading sections, and the placeholder line.
// `regression_return` is summary element 29 as the monthly analysis wrote it.
std::string ComposeReturnReport(const ReturnStatistics& statistics, const ReportDescription& description,
                                const std::string& start_text, const std::string& end_text,
                                const std::string& strategy_text, const std::string& regression_return);

}  // namespace qv::backtest
