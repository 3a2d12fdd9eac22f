#include "platform/xlsx/cell_address.h"

#include <gtest/gtest.h>

namespace qv::xlsx {
namespace {

TEST(CellAddress, ColumnLettersGoFromOneLetterToThree) {
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [column, letters] : cases) EXPECT_EQ(ColumnLetters(column), letters) << column;
}

TEST(CellAddress, ParsesCellsBlocksAndWholeColumns) {
    EXPECT_EQ(ParseRange("B2"), (CellRange{{1, 1}, {1, 1}, false}));
    EXPECT_EQ(ParseRange("a1:c5"), (CellRange{{0, 0}, {4, 2}, false}));
    EXPECT_EQ(ParseRange("$F$1:$F$12"), (CellRange{{0, 5}, {11, 5}, false}));
    EXPECT_EQ(ParseRange("C5:A1"), (CellRange{{0, 0}, {4, 2}, false}));
    EXPECT_EQ(ParseRange("I:J"), (CellRange{{0, 8}, {kLastRow, 9}, true}));
    EXPECT_EQ(ParseRange("AZ1"), (CellRange{{0, 51}, {0, 51}, false}));
}

TEST(CellAddress, RefusesWhatIsNoAddress) {
    for (const char* text : {"", "1A", "A0", "A", "A1:B", "A:B2", "XFE1", "A1048577", "A1 ", "A1:"}) {
        EXPECT_FALSE(ParseRange(text).has_value()) << text;
    }
    EXPECT_FALSE(ParseCell("A").has_value());
    EXPECT_FALSE(ParseCell("A1:B2").has_value());
    EXPECT_EQ(ParseCell("XFD1048576"), (CellPosition{kLastRow, kLastColumn}));
}

TEST(CellAddress, AbsoluteReferencesQuoteTheSheetName) {
    EXPECT_EQ(AbsoluteReference("記錄表", {{1, 0}, {9, 0}, false}), "'記錄表'!$A$2:$A$10");
    EXPECT_EQ(AbsoluteReference("it's", {{0, 5}, {0, 5}, false}), "'it''s'!$F$1");
}

}  // namespace
}  // namespace qv::xlsx
