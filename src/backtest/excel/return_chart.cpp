#include "backtest/excel/return_chart.h"

#include <optional>

#include "platform/vb/text.h"
#include "platform/xlsx/cell_address.h"

namespace qv::backtest {

namespace {

// Colours of the spreadsheet's standard palette the chart uses.
constexpr xlsx::Rgb kRed = 0xFF0000;        // colour index 3
constexpr xlsx::Rgb kTeal = 0x008080;       // colour index 14
constexpr xlsx::Rgb kGrey = 0x808080;       // colour index 16
constexpr xlsx::Rgb kWhite = 0xFFFFFF;      // scheme colour 2
constexpr xlsx::Rgb kLightGrey = 0xC0C0C0;  // scheme colour 15
constexpr double kMediumLinePoints = 2.25;  // a medium border

std::string ShownText(const xlsx::Cell& cell) {
    return cell.value.kind == xlsx::CellValue::Kind::kText ? cell.value.text : std::string();
}

// The first cell, row after row, whose text holds `heading`; like the spreadsheet's search it starts
// after A1 and comes back to A1 last.
std::optional<xlsx::CellPosition> FindHeading(const xlsx::Worksheet& sheet, const std::string& heading) {
    std::optional<xlsx::CellPosition> a1;
    for (int row = 0; row < sheet.RowCount(); ++row) {
        const auto& cells = sheet.Row(row);
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            if (vb::InStr(ShownText(cells[column]), heading) == 0) continue;
            if (row == 0 && column == 0) {
                a1 = xlsx::CellPosition{0, 0};
                continue;
            }
            return xlsx::CellPosition{row, column};
        }
    }
    return a1;
}

bool Filled(const xlsx::Worksheet& sheet, int row, int column) {
    const xlsx::Cell* cell = sheet.At({row, column});
    return cell && cell->value.kind != xlsx::CellValue::Kind::kEmpty;
}

// The last row of the filled block that starts below the heading; the heading's own row when nothing
// is below it.
int LastFilledRowBelow(const xlsx::Worksheet& sheet, xlsx::CellPosition heading) {
    int row = heading.row + 1;
    if (!Filled(sheet, row, heading.column)) {
        while (row < sheet.RowCount() && !Filled(sheet, row, heading.column)) ++row;
        if (row >= sheet.RowCount()) return heading.row;
    }
    while (Filled(sheet, row + 1, heading.column)) ++row;
    return row;
}

xlsx::ChartSeries StyledSeries(const std::string& heading_reference, const std::string& categories,
                               const std::string& values, xlsx::Rgb colour) {
    xlsx::ChartSeries series;
    series.name_reference = heading_reference;
    series.categories_reference = categories;
    series.values_reference = values;
    series.line_color = colour;
    series.line_width_points = kMediumLinePoints;
    series.show_markers = false;
    series.smooth = false;
    return series;
}

}  // namespace

void Sub_ExportReturnChart(xlsx::Workbook& book) {
    try {
        const int records_position = book.FindSheet("記錄表");
        if (records_position < 0) return;
        book.Activate(records_position);
        const xlsx::Worksheet& records = *book.SheetAt(records_position).worksheet;
        std::vector<xlsx::CellRange> columns;
        for (const std::string& heading : vb::Split("日期,投資組合累計報酬率(%),大盤累計報酬率(%)", ",")) {
            const auto found = FindHeading(records, heading);
            if (!found) continue;
            columns.push_back({*found, {LastFilledRowBelow(records, *found), found->column}, false});
        }
        if (columns.size() != 3) return;

        // The date column gives the categories; each return column is one series named by its heading.
        auto reference = [&](int row_from, int row_to, int column) {
            return "=" + xlsx::AbsoluteReference("記錄表", {{row_from, column}, {row_to, column}, false});
        };
        const xlsx::CellRange& dates = columns[0];
        const std::string categories = reference(dates.first.row + 1, dates.last.row, dates.first.column);
        xlsx::Chartsheet& sheet = book.AddChartsheetBefore(records_position, "報酬比較圖");
        xlsx::Chart& chart = sheet.TheChart();
        chart.kind = xlsx::ChartKind::kLineWithMarkers;
        chart.has_data_table = false;
        chart.category_labels_low = true;
        const xlsx::Rgb colours[] = {kRed, kTeal};
        for (int i = 0; i < 2; ++i) {
            const xlsx::CellRange& column = columns[i + 1];
            chart.series.push_back(
                StyledSeries(reference(column.first.row, column.first.row, column.first.column), categories,
                             reference(column.first.row + 1, column.last.row, column.first.column), colours[i]));
        }
        chart.plot_area_border = kGrey;
        chart.plot_area_gradient = std::make_pair(kWhite, kLightGrey);
        book.Activate(book.FindSheet("記錄表"));
    } catch (const std::exception&) {
        // A chart that cannot be made leaves the workbook as it is; the export goes on.
    }
}

}  // namespace qv::backtest
