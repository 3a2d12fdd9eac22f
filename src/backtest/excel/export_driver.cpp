#include "backtest/excel/export_driver.h"

#include <filesystem>

#include "backtest/excel/background_result.h"
#include "backtest/excel/monthly_sheet.h"
#include "backtest/excel/record_sheet.h"
#include "backtest/excel/return_chart.h"
#include "backtest/excel/summary_sheet.h"
#include "backtest/excel/trade_price_sheet.h"
#include "foundation/condition_ids.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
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

}  // namespace

bool Sub_ExportRecordTableToExcel(const ExportInputs& inputs) {
    const bool unattended = !inputs.ResultWorkbookPath.empty();
    ado::RecordsetPtr records;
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
        Sub_ExportSummarySheet(book, inputs.ReportText);

        if (unattended) {
            EndUnattended(book, inputs.ResultWorkbookPath);
        } else {
            book.Activate(0);
            xlsx::SaveWorkbook(book, inputs.InteractiveWorkbookPath);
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
        const long count = static_cast<long>(vb::Val(vb::Trim(vb::TextOf(counted->Fields(0L).Value()))));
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
