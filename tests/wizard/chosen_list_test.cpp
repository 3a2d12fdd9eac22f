/*
 * Exercises the functions that work on a chosen-conditions list: moving a row, wording the
 * combination rule, enabling the list buttons and naming a condition's source. The fixture holds a
 * list view and two list boxes that have to stay parallel, so after a move the row texts and both
 * sets of entries are read back and compared. Thread state is reset around each test, because one
 * of them overwrites the shared source tables that another reads with their initial contents.
 */
#include "wizard/chosen_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"

namespace qv::wizard {
namespace {

class ChosenList : public ::testing::Test {
protected:
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }

    // Rows "r1".."rN" with keys, tags and sub-items of their own, ids "i1".. and aspects "a1"..
    void Fill(int rows) {
        // View rows count from 1 and box entries from 0, so row 3 belongs to entry 2 of both
        // boxes. Calling the three adds in one pass is what keeps them aligned.
        for (int row = 1; row <= rows; ++row) {
            const std::string n = std::to_string(row);
            // Position 0 appends: the tests read the rows back as r1, r2, r3 in the order of these
            // calls.
            ui::ListView::ListItem& item = list.Add(0, "k" + n, "r" + n);
            item.tag = "t" + n;
            item.SetSubItem(1, "s" + n);
            ids.AddItem("i" + n);
            aspects.AddItem("a" + n);
        }
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int row = 1; row <= list.Count(); ++row) texts.push_back(list.Item(row).text);
        return texts;
    }
    static std::vector<std::string> Entries(const ui::ListBox& box) {
        std::vector<std::string> entries;
        for (int i = 0; i < box.ListCount(); ++i) entries.push_back(box.List(i));
        return entries;
    }
    // Collects every flagged row instead of asking for one index, so a move that left the old row
    // selected too would show up as two numbers.
    std::vector<int> Selected() {
        std::vector<int> rows;
        for (int row = 1; row <= list.Count(); ++row)
            if (list.Item(row).selected) rows.push_back(row);
        return rows;
    }

    ui::ListView list{nullptr, "List選擇的條件"};
    ui::ListBox ids{nullptr, "List選擇的條件編號"};
    ui::ListBox aspects{nullptr, "List選擇的條件哪一面"};
};

