#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/xlsx/workbook.h"
#include "platform/xlsx/workbook_writer.h"
#include "support/error_number.h"
#include "support/temp_home.h"
#include "support/xlsx_readback.h"

namespace qv::xlsx {
namespace {

// A workbook of the export's shape: a line chart sheet in front of a worksheet of dated rows with a text
// column, a red-negative number format and frozen panes, and a second worksheet with an embedded column
// chart whose series come from its columns.
Workbook ExportShapedBook() {
    Workbook book;
    book.RenameSheet(0, "記錄表");
    Worksheet& records = book.WorksheetAt(0);
    records.SetNumberFormat(*ParseRange("A:A"), std::string(kTextFormat));
    const char* rows[][3] = {{"日期", "投資組合累計報酬率(%)", "大盤累計報酬率(%)"},
                             {"2024/01/02", "0", "0"},
                             {"2024/01/03", "-1.25", "0.5"},
                             {"2024/01/04", "2.75", ""}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) records.Enter({r, c}, rows[r][c]);
    }
    records.SetNumberFormat(*ParseRange("B:B"), NumberFormatFromLocal("0.00_);[紅色](0.00)"));
    records.FreezePanes(*ParseCell("B2"));
    records.AutoFit(*ParseRange("B1:C1"));

    Chartsheet& line = book.AddChartsheetBefore(0, "報酬比較圖");
    line.TheChart().kind = ChartKind::kLineWithMarkers;
    line.TheChart().series = SeriesByColumns("記錄表", *ParseRange("A1:C4"), true);
    line.TheChart().series[0].line_color = 0xFF0000;
    line.TheChart().series[0].show_markers = false;
    line.TheChart().category_labels_low = true;

    book.RenameSheet(3, "每月報酬分析");
    Worksheet& monthly = *book.FindWorksheet("每月報酬分析");
    monthly.Enter({0, 5}, "相對大盤平均報酬率(%)");
    monthly.Enter({1, 5}, "1.5");
    monthly.Enter({2, 5}, "-0.5");
    Chart column;
    column.kind = ChartKind::kClusteredColumn;
    column.series = SeriesByColumns("每月報酬分析", *ParseRange("F1:F3"), false);
    column.has_category_axis = false;
    column.has_legend = false;
    column.placement = {230, 190, 450, 200};
    monthly.Charts().push_back(column);
    book.Activate(0);
    return book;
}

TEST(WorkbookFile, ReadsBackWithItsSheetsCellsFormatsPanesAndCharts) {
    testing::TempHome home;
    const auto path = home.path() / "結果.xlsx";
    SaveWorkbook(ExportShapedBook(), path.string());
    const testing::ReadWorkbook read = testing::ReadXlsx(path);

    ASSERT_EQ(read.sheets.size(), 4u);
    EXPECT_EQ(read.sheets[0].name, "報酬比較圖");
    EXPECT_EQ(read.sheets[0].kind, "chartsheet");
    EXPECT_EQ(read.sheets[1].name, "記錄表");
    EXPECT_EQ(read.sheets[2].name, "Sheet2");
    EXPECT_EQ(read.sheets[3].name, "每月報酬分析");
    EXPECT_EQ(read.active, 0);

    const auto& records = read.Sheet("記錄表");
    EXPECT_EQ(records.freeze, "B2");
    EXPECT_EQ(records.cells.at("A2").type, "s");
    EXPECT_EQ(records.cells.at("A2").value, "2024/01/02");
    EXPECT_EQ(records.cells.at("A2").number_format, "@");
    EXPECT_EQ(records.cells.at("B3").type, "n");
    EXPECT_DOUBLE_EQ(records.cells.at("B3").value.get<double>(), -1.25);
    EXPECT_EQ(records.cells.at("B3").number_format, "0.00_);[Red](0.00)");
    EXPECT_EQ(records.cells.count("C4"), 0u);  // an empty entry leaves no value
    EXPECT_GT(records.widths.at("B"), records.widths.at("C"));

    const auto& line = read.sheets[0].charts.at(0);
    EXPECT_EQ(line.kind, "lineChart");
    ASSERT_EQ(line.series.size(), 2u);
    EXPECT_EQ(line.series[0].at("name"), "'記錄表'!$B$1");
    EXPECT_EQ(line.series[0].at("categories"), "'記錄表'!$A$2:$A$4");
    EXPECT_EQ(line.series[1].at("values"), "'記錄表'!$C$2:$C$4");

    const auto& column = read.Sheet("每月報酬分析").charts.at(0);
    EXPECT_EQ(column.kind, "barChart");
    ASSERT_EQ(column.series.size(), 1u);
    EXPECT_EQ(column.series[0].at("values"), "'每月報酬分析'!$F$2:$F$3");
    EXPECT_FALSE(column.legend.has_value());
    EXPECT_TRUE(column.category_axis_deleted);
    EXPECT_FALSE(column.value_axis_deleted);
}

TEST(WorkbookFile, ReplacesAnExistingFileAndFailsWhereNoFileCanBeWritten) {
    testing::TempHome home;
    const auto path = home.path() / "book.xlsx";
    Workbook first;
    first.WorksheetAt(0).Enter({0, 0}, "first");
    SaveWorkbook(first, path.string());
    Workbook second;
    second.WorksheetAt(0).Enter({0, 0}, "second");
    SaveWorkbook(second, path.string());
    EXPECT_EQ(testing::ReadXlsx(path).Sheet("Sheet1").cells.at("A1").value, "second");

    EXPECT_EQ(testing::ErrorNumberOf([&] { SaveWorkbook(first, (home.path() / "missing" / "b.xlsx").string()); }),
              1004);
}

// The description of the error SaveWorkbook raises for `path`, or "" when it saves.
std::string SaveFault(const std::string& path) {
    Workbook book;
    book.WorksheetAt(0).Enter({0, 0}, "x");
    try {
        SaveWorkbook(book, path);
    } catch (const vb::Error& error) {
        return error.description;
    }
    return "";
}

TEST(WorkbookFile, AFileThatCannotBeWrittenIsToldWithItsPathAndTheRealReasonInChinese) {
    testing::TempHome home;
    const std::string root = home.path().string();
    std::filesystem::create_directories(home.path() / "a folder");
    { std::ofstream(home.path() / "plain.txt") << "text"; }
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {root + "/missing/b.xlsx", "無法儲存檔案「" + root + "/missing/b.xlsx」：資料夾「" + root + "/missing」不存在"},
        {root + "/plain.txt/b.xlsx",
         "無法儲存檔案「" + root + "/plain.txt/b.xlsx」：「" + root + "/plain.txt」不是資料夾"},
        {root + "/a folder", "無法儲存檔案「" + root + "/a folder」：這個名稱是一個資料夾"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveFault(c.path), c.reason) << c.path;
    EXPECT_EQ(SaveFault(root + "/a folder/ok.xlsx"), "");
}

}  // namespace
}  // namespace qv::xlsx
