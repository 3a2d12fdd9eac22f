// The workbook writer module over libxlsxwriter (see workbook_file_module.h): built as libqvlink_xlsx.so,
// loaded by the library the first time a workbook is saved. Any thread: every save has its own file.
#include <xlsxwriter.h>

#include <map>
#include <stdexcept>

#include "platform/xlsx/workbook_file_module.h"

namespace qv::xlsx {
namespace {

// The size libxlsxwriter gives a chart before scaling, in pixels.
constexpr double kDefaultChartWidth = 480, kDefaultChartHeight = 288;
constexpr double kPixelsPerPoint = 4.0 / 3.0;

// Ends a save part-way; its text is the reason handed back to the library.
struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& reason) {
    throw WriteFailure(reason);
}

void Check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR) Fail(std::string(what) + ": " + lxw_strerror(error));
}

// One writer run: the file's workbook and the formats made so far, one per number format text.
class Writer {
public:
    explicit Writer(const std::string& path) {
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        file_ = workbook_new_opt(path.c_str(), &options);
        if (!file_) Fail("cannot create " + path);
    }
    // A run that failed part-way frees the workbook without writing the file.
    ~Writer() {
        if (file_) lxw_workbook_free(file_);
    }

    void Write(const Workbook& workbook) {
        for (int i = 0; i < workbook.SheetCount(); ++i) {
            const Sheet& sheet = workbook.SheetAt(i);
            if (sheet.worksheet) {
                WriteWorksheet(*sheet.worksheet, i == workbook.ActiveSheet());
            } else {
                WriteChartsheet(*sheet.chartsheet, i == workbook.ActiveSheet());
            }
        }
        lxw_workbook* file = file_;
        file_ = nullptr;
        Check(workbook_close(file), "saving the workbook");
    }

private:
    lxw_format* FormatFor(const std::string& number_format) {
        if (number_format.empty()) return nullptr;
        auto [it, inserted] = formats_.try_emplace(number_format, nullptr);
        if (inserted) {
            it->second = workbook_add_format(file_);
            format_set_num_format(it->second, number_format.c_str());
        }
        return it->second;
    }

