/*
 * Fills a tree view from the sample database and checks which categories and conditions appear for
 * a given mode, kind, caller code and sample. Mode 0 gives the combined sources and mode 1 the
 * single ones, and the kind 事件 turns either into its event counterpart. The fixture calls the fill
 * function directly and reads the nodes back through their parent, while the layout test goes
 * through the function that arranges the buttons and fills the tree as well. The last test covers
 * emptying the picker.
 */
#include "wizard/condition_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "conditions_database.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

namespace qv::wizard {
namespace {

// The picker's controls on their own, with the chooser's image list, on the sample database.
class ConditionTree : public conditions::testing::ConditionsDatabase {
protected:
    ConditionTree() {
        // Nodes refer to their images by these keys: the folder names for categories and the scope
        // names for conditions. The list is attached to the tree before anything is filled.
        images.ListImages = {{"OpenForder", {}}, {"CloseForder", {}}, {"\\暫存的", {}},
                             {"\\管理者", {}},   {"\\使用者", {}},    {"\\系統的", {}}};
        tree.Images = &images;
    }
    // The parameters are in another order than those of the function called, so that the two that
    // rarely vary can be defaulted.
    void Fill(std::int16_t mode, const std::string& kind, const std::string& caller = "B",
              const std::string& sample = "") {
        Sub_FillConditionTree(mode, tree, sample, caller, kind);
    }
    // A null parent stands for the top level, which is how the tests list the categories.
    std::vector<std::string> Keys(const ui::TreeView::Node* parent) {
        std::vector<std::string> keys;
        for (const ui::TreeView::Node* node : tree.Children(parent)) keys.push_back(node->key);
        return keys;
    }
    std::vector<std::string> Texts(const ui::TreeView::Node* parent) {
        std::vector<std::string> texts;
        for (const ui::TreeView::Node* node : tree.Children(parent)) texts.push_back(node->text);
        return texts;
    }
    ui::TreeView::Node& Node(const std::string& key) {
        ui::TreeView::Node* node = tree.Find(key);
        // Throws with the key instead of dereferencing null, so a missing node fails one test with
        // a readable reason.
        if (!node) throw std::runtime_error("no node " + key);
        return *node;
    }

    ui::ImageList images{nullptr, "imlToolbarIcons"};
    ui::TreeView tree{nullptr, "TreeView可選擇的條件"};
};

TEST_F(ConditionTree, SingleScreeningForASellConditionListsTheElevenCategoriesAndTheConditionsThisUserMayPick) {
    Fill(1, "賣出");
    // The categories come in a fixed order that does not follow their codes: 3 stands before 2,
    // and 6 before 5.
    EXPECT_EQ(Keys(nullptr), (std::vector<std::string>{"T選股", "1選股", "3選股", "2選股", "4選股", "6選股", "5選股",
                                                       "7選股", "E選股", "I選股", "F選股"}));
    EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"多面向篩選", "基本面篩選", "技術面篩選", "籌碼面篩選",
                                                        "消息面篩選", "概念排名篩選", "概念比重篩選", "區間排名篩選",
                                                        "區間增減篩選", "多空評鑑篩選", "自訂報表篩選"}));
    for (const ui::TreeView::Node* category : tree.Children(nullptr)) {
        EXPECT_FALSE(category->expanded) << category->key;
        EXPECT_EQ(category->image, "CloseForder");
    }
    EXPECT_EQ(tree.SelectedKey(), "T選股");
    // Fundamental conditions: system-wide, this computer's and the protected ones, whatever their display
    // flags; not other computers' nor temporary ones, nor those of another sample.
    const std::vector<std::string> fundamental = Keys(&Node("1選股"));
    // Checks named ids instead of the full list, so further sample conditions of this aspect do
    // not break the test.
    for (const char* id : {"S00101", "S00121", "S00122", "S00127"})
        EXPECT_NE(std::find(fundamental.begin(), fundamental.end(), std::string("選股條件編號1") + id),
                  fundamental.end())
            << id;
    for (const char* id : {"S00124", "S00126", "S00115", "S00118"})
        EXPECT_EQ(std::find(fundamental.begin(), fundamental.end(), std::string("選股條件編號1") + id),
                  fundamental.end())
            << id;
    const ui::TreeView::Node& admin = Node("選股條件編號2S00102");
    EXPECT_EQ(admin.text, "外資連三日買超");
    EXPECT_EQ(admin.image, "\\管理者");
    EXPECT_EQ(admin.parent, &Node("2選股"));
    EXPECT_EQ(Node("選股條件編號3S00103").image, "\\使用者");
    EXPECT_EQ(tree.Find("選股條件編號3S00123"), nullptr);  // another computer's
    EXPECT_NE(tree.Find("選股條件編號IS00109"), nullptr);
    // Tags: the scope, twelve characters that only say whether there is a password, the unlocked flag.
    EXPECT_EQ(Node("選股條件編號1S00101").tag, "\\系統的" + std::string(12, ' ') + "0");
    EXPECT_EQ(Node("選股條件編號1S00121").tag, "\\使用者************1");
    EXPECT_EQ(Node("選股條件編號3S00129").tag, "\\管理者************1");
}

