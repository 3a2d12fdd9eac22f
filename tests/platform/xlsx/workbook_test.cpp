#include "platform/xlsx/workbook.h"

#include <gtest/gtest.h>

#include "support/error_number.h"

namespace qv::xlsx {
namespace {

using Kind = CellValue::Kind;
using testing::ErrorNumberOf;

TEST(Workbook, StartsWithThreeWorksheets) {
    Workbook book;
    ASSERT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.SheetAt(0).Name(), "Sheet1");
    EXPECT_EQ(book.SheetAt(2).Name(), "Sheet3");
    EXPECT_EQ(book.WorksheetCount(), 3);
    EXPECT_EQ(book.ActiveSheet(), 0);
}

TEST(Workbook, PlacesChartSheetsAndWorksheetsWhereTheExportPutsThem) {
    Workbook book;
    book.RenameSheet(0, "記錄表");
    book.AddChartsheetBefore(0, "報酬比較圖");
    book.Activate(1);
    Worksheet& added = book.AddWorksheetAfterLast("摘要");
    EXPECT_EQ(added.Name(), "摘要");
    std::vector<std::string> names;
    for (int i = 0; i < book.SheetCount(); ++i) names.push_back(book.SheetAt(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"報酬比較圖", "記錄表", "Sheet2", "Sheet3", "摘要"}));
    // Worksheet positions skip the chart sheet: the second worksheet is "Sheet2" whatever its place.
    EXPECT_EQ(book.WorksheetCount(), 4);
    EXPECT_EQ(book.WorksheetAt(1).Name(), "Sheet2");
    EXPECT_EQ(book.FindWorksheet("報酬比較圖"), nullptr);
    EXPECT_EQ(book.FindSheet("sheet2"), -1);  // exact, with letter case
    EXPECT_EQ(book.ActiveSheet(), 1);
}

TEST(Workbook, RefusesNamesTheSpreadsheetRefuses) {
    Workbook book;
    EXPECT_EQ(ErrorNumberOf([&] { book.AddWorksheetAfterLast("sheet1"); }), 1004);  // taken, any case
    EXPECT_EQ(ErrorNumberOf([&] { book.AddWorksheetAfterLast("a/b"); }), 1004);
    EXPECT_EQ(ErrorNumberOf([&] { book.AddWorksheetAfterLast(""); }), 1004);
    EXPECT_EQ(ErrorNumberOf([&] { book.AddWorksheetAfterLast(std::string(32, 'x')); }), 1004);
    EXPECT_EQ(ErrorNumberOf([&] { book.RenameSheet(0, "Sheet1"); }), 0);  // its own name again
    EXPECT_EQ(ErrorNumberOf([&] { book.WorksheetAt(3); }), 9);
}

TEST(Worksheet, TextColumnsKeepEntriesAsTextAndOthersReadThemAsTyped) {
    Worksheet sheet("s");
    sheet.SetNumberFormat(*ParseRange("A:A"), "@");
    sheet.Enter({1, 0}, "0050");
    sheet.Enter({1, 1}, "0050");
    sheet.Enter({1, 2}, "2024/01/03");
    EXPECT_EQ(sheet.At({1, 0})->value, (CellValue{Kind::kText, "0050", 0}));
    EXPECT_EQ(sheet.At({1, 1})->value, (CellValue{Kind::kNumber, "", 50}));
    EXPECT_EQ(sheet.At({1, 2})->number_format, "yyyy/m/d");
    // A format set afterwards on whole columns reaches the cells already there.
    sheet.SetNumberFormat(*ParseRange("B:C"), "0.00");
    EXPECT_EQ(sheet.At({1, 1})->number_format, "0.00");
    EXPECT_EQ(sheet.EffectiveFormat({7, 2}), "0.00");
    sheet.Enter({1, 1}, "");
    EXPECT_EQ(sheet.At({1, 1})->value.kind, Kind::kEmpty);
}

TEST(Worksheet, UsedRangeAndFittedWidthsFollowTheValues) {
    Worksheet sheet("s");
    EXPECT_EQ(sheet.UsedRange(), (CellRange{{0, 0}, {0, 0}, false}));
    sheet.Enter({0, 1}, "投資組合累計報酬率(%)");
    sheet.Enter({4, 1}, "1.5");
    sheet.Enter({2, 3}, "x");
    EXPECT_EQ(sheet.UsedRange(), (CellRange{{0, 1}, {4, 3}, false}));
    sheet.AutoFit(*ParseRange("B1:D1"));
    // Nine wide characters count eighteen, "(%)" three, plus one for the margin.
    EXPECT_DOUBLE_EQ(sheet.ColumnWidths().at(1), 22);
    EXPECT_EQ(sheet.ColumnWidths().count(2), 0u);  // nothing in C1
    EXPECT_EQ(sheet.ColumnWidths().count(3), 0u);  // D3 lies outside the fitted row
}

TEST(NumberFormat, LocalColourWordsBecomeTheFormatLanguage) {
    EXPECT_EQ(NumberFormatFromLocal("0.00_);[紅色](0.00)"), "0.00_);[Red](0.00)");
    EXPECT_EQ(NumberFormatFromLocal("[洋紅色]0"), "[Magenta]0");
    EXPECT_EQ(NumberFormatFromLocal("@"), "@");
}

}  // namespace
}  // namespace qv::xlsx
