#include "backtest/excel/export_driver.h"

#include <filesystem>

#include "backtest/engine/decision_record.h"
#include "backtest/excel/background_result.h"
#include "backtest/excel/monthly_sheet.h"
#include "backtest/excel/record_sheet.h"
#include "backtest/excel/return_chart.h"
#include "backtest/excel/stock_sheets.h"
#include "backtest/excel/summary_sheet.h"
#include "backtest/excel/trade_price_sheet.h"
#include "backtest/report/overall_trade_statistics.h"
#include "backtest/report/report_text.h"
#include "catalogue/catalogue_lookups.h"
#include "foundation/condition_ids.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/prompter.h"
#include "platform/ui/screen.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/workbook_writer.h"
#include "platform/zip/zip_control.h"
#include "qvlink/errors.h"

namespace qv::backtest {

namespace {

constexpr int kRecordsUnreadable = 1000;
constexpr int kNoRecords = 1001;

void RemoveFile(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Saves, zips and stores the workbook of a background request, then removes both files.
void EndUnattended(const xlsx::Workbook& book, const std::string& result_path) {
    const std::filesystem::path workbook(result_path);
    const std::string base = workbook.stem().string();
    if (!foundation::IsConditionIdText(base) || workbook.extension() != ".xlsx") vb::Raise(5);
    const std::filesystem::path folder = workbook.parent_path();
    const std::filesystem::path zip_path = folder / (base + ".zip");
    xlsx::SaveWorkbook(book, workbook.string());
    RemoveFile(zip_path);
    zip::ZipControl zip;
    zip.ZipFilename = zip_path.string();
    zip.BasePath = folder.string();
    zip.FilesToProcess = base + ".xlsx";
    if (zip.Zip() != zip::kSuccess) throw vb::Error(kRecordsUnreadable, "壓縮分析報表失敗：" + zip_path.string());
    Sub_StoreConditionFile(zip_path.string(), base);
    RemoveFile(zip_path);
    RemoveFile(workbook);
}

// The saved trades of the decision.
std::string SavedTrades(const std::string& decision_id) {
    return "(select * from " + catalogue::FunStr_TableDefViewName("A080") + " where 條件代號 = N'" +
           foundation::SqlTextValue(decision_id) + "') as [資料來源]";
}

// The decision's saved trades without those of its latest saved exit date, followed by this run's.
std::string SavedAndNewTrades(const std::string& decision_id, const std::string& new_trades) {
    const std::string view = catalogue::FunStr_TableDefViewName("A080");
    const std::string id = foundation::SqlTextValue(decision_id);
    const std::string columns =
        "代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, 賣出價或回補價, [報酬率(%)], "
        "[相對大盤報酬率(%)], 持有期間最高價, 持有期間最低價";
    return "(SELECT " + columns + " FROM " + view + " WHERE (條件代號 = N'" + id +
           "') AND (賣出日或回補日 <> (SELECT TOP 1 賣出日或回補日 FROM " + view + " WHERE (條件代號 = N'" + id +
           "') ORDER BY 賣出日或回補日 DESC)) UNION ALL SELECT " + columns + " FROM " + new_trades + ") as [資料來源]";
}

}  // namespace

bool Sub_CompleteOverallStatistics(ExportRequest& request, DecisionSummaryValues& summary) {
    ExportInputs& inputs = request.Inputs;
    const bool ran = !request.ScratchDayTable.empty() && request.ScratchDayTable != request.SavedDayTable;
    if (!ran) return false;
    inputs.RecordSource = request.RecomputeAnswer == 6
                              ? request.ScratchDayTable
                              : UnionRecordSource(request.SavedDayTable, request.DecisionId, request.ScratchDayTable);
    if (vb::InStr(inputs.ReportText, kOverallStatsPlaceholder, vb::CompareMode::Text) > 0) {
        OverallStatsInputs stats;
        stats.caption = request.Caption;
        stats.sample_code = inputs.SampleTableCode.empty() ? "B001" : inputs.SampleTableCode;
        stats.record_source = inputs.RecordSource;
        stats.cost = inputs.Cost;
        stats.settings_changed = request.SettingsChanged;
        stats.recompute_answer = request.RecomputeAnswer;
        stats.decision_id = request.DecisionId;
        stats.price_rule = inputs.PriceRule;
        inputs.ReportText =
            vb::Replace(inputs.ReportText, kOverallStatsPlaceholder, FunStr_OverallStats(stats, summary));
    }
    return true;
}

bool Sub_ExportReportToExcel(ExportRequest& request, DecisionSummaryValues& summary, bool& chart_button) {
    ExportInputs& inputs = request.Inputs;
    if (Sub_CompleteOverallStatistics(request, summary)) {
        const std::string& new_trades = TradeStatistics().StockDetailTempTableName;
        if (request.DetailsStored) {
            inputs.TradeDetailSource = SavedTrades(request.DecisionId);
        } else if (request.RecomputeAnswer == 6) {
            inputs.TradeDetailSource = new_trades;
        } else {
            inputs.TradeDetailSource = SavedAndNewTrades(request.DecisionId, new_trades);
        }
    } else {
        inputs.RecordSource = SavedRecordSource(request.SavedDayTable, request.DecisionId);
        inputs.TradeDetailSource = SavedTrades(request.DecisionId);
    }
    if (!Fun_ExportAnalysisReport(inputs)) {
        constexpr const char* kNoRecords = "分析報表內並未有資料存在,請重新計算！";
        if (inputs.ResultWorkbookPath.empty()) {
            ui::MsgBox(kNoRecords, ui::kExclamation);
        } else {
            foundation::Sub_ErrorLog(kNoRecords);  // nobody is there to answer a box
        }
        return false;
    }
    chart_button = request.OptionGroupId.empty();
    return true;
}

bool Sub_ExportRecordTableToExcel(const ExportInputs& inputs) {
    const bool unattended = !inputs.ResultWorkbookPath.empty();
    ado::RecordsetPtr records;
    Export().SavedWorkbook.clear();
    try {
        xlsx::Workbook book;
        ExportState& state = Export();
        state.ExportPositionSide = inputs.OperationMode;
        state.Options = inputs.Options;
        Sub_SetExportCodeColumns(inputs.SampleTableCode);
        records = foundation::FunRs_OpenRecordset("select * from " + inputs.RecordSource + " order by 日期",
                                                  ado::adOpenKeyset, ado::adLockReadOnly, "錯誤'405'：");
        if (!foundation::QueryRunner().QueryOk || !records) {
            throw vb::Error(kRecordsUnreadable, vb::ErrorDescription(kRecordsUnreadable));
        }
        if (records->Bof() && records->Eof()) throw vb::Error(kNoRecords, vb::ErrorDescription(kNoRecords));

        Sub_ExportRecordSheet(book, *records, inputs.SeparateStrategies, inputs.ModeLetter);
        Sub_ExportReturnChart(book);
        Sub_ExportTradePriceSheet(book, *records, inputs.PriceRule, inputs.ModeLetter);
        Sub_ExportMonthlyReturnSheet(book, *records);
        if (inputs.ModeLetter == "B") {
            const std::string trades = FunStr_ExportStockDetailSheet(book, *records, inputs.TradeDetailSource,
                                                                     inputs.PriceRule, inputs.SampleTableCode);
            if (!trades.empty()) Sub_ExportStockReturnSheet(book, trades, inputs.Cost);
        }
        Sub_ExportSummarySheet(book, inputs.ReportText);

        if (unattended) {
            EndUnattended(book, inputs.ResultWorkbookPath);
        } else {
            book.Activate(0);
            xlsx::SaveWorkbook(book, inputs.InteractiveWorkbookPath);
            state.SavedWorkbook = inputs.InteractiveWorkbookPath;
        }
        foundation::Sub_CloseRecordset(records);
        return true;
    } catch (const std::exception& error) {
        foundation::Sub_CloseRecordset(records);
        const auto* vb_error = dynamic_cast<const vb::Error*>(&error);
        if (vb_error && vb_error->number == kNoRecords) return false;
        const std::string message =
            "錯誤'560'：匯出分析報表時發生錯誤！" + (vb_error ? vb_error->description : std::string(error.what()));
        if (unattended) {
            foundation::Sub_ErrorLog(message);
        } else {
            ui::MsgBox(message, ui::kCritical);
        }
        return false;
    }
}

bool Fun_ExportAnalysisReport(const ExportInputs& inputs) {
    ui::SetScreenMousePointer(ui::kHourglass);
    auto counted = foundation::FunRs_Execute("select count(*) from " + inputs.RecordSource, "錯誤'404'：");
    bool result = false;
    if (foundation::QueryRunner().QueryOk && counted && !counted->Eof()) {
        const long count = vb::CLng(vb::Val(vb::Trim(vb::TextOf(counted->Fields(0L).Value()))));
        if (count != 0) {
            const bool exported = Sub_ExportRecordTableToExcel(inputs);
            result = exported || inputs.ResultWorkbookPath.empty();
        }
    }
    foundation::Sub_CloseRecordset(counted);
    ui::SetScreenMousePointer(ui::kDefaultPointer);
    return result;
}

}  // namespace qv::backtest
