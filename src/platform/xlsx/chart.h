// A chart of a workbook: its kind, its series (references into the workbook's sheets), its axes, legend
// and colours, and, for a chart embedded in a worksheet, its place and size in points from the sheet's
// top-left corner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/xlsx/cell_address.h"

namespace qv::xlsx {

enum class ChartKind { kLineWithMarkers, kClusteredColumn };

enum class LegendPosition { kRight, kTop, kBottom, kLeft };

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

struct ChartSeries {
    std::string name_reference;        // "='Sheet'!$B$1", or empty
    std::string categories_reference;  // "='Sheet'!$A$2:$A$9", or empty
    std::string values_reference;      // "='Sheet'!$B$2:$B$9"
    std::optional<Rgb> line_color;
    double line_width_points = 0;  // 0 = the writer's default
    bool show_markers = true;
    bool smooth = false;
};

struct ChartPlacement {
    double left = 0, top = 0, width = 360, height = 216;  // points
};

struct Chart {
    ChartKind kind = ChartKind::kClusteredColumn;
    std::string name;  // the embedded chart's object name ("圖表 1"); empty on a chart sheet
    std::vector<ChartSeries> series;
    bool has_category_axis = true;
    bool has_value_axis = true;
    bool category_labels_low = false;  // tick labels at the bottom even when values go below zero
    bool has_legend = true;
    LegendPosition legend_position = LegendPosition::kRight;
    bool has_data_table = false;
    std::optional<Rgb> plot_area_border;
    // A two-colour gradient filling the plot area, from the first colour to the second.
    std::optional<std::pair<Rgb, Rgb>> plot_area_gradient;
    ChartPlacement placement;  // embedded charts only
};

// The series a chart takes from a block read by columns, as a spreadsheet does when it is handed a
// selection: the first row names the series; when `first_column_is_categories`, the first column gives
// the category labels and every further column one series, else every column is a series.
std::vector<ChartSeries> SeriesByColumns(const std::string& sheet_name, const CellRange& block,
                                         bool first_column_is_categories);

}  // namespace qv::xlsx