TEST_F(ConditionTree, WithinACategoryConditionsFollowTheScopeThenTheNameAsTheDatabaseSortsThem) {
    Fill(1, "買進");
    std::vector<std::string> expected;
    // The expected order is asked of the database, because its collation decides how Chinese names
    // sort; sorting the strings here could give another order. The conditions repeat the scope
    // filter for PC01.
    for (const auto& row : Rows("SELECT sysclece.條件編號 FROM sysdisher INNER JOIN sysclece ON sysdisher.條件編號 = "
                                "sysclece.條件編號 WHERE sysdisher.哪一面 = '3' AND (sysclece.權限 = '\\系統的' OR "
                                "(sysclece.權限 = '\\管理者' AND sysclece.使用者名稱 = '\\管理者') OR "
                                "(sysclece.權限 = '\\使用者' AND sysclece.使用者名稱 = 'PC01')) "
                                "ORDER BY sysclece.權限, sysclece.條件名稱"))
        expected.push_back("選股條件編號3" + row[0]);
    // Guards against a comparison of two empty or very short lists, which would pass without
    // showing any order.
    ASSERT_GE(expected.size(), 5u);
    EXPECT_EQ(Keys(&Node("3選股")), expected);
}

TEST_F(ConditionTree, CallerCodeDLeavesOutTheBullBearEvaluations) {
    Fill(1, "賣出", "D");
    EXPECT_EQ(Keys(nullptr), (std::vector<std::string>{"T選股", "1選股", "3選股", "2選股", "4選股", "6選股", "5選股",
                                                       "7選股", "E選股", "F選股"}));
    EXPECT_EQ(tree.Find("選股條件編號IS00109"), nullptr);
}

TEST_F(ConditionTree, CombinedAndEventSourcesHaveOneExpandedCategory) {
    struct Case {
        std::int16_t mode;
        const char* kind;
        const char* category;
        const char* text;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {0, "買進", "0選股", "組合篩選", {"選股條件編號0S00114", "選股條件編號0S00111"}},
        {0, "事件", "J選股", "組合事件", {"選股條件編號JS00112"}},
        {1, "事件", "8選股", "單一事件", {"選股條件編號8S00113", "選股條件編號8S00108"}},
    };
    for (const Case& c : cases) {
        // The same tree is filled again for each case. Finding one category afterwards shows that
        // a fill replaces the earlier content.
        Fill(c.mode, c.kind);
        ASSERT_EQ(Keys(nullptr), std::vector<std::string>{c.category}) << c.kind;
        EXPECT_EQ(Node(c.category).text, c.text);
        EXPECT_TRUE(Node(c.category).expanded);
        std::vector<std::string> children = Keys(&Node(c.category));
        std::vector<std::string> expected = c.children;
        // Both sides are sorted because this test is about which conditions appear; the order has
        // its own test.
        std::sort(children.begin(), children.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(children, expected) << c.kind;
        EXPECT_EQ(tree.SelectedKey(), c.category);
    }
}

TEST_F(ConditionTree, EventsAreNotFilteredBySampleWhileScreeningConditionsAre) {
    // Naming a sample narrows the list to the conditions bound to it, so S00101, listed when no
    // sample is named, disappears.
    Fill(1, "買進", "B", "A225");
    EXPECT_NE(tree.Find("選股條件編號1S00115"), nullptr);  // bound to A225
    EXPECT_EQ(tree.Find("選股條件編號1S00101"), nullptr);  // bound to no sample
    Fill(1, "事件", "B", "A225");
    EXPECT_NE(tree.Find("選股條件編號8S00108"), nullptr);
}

TEST_F(ConditionTree, AFailedQueryLeavesTheCategoriesOnly) {
    // Without this table the query for the conditions fails, and the fill must neither throw nor
    // lose the category.
    Run("DROP TABLE sysclece");
    Fill(0, "買進");
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.NodeAt(1).key, "0選股");
}