TEST_F(ChosenList, MovingRowThreeOfFiveUpMovesTextTagAndBothEntriesButNotKeysOrSubItems) {
    Fill(5);
    list.Item(3).selected = true;
    // The result reports an edge, not success: false here, where the row moves, and true in the
    // next test, where it cannot.
    EXPECT_FALSE(GFun_MoveListItemUp(list, ids, aspects, 3));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"r1", "r3", "r2", "r4", "r5"}));
    // The tag travels with the text, while key and sub-item stay with the position. Row 2 now
    // reads r3 and t3 but still k2 and s2, so a key does not identify a condition after a move.
    EXPECT_EQ(list.Item(2).tag, "t3");
    EXPECT_EQ(list.Item(3).tag, "t2");
    EXPECT_EQ(list.Item(2).key, "k2");
    EXPECT_EQ(list.Item(2).SubItem(1), "s2");
    EXPECT_EQ(Entries(ids), (std::vector<std::string>{"i1", "i3", "i2", "i4", "i5"}));
    EXPECT_EQ(Entries(aspects), (std::vector<std::string>{"a1", "a3", "a2", "a4", "a5"}));
    // The selection follows the moved row, which lets a repeated click carry the same row further.
    EXPECT_EQ(Selected(), std::vector<int>{2});

    // Moving row 2 down undoes moving row 3 up, including the selection.
    EXPECT_FALSE(GFun_MoveListItemDown(list, ids, aspects, 2));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(Entries(aspects), (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"}));
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(ChosenList, TheFirstRowCannotMoveUpNorTheLastDown) {
    Fill(3);
    list.Item(1).selected = true;
    // Row 1 has nothing above it and row 3 of 3 nothing below. Both refusals must leave texts,
    // entries and the selection of row 1 untouched.
    EXPECT_TRUE(GFun_MoveListItemUp(list, ids, aspects, 1));
    EXPECT_TRUE(GFun_MoveListItemDown(list, ids, aspects, 3));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"r1", "r2", "r3"}));
    EXPECT_EQ(Entries(ids), (std::vector<std::string>{"i1", "i2", "i3"}));
    EXPECT_EQ(Entries(aspects), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(ChosenList, TheRuleTextJoinsRowsAndEntriesUnderEachRule) {
    struct Case {
        std::vector<std::string> rows;
        const char* rule;
        const char* text;
    };
    // Rule "1" joins the comma-separated parts of a row with 且 and the rows with 或; rule "2" swaps
    // the two words. Rule "3" adds no brackets and puts a bar between rows, so "a,b" and "c"
    // become "a,b|c". An empty list gives empty text under all three.
    const Case cases[] = {
        {{}, "1", ""},
        {{}, "2", ""},
        {{}, "3", ""},
        {{"x"}, "1", "([x])"},
        {{"x"}, "2", "([x])"},
        {{"x"}, "3", "x"},
        {{"a,b", "c"}, "1", "([a] 且 [b]) 或 ([c])"},
        {{"a,b", "c"}, "2", "([a] 或 [b]) 且 ([c])"},
        {{"a,b", "c"}, "3", "a,b|c"},
        // A comma inside a label reads like a separating one.
        {{"{基本}甲,乙"}, "1", "([{基本}甲] 且 [乙])"},
    };
    for (const Case& c : cases) {
        // The cases share one list, so rows of the previous case would otherwise join the next
        // text.
        list.Clear();
        for (const std::string& row : c.rows) list.Add(0, {}, row);
        EXPECT_EQ(GFunStr_DescribeCombinationRule(c.rule, list), c.text) << c.rule << " " << c.rows.size();
    }
}

TEST_F(ChosenList, TheListButtonsAreEnabledExactlyWhileARowIsSelected) {
    ui::CommandButton remove{nullptr, "Cmd左移所選項目"}, up{nullptr, "Cmd上移所選項目"},
        down{nullptr, "Cmd下移所選項目"};
    GSub_EnableByListSelection(list, remove, up, down);
    EXPECT_FALSE(remove.Enabled || up.Enabled || down.Enabled);
    Fill(2);
    // Rows alone are not enough: with two rows and no selection the buttons stay disabled.
    GSub_EnableByListSelection(list, remove, up, down);
    EXPECT_FALSE(remove.Enabled || up.Enabled || down.Enabled);
    list.SelectItem(2);
    GSub_EnableByListSelection(list, remove, up, down);
    EXPECT_TRUE(remove.Enabled && up.Enabled && down.Enabled);
}

TEST_F(ChosenList, EachCategoryOfTheConditionTreeNamesItsSource) {
    // The last pair covers an unknown code, which yields an empty name instead of an error.
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"0", "組合"},
                                                                                     {"J", "組合事件"},
                                                                                     {"T", "多面向"},
                                                                                     {"1", "基本面"},
                                                                                     {"3", "技術面"},
                                                                                     {"2", "籌碼面"},
                                                                                     {"4", "消息面"},
                                                                                     {"6", "概念排名"},
                                                                                     {"5", "概念比重"},
                                                                                     {"7", "區間排名"},
                                                                                     {"E", "區間增減"},
                                                                                     {"I", "多空評鑑"},
                                                                                     {"F", "自訂報表"},
                                                                                     {"8", "單一事件"},
                                                                                     {"X", ""}}) {
        EXPECT_EQ(GFunStr_LookupSourceName(code), name) << code;
    }
}

TEST_F(ChosenList, SourceNamesComeFromTheFirstMatchingEntryWithoutTheWordForScreening) {
    // Codes and names are matched by index. Code "1" stands at 0 and 2; the first match wins, so
    // the result is 基本面篩選 without 篩選, and 另一個 is not returned.
    ConditionSources().ConditionSourceCodes = {"1", "2", "1"};
    ConditionSources().ConditionSourceNames = {"基本面篩選", "籌碼面篩選", "另一個"};
    EXPECT_EQ(GFunStr_LookupSourceName("1"), "基本面");
    EXPECT_EQ(GFunStr_LookupSourceName("2"), "籌碼面");
    EXPECT_EQ(GFunStr_LookupSourceName("3"), "");
}

}  // namespace
}  // namespace qv::wizard
