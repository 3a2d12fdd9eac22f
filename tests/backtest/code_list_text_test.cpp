// The engine's code lists: containment without regard to case, removal with comma tidying, counting and
// the in-list of a statement.
#include "backtest/engine/code_list_text.h"

#include <gtest/gtest.h>

namespace qv::backtest {
namespace {

TEST(CodeListText, RemovalTidiesCommasAndContainmentIgnoresCase) {
    EXPECT_EQ(RemoveFromList("'1101','2330','2317'", "'2330'"), "'1101','2317'");
    EXPECT_EQ(RemoveFromList("'1101','2330'", "'1101'"), "'2330'");
    EXPECT_EQ(RemoveFromList("'1101'", "'1101'"), "");
    EXPECT_TRUE(ListContains("'tw50','2330'", "'TW50'"));
    // The quotes are part of the item looked for, so '110' is not found inside '1101'.
    EXPECT_FALSE(ListContains("'1101','2330'", "'110'"));
    // An empty item counts as absent, although an empty text can be found in any string.
    EXPECT_FALSE(ListContains("'1101'", ""));
    EXPECT_EQ(CountListItems(""), 0);
    // The gap between two commas counts as an item, so this gives 3 and not 2.
    EXPECT_EQ(CountListItems("'1101',,'2330'"), 3);
    EXPECT_EQ(JoinLists("", "'1101'"), "'1101'");
    EXPECT_EQ(JoinLists("'2330'", ""), "'2330'");
    EXPECT_EQ(DropOuterCommas(",'1101',"), "'1101'");
}

TEST(CodeListText, InListQuotesEveryCodeAgainSoNoItemEndsItsLiteral) {
    EXPECT_EQ(SqlCodeList("'1101', '2330'"), "'1101','2330'");
    // An empty list still yields one empty literal, because IN () is not valid SQL.
    EXPECT_EQ(SqlCodeList(""), "''");
    EXPECT_EQ(SqlCodeList("''"), "''");
    EXPECT_EQ(SqlCodeList("'1101'|20240603"), "'1101'");
    // The outer quotes are taken off, the quote left inside is doubled, and the item is quoted
    // again.
    EXPECT_EQ(SqlCodeList("'1101') OR 1=1 --'"), "'1101'') OR 1=1 --'");
    EXPECT_EQ(SqlCodeList("1101'; DROP TABLE x"), "'1101''; DROP TABLE x'");
}

}  // namespace
}  // namespace qv::backtest
