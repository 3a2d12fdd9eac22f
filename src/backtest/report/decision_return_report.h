// The return report of a finished back-test run: the statistics of its day records, the monthly
// analysis, the report text and the summary elements the report fills. Caller's thread, on the query
// runner's shared connection; the monthly analysis's scratch tables are left for later readers.
#pragma once

#include <string>

#include "backtest/records/decision_summary_values.h"
#include "backtest/report/report_description.h"
#include "backtest/report/return_statistics.h"

namespace qv::backtest {

struct DecisionReturnReport {
    std::string text;  // the report, ending with the overall-statistics placeholder
    ReturnStatistics statistics;
    ConditionLists lists;
};

// Builds the report of the day records of `source` (a day-record source that holds at least one record)
// for the period from `start_text` to `end_text` (yyyymmdd). `start_time` is the serial of the moment the
// run started, for the elapsed time. Fills the summary elements the report owns, and element 29 through
// the monthly analysis.
DecisionReturnReport Sub_BuildDecisionReturnReport(const std::string& start_text, const std::string& end_text,
                                                   const std::string& source, double start_time,
                                                   const ReportDescription& description,
                                                   DecisionSummaryValues& summary);

// Writes the report's elements of `summary` (the condition lists, dates, price rule and statistics).
void Sub_FillReportSummaryElements(const ReturnStatistics& statistics, const ConditionLists& lists,
                                   const std::string& start_text, const std::string& end_text,
                                   DecisionSummaryValues& summary);

}  // namespace qv::backtest