    void WriteWorksheet(const Worksheet& sheet, bool active) {
        lxw_worksheet* target = workbook_add_worksheet(file_, sheet.Name().c_str());
        if (!target) Fail("cannot add the sheet " + sheet.Name());
        std::map<int, std::pair<double, lxw_format*>> columns;
        for (const auto& [column, format] : sheet.ColumnFormats())
            columns[column] = {LXW_DEF_COL_WIDTH, FormatFor(format)};
        for (const auto& [column, width] : sheet.ColumnWidths()) {
            auto [it, inserted] = columns.try_emplace(column, width, nullptr);
            if (!inserted) it->second.first = width;
        }
        for (const auto& [column, setting] : columns) {
            Check(worksheet_set_column(target, column, column, setting.first, setting.second), "setting a column");
        }
        for (int row = 0; row < sheet.RowCount(); ++row) {
            const auto& cells = sheet.Row(row);
            for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
                WriteCell(target, row, column, cells[column]);
            }
        }
        if (const auto frozen = sheet.FrozenAt(); frozen && (frozen->row > 0 || frozen->column > 0))
            worksheet_freeze_panes(target, frozen->row, frozen->column);
        for (const Chart& chart : sheet.Charts()) {
            lxw_chart* made = MakeChart(chart);
            lxw_chart_options options{};
            options.x_offset = static_cast<int32_t>(chart.placement.left * kPixelsPerPoint);
            options.y_offset = static_cast<int32_t>(chart.placement.top * kPixelsPerPoint);
            options.x_scale = chart.placement.width * kPixelsPerPoint / kDefaultChartWidth;
            options.y_scale = chart.placement.height * kPixelsPerPoint / kDefaultChartHeight;
            Check(worksheet_insert_chart_opt(target, 0, 0, made, &options), "placing a chart");
        }
        if (active) worksheet_activate(target);
    }

    void WriteCell(lxw_worksheet* target, int row, int column, const Cell& cell) {
        lxw_format* format = FormatFor(cell.number_format);
        switch (cell.value.kind) {
            case CellValue::Kind::kNumber:
                Check(worksheet_write_number(target, row, column, cell.value.number, format), "writing a number");
                break;
            case CellValue::Kind::kText:
                Check(worksheet_write_string(target, row, column, cell.value.text.c_str(), format), "writing a text");
                break;
            case CellValue::Kind::kEmpty:
                if (format) worksheet_write_blank(target, row, column, format);
                break;
        }
    }

    void WriteChartsheet(const Chartsheet& sheet, bool active) {
        lxw_chartsheet* target = workbook_add_chartsheet(file_, sheet.Name().c_str());
        if (!target) Fail("cannot add the chart sheet " + sheet.Name());
        Check(chartsheet_set_chart(target, MakeChart(sheet.TheChart())), "placing a chart");
        if (active) chartsheet_activate(target);
    }

    lxw_chart* MakeChart(const Chart& chart) {
        lxw_chart* made =
            workbook_add_chart(file_, chart.kind == ChartKind::kLineWithMarkers ? LXW_CHART_LINE : LXW_CHART_COLUMN);
        if (!made) Fail("cannot add a chart");
        for (const ChartSeries& series : chart.series) {
            lxw_chart_series* added = chart_add_series(
                made, series.categories_reference.empty() ? nullptr : series.categories_reference.c_str(),
                series.values_reference.c_str());
            if (!series.name_reference.empty()) chart_series_set_name(added, series.name_reference.c_str());
            if (series.line_color || series.line_width_points > 0) {
                lxw_chart_line line{};
                line.color = series.line_color.value_or(LXW_COLOR_UNSET);
                line.width = static_cast<float>(series.line_width_points);
                chart_series_set_line(added, &line);
            }
            if (chart.kind == ChartKind::kLineWithMarkers) {
                if (!series.show_markers) chart_series_set_marker_type(added, LXW_CHART_MARKER_NONE);
                chart_series_set_smooth(added, series.smooth ? LXW_TRUE : LXW_FALSE);
            }
        }
        if (!chart.has_category_axis) chart_axis_off(made->x_axis);
        if (!chart.has_value_axis) chart_axis_off(made->y_axis);
        if (chart.category_labels_low) chart_axis_set_label_position(made->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
        chart_legend_set_position(made, LegendPlace(chart));
        if (chart.has_data_table) chart_set_table(made);
        if (chart.plot_area_border) {
            lxw_chart_line border{};
            border.color = *chart.plot_area_border;
            chart_plotarea_set_line(made, &border);
        }
        if (chart.plot_area_gradient) {
            // The file writer has no gradient fills: the two colours go in as a fine horizontal pattern.
            lxw_chart_pattern pattern{};
            pattern.type = LXW_CHART_PATTERN_LIGHT_HORIZONTAL;
            pattern.fg_color = chart.plot_area_gradient->first;
            pattern.bg_color = chart.plot_area_gradient->second;
            chart_plotarea_set_pattern(made, &pattern);
        }
        return made;
    }

    static std::uint8_t LegendPlace(const Chart& chart) {
        if (!chart.has_legend) return LXW_CHART_LEGEND_NONE;
        switch (chart.legend_position) {
            case LegendPosition::kTop: return LXW_CHART_LEGEND_TOP;
            case LegendPosition::kBottom: return LXW_CHART_LEGEND_BOTTOM;
            case LegendPosition::kLeft: return LXW_CHART_LEGEND_LEFT;
            case LegendPosition::kRight: break;
        }
        return LXW_CHART_LEGEND_RIGHT;
    }

    lxw_workbook* file_ = nullptr;
    std::map<std::string, lxw_format*> formats_;
};

std::string Save(const Workbook& workbook, const std::string& path) {
    try {
        Writer(path).Write(workbook);
    } catch (const WriteFailure& failure) {
        return failure.what();
    }
    return {};
}

constexpr WorkbookFileWriter kXlsxFileWriter{.save = Save};

}  // namespace
}  // namespace qv::xlsx

extern "C" __attribute__((visibility("default"))) const qv::xlsx::WorkbookFileWriter* qvlink_workbook_file_writer() {
    return &qv::xlsx::kXlsxFileWriter;
}
