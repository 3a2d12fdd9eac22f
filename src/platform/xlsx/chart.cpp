#include "platform/xlsx/chart.h"

namespace qv::xlsx {

std::vector<ChartSeries> SeriesByColumns(const std::string& sheet_name, const CellRange& block,
                                         bool first_column_is_categories) {
    std::vector<ChartSeries> series;
    const int first_data_row = block.first.row + 1;
    const int first_series_column = block.first.column + (first_column_is_categories ? 1 : 0);
    std::string categories;
    if (first_column_is_categories && first_data_row <= block.last.row) {
        categories = "=" + AbsoluteReference(sheet_name, {{first_data_row, block.first.column},
                                                          {block.last.row, block.first.column}});
    }
    for (int column = first_series_column; column <= block.last.column; ++column) {
        ChartSeries one;
        one.name_reference =
            "=" + AbsoluteReference(sheet_name, {{block.first.row, column}, {block.first.row, column}});
        one.categories_reference = categories;
        const int last_row = std::max(block.last.row, first_data_row);
        one.values_reference = "=" + AbsoluteReference(sheet_name, {{first_data_row, column}, {last_row, column}});
        series.push_back(std::move(one));
    }
    return series;
}

}  // namespace qv::xlsx
