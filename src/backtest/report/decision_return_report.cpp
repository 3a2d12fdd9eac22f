/*
 * Builds the return report of a run from its day records. The statistics are read into one
 * structure, the monthly analysis adds its result to the shared summary, and the report text is
 * composed from both. At the end the condition lists, dates and figures are copied as texts into
 * fixed elements of the summary. The order of these steps matters, because later ones read what
 * earlier ones left in the statistics or the summary.
 */
#include "backtest/report/decision_return_report.h"

#include <cmath>

#include "backtest/report/monthly_return.h"
#include "backtest/report/report_queries.h"
#include "backtest/report/report_text.h"
#include "foundation/local_time.h"
#include "foundation/query_runner.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"

namespace qv::backtest {
namespace {

std::string Number(float value) {
    return vb::SingleText(value);
}

std::string ElapsedSeconds(double start_time) {
    return std::to_string(vb::DateDiff("s", vb::Variant::Date(start_time), vb::Variant::Date(foundation::NowSerial())));
}

void RunMonthlyAnalysis(const std::string& source, const ReturnStatistics& statistics, DecisionSummaryValues& summary) {
    // The records are handed over in date order, as one open recordset that is closed again here.
    ado::RecordsetPtr records = foundation::FunRs_Execute("select * from " + source + " order by 日期", "錯誤''：");
    // When the query fails the analysis is skipped, and element 29 stays as it was.
    if (!records || records->State() == ado::adStateClosed) return;
    FunStr_MonthlyReturn(*records, statistics.trading_days, statistics.average_portfolio_cumulative, summary);
    foundation::Sub_CloseRecordset(records);
}

}  // namespace

// The element numbers are column positions of the stored row, so they must keep step with the
// column list. Elements not set here, such as 24, 25 and 29, are left untouched.
void Sub_FillReportSummaryElements(const ReturnStatistics& s, const ConditionLists& lists,
                                   const std::string& start_text, const std::string& end_text,
                                   DecisionSummaryValues& summary) {
    summary[2] = lists.long_entry;
    summary[3] = lists.long_exit;
    summary[4] = lists.short_sale;
    summary[5] = lists.short_cover;
    summary[8] = Number(s.total_cost);
    summary[10] = start_text;
    summary[11] = end_text;
    summary[14] = s.price_rule_text;
    summary[15] = Number(s.portfolio_cumulative);
    summary[16] = Number(RoundedSingle(s.portfolio_annualised, 2));
    summary[17] = Number(s.maximum_drawdown);
    summary[18] = Number(s.worst_200_day);
    // Return per unit of drawdown: 12 a year with a drawdown of -8 gives 1.5. Without a drawdown
    // the text is empty, which avoids dividing by zero.
    summary[19] = s.maximum_drawdown == 0
                      ? std::string()
                      : Number(RoundedSingle(s.portfolio_annualised / std::fabs(s.maximum_drawdown), 2));
    summary[20] = Number(RoundedSingle(s.beta, 4));
    summary[21] = Number(s.annual_turnover);
    summary[22] = Number(s.average_long_count);
    summary[23] = Number(s.average_short_count);
    summary[26] = Number(s.monthly_average);
    summary[27] = Number(s.monthly_deviation);
    // Months ahead of the market over all months, for example "7/12".
    summary[28] = std::to_string(s.months_beating_market) + "/" + std::to_string(s.months);
    summary[30] = Number(s.average_20_day);
    summary[31] = Number(s.average_200_day);
    summary[32] = Number(s.worst_20_day);
    summary[33] = Number(s.top5_loss);
    summary[34] = Number(s.top5_loss_days);
    summary[35] = Number(s.largest_loss);
    summary[36] = std::to_string(s.largest_loss_days);
    summary[37] = Number(s.longest_loss);
    summary[38] = std::to_string(s.longest_loss_days);
    summary[39] = Number(s.managed_account_index);
    summary[40] = Number(s.robust_risk_return_index);
    summary[41] = Number(s.robust_sharpe);
}

DecisionReturnReport Sub_BuildDecisionReturnReport(const std::string& start_text, const std::string& end_text,
                                                   const std::string& source, double start_time,
                                                   const ReportDescription& description,
                                                   DecisionSummaryValues& summary) {
    DecisionReturnReport report;
    ReturnStatistics& s = report.statistics;
    ReadDayRecordStatistics(source, s);
    // Also fills the condition lists, which the summary elements need at the end.
    const std::string strategy_text = DescribeDecisionStrategies(description, report.lists);
    s.elapsed_seconds = ElapsedSeconds(start_time);
    s.price_rule_text = description.price_rule == "2" ? "隔日開盤價" : "當日收盤價";
    RunMonthlyAnalysis(source, s, summary);
    // Needs the monthly analysis first: element 29 is read as a number here, 0 when it was not
    // set, and as text for the report below.
    ReadMonthAndSpanStatistics(SummaryNumber(summary, 29), s);
    report.text = ComposeReturnReport(s, description, start_text, end_text, strategy_text, vb::TextOf(summary[29]));
    Sub_FillReportSummaryElements(s, report.lists, start_text, end_text, summary);
    return report;
}

}  // namespace qv::backtest
