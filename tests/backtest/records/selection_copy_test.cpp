// Copies of selection conditions: from a saved combination, negated or not, from chosen members, and
// from nothing.
#include <gtest/gtest.h>

#include "backtest/backtest_database.h"
#include "backtest/records/selection_copy.h"

namespace qv::backtest {
namespace {

// Copies selection conditions and counts what arrives in sysa037 (the rows), sysdisher and
// sysclece under the returned number. The source is either one saved combination named by its
// number or a list of chosen members.
class SelectionCopy : public testing::BacktestDatabase {
protected:
    std::string Rows037(const std::string& id) {
        return Value("select count(*) from sysa037 where 條件編號 = '" + id + "'");
    }
};

TEST_F(SelectionCopy, NegatedSavedCombinationIsCopiedWithItsRows) {
    const std::string id = FunStr_CopySelectionCondition("非營收複本", {{"NOT S00111"}, {}, {}, ""}, 0, "B001");
    EXPECT_EQ(Rows037(id), Rows037("S00111"));
    // The NOT in front of the saved number does not become part of the number; it is stored as a
    // parameter of the copy.
    EXPECT_EQ(Value("select 哪一面 + '|' + 參數一 from sysdisher where 條件編號 = '" + id + "'"), "0|NOT");
    EXPECT_EQ(Value("select 權限 + '|' + 使用者名稱 from sysclece where 條件編號 = '" + id + "'"), "\\使用者|PC01");
}

TEST_F(SelectionCopy, ChosenMembersBecomeTheRows) {
    const std::string id =
        FunStr_CopySelectionCondition("成員複本", {{"甲", "乙"}, {"S00101", "S00102"}, {"1", "2"}, "1"}, 1, "B001");
    // One row for each of the two members, under a single entry in sysclece.
    EXPECT_EQ(Rows037(id), "2");
    EXPECT_EQ(Value("select count(*) from sysclece where 條件編號 = '" + id + "'"), "1");
}

TEST_F(SelectionCopy, NothingToCopyStoresNoRowsButGivesANumber) {
    // Both an empty list and a text that matches no saved combination count as nothing to copy.
    // The quote in the second must not widen the search to other rows.
    for (const SelectionMembers& members : {SelectionMembers{}, SelectionMembers{{"S001' or '1'='1"}, {}, {}, ""}}) {
        const std::string id = FunStr_CopySelectionCondition("空的", members, 0, "B001");
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(Rows037(id), "0");
        EXPECT_EQ(Value("select count(*) from sysclece where 條件編號 = '" + id + "'"), "0");
    }
}

}  // namespace
}  // namespace qv::backtest
