/*
 * Pins the column layout that RecordSheetLayoutFor returns for a mode letter, a side and the flag
 * for separate long and short records. The first test walks a table of cases and checks the column
 * count, the last heading and the list of text columns. The second checks single columns whose
 * heading and source field differ, since readers of the sheet rely on positions.
 */
#include "backtest/excel/record_sheet_columns.h"

#include <gtest/gtest.h>

namespace qv::backtest {
namespace {

TEST(RecordSheetColumns, EachModeAndSideHasItsColumnSet) {
    struct Case {
        const char* mode;
        const char* side;
        bool separate;
        std::size_t columns;
        const char* last_heading;
        const char* text_columns;
    };
    // Text columns are zero-based, so 12 is column M. For 多空雙向 the separate layout has three
    // columns more than the shared one, all text: 35 against 32 in B, 32 against 29 in V.
    const Case cases[] = {
        {"B", "作多", false, 24, "近200日報酬率(%)", "0,1,2,3,4,5,6,7,8,9,12"},
        {"B", "作空", true, 24, "近200日報酬率(%)", "0,1,2,3,4,5,6,7,8,9,12"},
        {"B", "多空雙向", true, 35, "近200日報酬率(%)", "0,1,2,3,4,5,6,7,8,9,10,11,14,15,16,17,20,21"},
        {"B", "多空雙向", false, 32, "近200日報酬率(%)", "0,1,2,3,4,5,6,7,8,9,10,13,14,17,18"},
        {"V", "作多", false, 30, "期末持有總值", "0,1,2,3,4,5,6,7,8,9,18"},
        {"V", "作空", false, 32, "期末持有總值", "0,1,2,3,4,5,6,7,8,9,18"},
        {"V", "多空雙向", true, 32, "大盤累計報酬率(%)", "0,1,2,3,4,5,6,7,8,9,10,11,14,15,16,17,20,21"},
        {"V", "多空雙向", false, 29, "大盤累計報酬率(%)", "0,1,2,3,4,5,6,7,8,9,10,13,14,17,18"},
    };
    for (const auto& c : cases) {
        const RecordSheetLayout layout = RecordSheetLayoutFor(c.mode, c.side, c.separate);
        EXPECT_EQ(layout.columns.size(), c.columns) << c.mode << c.side << c.separate;
        EXPECT_EQ(layout.columns.back().heading, c.last_heading) << c.mode << c.side << c.separate;
        EXPECT_EQ(layout.text_columns, c.text_columns) << c.mode << c.side << c.separate;
    }
}

TEST(RecordSheetColumns, HeadingsThatDifferFromTheirFields) {
    // Index 23 is column X, counting A as 0.
    const auto money_long = RecordSheetLayoutFor("V", "作多", false).columns;
    EXPECT_EQ(money_long[23].heading, "交易成本(元)");  // column X
    EXPECT_EQ(money_long[23].field, "交易成本(%)");
    EXPECT_EQ(money_long[29].heading, "期末持有總值");  // column AD, which the summary sheet reads
    EXPECT_EQ(RecordSheetLayoutFor("V", "作空", false).columns[23].heading, "交易成本(%)");
    const auto shared = RecordSheetLayoutFor("B", "多空雙向", false).columns;
    EXPECT_EQ(shared[1].heading, "多空事件記錄");
    EXPECT_EQ(shared[1].field, "作多事件記錄");
    const auto long_side = RecordSheetLayoutFor("B", "作多", false).columns;
    EXPECT_EQ(long_side[8].heading, "實際買進");
    EXPECT_EQ(long_side[8].field, "買進");
    EXPECT_EQ(long_side[21].field, "相對過去最大值報酬率");
}

}  // namespace
}  // namespace qv::backtest
