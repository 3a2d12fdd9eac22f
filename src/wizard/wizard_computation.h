// What the analysis wizard does when the user starts a back-test from the period page: the run under
// the progress window and the report of its day records, or, in remote mode, the queueing of the
// computation for the background server. User-interface thread only.
#pragma once

#include <string>

#include "backtest/records/decision_summary_values.h"
#include "backtest/report/report_description.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// The progress bar's maximum for a period of `calendar_days` days: about one step per trading day.
std::int16_t FunInt_ProgressMaximum(double calendar_days);

// The question asked when a saved decision already has day records up to `found` (yyyymmdd) and the
// period runs from `period_start` to `period_end`.
std::string FunStr_ResultsExistQuestion(const std::string& period_start, const std::string& found,
                                        const std::string& period_end);
inline constexpr const char* kResultsExistTitle = "是否重新計算？";

// The report's day-record source: the new run's table alone, or the decision's stored records of
// `condition_id` followed by those the run added.
std::string FunStr_ReportRecordSource(const std::string& saved_table, const std::string& condition_id,
                                      const std::string& new_table, bool continued);

// What the last reported run left for the save and the export (this thread's).
struct WizardRunResult {
    backtest::DecisionSummaryValues Summary;
    std::string RecordSource;  // the report's day-record source
    std::string ReportText;
    bool DetailsStored = false;  // the run's trade details are stored with the decision
};
WizardRunResult& LastWizardRun();

// The report's description of the decision, read off the wizard's pages.
backtest::ReportDescription FunRec_ReadReportDescription(Frm歷史報酬分析精靈& wizard);

// Runs the back-test of the wizard's pages and, when the period has a trading day, shows its report on
// the report page.
void Sub_RunWizardComputation(Frm歷史報酬分析精靈& wizard);

// Writes the workbook of the last reported run: unattended into the decision's result row when the
// wizard runs for a background request, else to `workbook_path`. False when nothing was exported.
bool Fun_ExportWizardResults(Frm歷史報酬分析精靈& wizard, const std::string& workbook_path);

// Completes the overall statistics of the last reported run's report, as its export or save would, for a
// report that is neither saved nor exported.
void Sub_CompleteWizardReportStatistics(Frm歷史報酬分析精靈& wizard);

// Writes the queue rows of the saved decision `CurrentConditionId` and the usage row of the queueing,
// tells the user and unloads the wizard. False, with the wizard left open, when a queue statement failed.
bool Fun_QueueBackgroundComputation(Frm歷史報酬分析精靈& wizard);

}  // namespace qv::wizard
