// Writing the record sheet of a twenty-year back-test (5,000 days of 24 columns: dates and code lists as
// text, the rest numbers) as an .xlsx file: through the export's sheet array, workbook model and writer,
// against libxlsxwriter writing the same cells directly. The export should stay within 1.2x of the raw
// writer.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "backtest/excel/sheet_array.h"
#include "backtest/excel/sheet_copier.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/workbook_writer.h"
#include "support/temp_home.h"

namespace {

constexpr int kDays = 5000;
constexpr int kColumns = 24;
constexpr int kTextColumns = 3;  // date, event and code-list columns

// The cell texts the record sheet writer hands on: row 0 the headings.
const qv::backtest::SheetArray& RecordArray() {
    static const qv::backtest::SheetArray array = [] {
        qv::backtest::SheetArray made(kColumns);
        made.AddRow();
        for (int c = 0; c < kColumns; ++c) made.At(c, 0) = "欄位" + std::to_string(c);
        for (int d = 0; d < kDays; ++d) {
            const int row = made.AddRow();
            made.At(0, row) =
                std::to_string(2004 + d / 250) + "/" + std::to_string(10 + d % 12) + "/" + std::to_string(10 + d % 18);
            made.At(1, row) = "事件條件(系統的)";
            made.At(2, row) = "1101,2330,2317";
            for (int c = kTextColumns; c < kColumns; ++c)
                made.At(c, row) = std::to_string((d * 31 + c * 7) % 2000 / 7.0);
        }
        return made;
    }();
    return array;
}

void BM_ExportRecordSheet(benchmark::State& state) {
    qv::testing::TempHome home;
    const std::string path = (home.path() / "export.xlsx").string();
    for (auto _ : state) {
        qv::xlsx::Workbook book;
        qv::backtest::Sub_RecordsetToNewSheet(book, RecordArray(), "記錄表", "Sheet1", "0,1,2", "B2");
        qv::xlsx::SaveWorkbook(book, path);
    }
    state.SetItemsProcessed(state.iterations() * kDays * kColumns);
}

void BM_RawWriterSameCells(benchmark::State& state) {
    qv::testing::TempHome home;
    const std::string path = (home.path() / "raw.xlsx").string();
    const auto& array = RecordArray();
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "記錄表");
        workbook_add_worksheet(book, "Sheet2");
        workbook_add_worksheet(book, "Sheet3");
        lxw_format* text = workbook_add_format(book);
        format_set_num_format(text, "@");
        worksheet_set_column(sheet, 0, kTextColumns - 1, LXW_DEF_COL_WIDTH, text);
        for (int r = 0; r < array.Rows(); ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const std::string& value = array.At(c, r);
                if (r == 0 || c < kTextColumns) {
                    worksheet_write_string(sheet, r, c, value.c_str(), c < kTextColumns ? text : nullptr);
                } else {
                    worksheet_write_number(sheet, r, c, std::stod(value), nullptr);
                }
            }
        }
        worksheet_freeze_panes(sheet, 1, 1);
        workbook_close(book);
    }
    state.SetItemsProcessed(state.iterations() * kDays * kColumns);
}

BENCHMARK(BM_ExportRecordSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriterSameCells)->Unit(benchmark::kMillisecond);

}  // namespace
