// The export of a back-test's results as a workbook: the row-count gate, the sheets in their order
// (記錄表 with its chart sheet in front, 買賣價位, 每月報酬分析, the two per-stock sheets of the return
// back-test, 摘要), and the two endings. Interactive: the workbook is saved where the caller says and
// left for the user. Unattended (a background request's workbook path): the workbook is saved under
// that path, zipped, stored in the decision's sysVerifySv row, and both files are removed.
#pragma once

#include <string>

#include "backtest/excel/export_state.h"
#include "backtest/records/decision_summary_values.h"

namespace qv::backtest {

struct ExportInputs {
    std::string ReportText;
    std::string SampleTableCode;  // empty for the stock list
    std::string RecordSource;     // a day-record table or "(select …) as [選出的決策紀錄]"
    bool SeparateStrategies = false;
    std::string OperationMode;  // "作多", "作空" or "多空雙向"
    float Cost = 0;             // 週轉一次交易成本 + 交易手續費, percent
    std::string TradeDetailSource;
    std::string PriceRule;   // 買賣價位取用原則: "1" close, "2" open
    std::string ModeLetter;  // "B" return back-test, "V" money simulation
    // Not empty for a background request: "<folder>/<decision id>.xlsx".
    std::string ResultWorkbookPath;
    // Where an interactive export leaves its workbook for the user.
    std::string InteractiveWorkbookPath;
    ExportOptions Options;
};

// What the wizard holds when the user exports: its report, the day-record tables and the state of the
// last run and save.
struct ExportRequest {
    ExportInputs Inputs;  // RecordSource and TradeDetailSource are chosen from the fields below
    std::string Caption;  // the wizard's caption
    std::string DecisionId;
    std::string SavedDayTable;         // the view of A048
    std::string ScratchDayTable;       // empty when no run took place since the wizard opened
    std::int16_t RecomputeAnswer = 0;  // 6 from the start, 7 continued after the saved day records
    std::int16_t SettingsChanged = 0;
    bool DetailsStored = false;  // the run's trades are saved in A080 already
    std::string OptionGroupId;   // the user's back-test option group; empty = none
};

// The export the wizard's export button starts: chooses the day-record and trade sources, completes the
// report's overall statistics (kept in request.Inputs.ReportText and `summary`) and exports. True when a
// workbook was exported; the chart button is then to be enabled exactly when `chart_button` says so.
// Otherwise "分析報表內並未有資料存在,請重新計算！" was shown.
bool Sub_ExportReportToExcel(ExportRequest& request, DecisionSummaryValues& summary, bool& chart_button);

// For a run since the wizard opened: chooses the run's day-record source and completes the report's
// overall statistics (kept in request.Inputs.ReportText and `summary`), as the export does before it
// writes the workbook. False, changing nothing, when no run took place.
bool Sub_CompleteOverallStatistics(ExportRequest& request, DecisionSummaryValues& summary);

// True when the record source has at least one row and the workbook export ran (for a background
// request: and its result was stored); False when the count query failed or counted no row.
bool Fun_ExportAnalysisReport(const ExportInputs& inputs);

// Builds the workbook of the day records and ends it interactively or unattended. False when it failed
// (reported in a box, or for a background request in the error log, since nobody is there to answer).
bool Sub_ExportRecordTableToExcel(const ExportInputs& inputs);

}  // namespace qv::backtest