TEST_F(ConditionTree, TheLayoutFollowsTheModeAndTheCallerCode) {
    ui::OptionButton and_first{nullptr, "Option先且後或"}, or_first{nullptr, "Option先或後且"};
    ui::CommandButton add_and{nullptr, "Cmd_AND"}, add_or{nullptr, "Cmd_OR"}, add_and_not{nullptr, "Cmd_ANDNOT"},
        add_or_not{nullptr, "Cmd_ORNOT"}, remove{nullptr, "Cmd左移所選項目"};
    struct Case {
        std::int16_t mode;
        const char* caller;
        bool options;
        const char* and_caption;
        const char* and_not_caption;
        bool or_visible;
        int and_top;
        int remove_top;
    };
    // The mode decides the options, the captions and whether the OR buttons show, and the caller
    // code shifts the positions: in mode 1 the AND button sits at 2340 for "B" and at 1740 for
    // "0".
    const Case cases[] = {
        {0, "B", false, ">", "NOT>", false, 2880, 3960},
        {0, "J", false, ">", "NOT>", false, 2160, 3000},
        {1, "B", true, "AND>", "AND NOT>", true, 2340, 4500},
        {1, "0", true, "AND>", "AND NOT>", true, 1740, 3420},
    };
    // The controls are reused, so the mode 1 cases also show that what mode 0 hid and disabled is
    // turned on again.
    for (const Case& c : cases) {
        Sub_LayoutConditionPicker(c.mode, and_first, or_first, add_and, add_or, add_and_not, add_or_not, remove, tree,
                                  "", c.caller, "買進");
        EXPECT_EQ(and_first.Enabled, c.options);
        EXPECT_EQ(or_first.Enabled, c.options);
        EXPECT_EQ(add_and.Caption(), c.and_caption);
        EXPECT_EQ(add_and_not.Caption(), c.and_not_caption);
        EXPECT_EQ(add_or.Visible, c.or_visible);
        EXPECT_EQ(add_or_not.Visible, c.or_visible);
        EXPECT_EQ(add_and.Top, c.and_top);
        EXPECT_EQ(remove.Top, c.remove_top);
        EXPECT_EQ(tree.NodeAt(1).key, c.mode == 0 ? "0選股" : "T選股");
    }
    // Any other mode touches nothing, not even the tree.
    tree.Clear();
    Sub_LayoutConditionPicker(2, and_first, or_first, add_and, add_or, add_and_not, add_or_not, remove, tree, "", "B",
                              "買進");
    EXPECT_EQ(add_and.Caption(), "AND>");
    EXPECT_EQ(add_and.Top, 1740);
    EXPECT_EQ(tree.Count(), 0);
}

TEST_F(ConditionTree, ClearingThePickerEmptiesTheListBothEntriesAndTheRuleText) {
    ui::ListView list{nullptr, "List選擇的條件"};
    ui::ListBox ids{nullptr, "ids"}, aspects{nullptr, "aspects"};
    ui::TextBox rule{nullptr, "Txt規則說明"};
    list.Add(0, {}, "{}甲");
    ids.AddItem("S00101");
    aspects.AddItem("1");
    rule.SetText("([{}甲])");
    // Starts true and is passed by reference, so false afterwards shows that the call reset it.
    bool negate = true;
    // List, entries, rule text and negation describe one choice and are cleared together; a
    // leftover entry would be paired with the wrong row later.
    Sub_ClearConditionPicker(list, ids, aspects, rule, negate);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ids.ListCount(), 0);
    EXPECT_EQ(aspects.ListCount(), 0);
    EXPECT_EQ(rule.Text(), "");
    EXPECT_FALSE(negate);
}

}  // namespace
}  // namespace qv::wizard
