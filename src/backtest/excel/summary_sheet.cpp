#include "backtest/excel/summary_sheet.h"

#include "backtest/excel/sheet_copier.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {

namespace {

// A cell's value as the report line shows it.
std::string CellText(const xlsx::Worksheet& sheet, xlsx::CellPosition position) {
    const xlsx::Cell* cell = sheet.At(position);
    if (!cell) return {};
    switch (cell->value.kind) {
        case xlsx::CellValue::Kind::kText: return cell->value.text;
        case xlsx::CellValue::Kind::kNumber: return vb::TextOf(vb::Variant(cell->value.number));
        case xlsx::CellValue::Kind::kEmpty: break;
    }
    return {};
}

}  // namespace

void Sub_ExportSummarySheet(xlsx::Workbook& book, const std::string& report_text) {
    try {
        const std::vector<std::string> lines = vb::Split(report_text, "\r\n");
        SheetArray array(1);
        for (const std::string& line : lines) array.At(0, array.AddRow()) = line;
        // Column AD of the money mode's record sheet holds the value of the holdings day by day.
        constexpr int kTotalValueColumn = 29;
        if (const xlsx::Worksheet* records = book.FindWorksheet("記錄表");
            records && CellText(*records, {0, kTotalValueColumn}) == "期末持有總值") {
            const int used_rows = records->UsedRange().last.row - records->UsedRange().first.row + 1;
            array.At(0, array.AddRow()) = "    期初投入總值：" + CellText(*records, {1, kTotalValueColumn});
            array.At(0, array.AddRow()) = "    期末持有總值：" + CellText(*records, {used_rows - 1, kTotalValueColumn});
        }
        Sub_RecordsetToNewSheet(book, array, "摘要", "", "", "");
    } catch (const std::exception&) {
        // The export goes on without the sheet.
    }
}

}  // namespace qv::backtest
