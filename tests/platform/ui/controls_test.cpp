#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/thread_state.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "qvlink/errors.h"

namespace qv::ui {
namespace {

// Records the events raised on controls, in order.
struct EventLog {
    std::vector<std::string> events;
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

int ErrorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const vb::Error& e) {
        return e.number;
    }
    return 0;
}

TEST(Controls, SettingAValueFromCodeRaisesItsEventAtOnceOnlyOnARealChange) {
    EventLog log;
    Label label(nullptr, "Label作多持股比例");
    TextBox text(nullptr, "Txt交易手續費");
    CheckBox check(nullptr, "Check設定持股比例");
    Slider slider(nullptr, "Slider");
    DatePicker picker(nullptr, "DTPicker期間起");
    label.Change = log.Note("label");
    text.Change = log.Note("text");
    check.Click = log.Note("check");
    slider.Change = log.Note("slider");
    picker.Change = log.Note("picker");
    slider.Max = 100;

    label.SetCaption("100");
    label.SetCaption("100");
    text.SetText("0.1425");
    text.SetText("0.1425");
    check.SetValue(1);
    check.SetValue(1);
    slider.SetValue(150);  // clamped to Max
    slider.SetValue(100);
    picker.SetValue(45000);
    picker.SetValue(45000);
    EXPECT_EQ(log.events, (std::vector<std::string>{"label", "text", "check", "slider", "picker"}));
    EXPECT_EQ(slider.Value(), 100);
    EXPECT_EQ(ErrorNumber([&] { check.SetValue(3); }), 380);
}

TEST(Controls, OptionButtonsExcludeEachOtherInTheirContainerAndClickEvenWhenAlreadySet) {
    struct Page : Form {
        Page() : Form("Page") {}
        Frame long_side{this, "Frame取最高或最低", 0};
        OptionButton highest{this, "Option作多同時符合條件時取樣比例", 0};
        OptionButton lowest{this, "Option作多同時符合條件時取樣比例", 1};
        OptionButton fixed{this, "Option固定"};
        OptionButton custom{this, "Option自訂"};
    } page;
    page.highest.Container = &page.long_side;
    page.lowest.Container = &page.long_side;
    int clicks = 0;
    page.highest.Click = [&] { ++clicks; };
    page.fixed.SetValue(true);
    page.highest.SetValue(true);
    page.lowest.SetValue(true);
    EXPECT_FALSE(page.highest.Value());
    EXPECT_TRUE(page.fixed.Value());  // another container
    page.custom.UserClick();
    EXPECT_FALSE(page.fixed.Value());
    page.highest.SetValue(true);
    page.highest.SetValue(true);
    EXPECT_EQ(clicks, 3);
}

TEST(Controls, TextBoxKeysPassKeyPressWhichMaySwallowThem) {
    TextBox box(nullptr, "Txt限制持股上限檔數");
    box.KeyPress = [](int& key) {  // a digits-only filter
        if (key != 8 && (key < '0' || key > '9')) key = 0;
    };
    for (int key : {int{'3'}, int{'x'}, int{'0'}, int{'.'}, int{'5'}, 8}) box.UserKey(key);
    EXPECT_EQ(box.Text(), "30");
    box.SelStart = 0;
    box.SelLength = 1;
    EXPECT_EQ(box.SelText(), "3");
    box.UserKey('9');
    EXPECT_EQ(box.Text(), "90");
}

TEST(Controls, ComboBoxKeysPassKeyPressAndEditTheTextOfADropDownComboOnly) {
    ComboBox combo(nullptr, "Combo選擇代號表名稱");
    for (const char* item : {"AB", "ABC"}) combo.AddItem(item);
    int changes = 0;
    combo.Change = [&] { ++changes; };
    combo.KeyPress = [](int& key) {  // swallows x
        if (key == 'x') key = 0;
    };
    for (int key : {int{'A'}, int{'x'}, int{'B'}}) combo.UserKey(key);
    EXPECT_EQ(combo.Text(), "AB");
    EXPECT_EQ(combo.ListIndex(), 0);  // the typed text matches an item exactly
    EXPECT_EQ(combo.SelStart, 2);
    EXPECT_EQ(changes, 2);
    combo.UserKey(8);
    EXPECT_EQ(combo.Text(), "A");
    combo.Style = 2;  // a drop-down list has no text to type into
    combo.UserKey('C');
    EXPECT_EQ(combo.Text(), "A");
    combo.Enabled = false;
    int presses = 0;
    combo.KeyPress = [&](int&) { ++presses; };
    combo.UserKey('C');
    EXPECT_EQ(presses, 0);
}

TEST(Controls, ComboBoxSelectionRaisesClickAndDropDownListRefusesUnknownText) {
    ComboBox combo(nullptr, "Combo計算週期方式_日曆天");
    EventLog log;
    combo.Click = log.Note("click");
    combo.Change = log.Note("change");
    for (const char* item : {"每週", "每月", "季報公佈日", "年報公佈日"}) combo.AddItem(item);
    combo.SetListIndex(1);
    EXPECT_EQ(combo.Text(), "每月");
    combo.Style = 2;
    combo.SetText("年報公佈日");
    EXPECT_EQ(combo.ListIndex(), 3);
    EXPECT_EQ(ErrorNumber([&] { combo.SetText("每日"); }), 383);
    EXPECT_EQ(ErrorNumber([&] { combo.SetListIndex(4); }), 380);
    combo.Style = 0;
    combo.SetText("自訂");
    EXPECT_EQ(combo.ListIndex(), -1);
    combo.RemoveItem(0);
    EXPECT_EQ(combo.ListCount(), 3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"click", "click", "change"}));
}

TEST(Controls, ListBoxSingleAndMultipleSelection) {
    ListBox list(nullptr, "ListNow");
    for (const char* item : {"2330", "2317", "2454"}) list.AddItem(item);
    list.SetListIndex(2);
    EXPECT_EQ(list.Text(), "2454");
    list.SetSelected(0, true);
    EXPECT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.ListIndex(), 0);
    list.MultiSelect = 1;
    list.SetSelected(1, true);
    EXPECT_EQ(list.SelCount(), 2);
    list.RemoveItem(0);
    EXPECT_EQ(list.List(0), "2317");
    EXPECT_EQ(ErrorNumber([&] { list.List(5); }), 381);
}

TEST(Controls, TabStripClickCarriesThePreviousTab) {
    TabStrip tabs(nullptr, "SSTab持股比例條件");
    tabs.SetTabs(2);
    tabs.Page(1).caption = "作空持股比例";
    std::vector<int> previous;
    tabs.TabClick = [&](int p) { previous.push_back(p); };
    tabs.SetTab(1);
    tabs.SetTab(1);
    tabs.SetTab(0);
    EXPECT_EQ(previous, (std::vector<int>{0, 1}));
    EXPECT_EQ(ErrorNumber([&] { tabs.SetTab(2); }), 380);
}

TEST(Controls, TabStripPageControlsShowWithTheirTabOnly) {
    TabStrip tabs(nullptr, "SSTab持股比例條件");
    tabs.SetTabs(2);
    Label long_side(nullptr, "Label作多持股比例");
    Label short_side(nullptr, "Label作空持股比例");
    Label on_every_page(nullptr, "Label共用");
    tabs.PlaceOnPage(long_side, 0);
    tabs.PlaceOnPage(short_side, 1);
    on_every_page.Container = &tabs;
    EXPECT_EQ(long_side.Container, &tabs);
    EXPECT_EQ(short_side.Container, &tabs);
    EXPECT_TRUE(tabs.ShowsWithCurrentTab(long_side));
    EXPECT_FALSE(tabs.ShowsWithCurrentTab(short_side));
    tabs.SetTab(1);
    EXPECT_FALSE(tabs.ShowsWithCurrentTab(long_side));
    EXPECT_TRUE(tabs.ShowsWithCurrentTab(short_side));
    EXPECT_TRUE(tabs.ShowsWithCurrentTab(on_every_page));
    EXPECT_EQ(ErrorNumber([&] { tabs.PlaceOnPage(on_every_page, 2); }), 380);
}

TEST(Controls, ListViewKeysAreUniqueAndItemsAreOneBased) {
    ListView view(nullptr, "List選擇的條件");
    view.Add(0, "k1", "{技術面}均線").SetSubItem(1, "0001");
    view.Add(0, "k2", "{籌碼面}外資");
    view.Add(1, "", "first");
    EXPECT_EQ(view.Item(1).text, "first");
    EXPECT_EQ(view.Item(2).SubItem(1), "0001");
    EXPECT_EQ(view.Item(2).SubItem(3), "");
    EXPECT_EQ(view.IndexOfKey("k2"), 3);
    EXPECT_EQ(ErrorNumber([&] { view.Add(0, "k1", "again"); }), 35602);
    int clicked = 0;
    view.ItemClick = [&](int i) { clicked = i; };
    view.SelectItem(3);
    EXPECT_EQ(clicked, 3);
    EXPECT_EQ(view.SelectedIndex(), 3);
    view.Remove(1);
    EXPECT_EQ(view.Count(), 2);
    EXPECT_EQ(ErrorNumber([&] { view.Item(3); }), 35600);
}

TEST(Controls, TreeViewKeepsDisplayOrderForEveryRelationship) {
    TreeView tree(nullptr, "TreeView可選擇的條件");
    tree.Add("", TreeView::kLast, "0選股", "組合篩選條件");
    tree.Add("", TreeView::kLast, "8選股", "事件條件");
    tree.Add("0選股", TreeView::kChild, "選股條件編號0A1", "條件甲");
    tree.Add("0選股", TreeView::kChild, "選股條件編號0A2", "條件乙");
    tree.Add("選股條件編號0A2", TreeView::kPrevious, "選股條件編號0A3", "條件丙");
    tree.Add("選股條件編號0A1", TreeView::kFirst, "選股條件編號0A0", "條件零");
    tree.Add("8選股", TreeView::kChild, "選股條件編號8B1", "事件甲");
    tree.Add("0選股", TreeView::kNext, "T選股", "技術面");
    std::vector<std::string> order;
    for (int i = 1; i <= tree.Count(); ++i) order.push_back(tree.NodeAt(i).key);
    EXPECT_EQ(order, (std::vector<std::string>{"0選股", "選股條件編號0A0", "選股條件編號0A1", "選股條件編號0A3",
                                               "選股條件編號0A2", "T選股", "8選股", "選股條件編號8B1"}));
    EXPECT_EQ(tree.Children(tree.Find("0選股")).size(), 4u);
    EXPECT_EQ(tree.Children(nullptr).size(), 3u);
    EXPECT_EQ(ErrorNumber([&] { tree.Add("", TreeView::kLast, "8選股", "again"); }), 35602);
    EXPECT_EQ(ErrorNumber([&] { tree.Add("nothing", TreeView::kChild, "x", "x"); }), 35601);
    ImageList icons(nullptr, "imlToolbarIcons");
    EXPECT_EQ(ErrorNumber([&] { tree.Add("", TreeView::kLast, "J選股", "組合事件", "CloseForder"); }), 35613);
    tree.Images = &icons;
    icons.ListImages = {{"CloseForder", ""}, {"\\系統的", ""}};
    tree.Add("", TreeView::kLast, "J選股", "組合事件", "CloseForder");
    EXPECT_EQ(ErrorNumber([&] { tree.Add("J選股", TreeView::kChild, "選股條件編號J1", "x", "\\使用者"); }), 35601);
    tree.Remove("J選股");
    std::string clicked;
    tree.NodeClick = [&](TreeView::Node& node) { clicked = node.text; };
    tree.SelectNode("選股條件編號0A3");
    EXPECT_EQ(clicked, "條件丙");
    tree.Remove("0選股");
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_EQ(tree.SelectedKey(), "");
}

TEST(Controls, FlexGridShapeCellsPositionsAndAMouseClick) {
    FlexGrid grid(nullptr, "MSHGrid作多持股比例條件");
    grid.SetCols(8);
    grid.SetRows(2);
    grid.SetTextMatrix(0, 1, "條件名稱");
    grid.AddItem("★\t均線多頭\t100\t50\t0001");
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(2, 4), "0001");
    EXPECT_EQ(grid.TextMatrix(2, 7), "");
    grid.SetColWidth(0, 300);
    grid.SetRowHeight(1, 255);
    EXPECT_EQ(grid.ColPos(2), 300 + 960);
    EXPECT_EQ(grid.RowPos(2), 240 + 255);
    std::vector<std::string> events;
    grid.EnterCell = [&] {
        events.push_back("enter " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col()));
    };
    grid.Click = [&] {
        events.push_back("click " + std::to_string(grid.MouseRow()) + "," + std::to_string(grid.MouseCol()));
    };
    grid.UserClickCell(2, 2);
    grid.UserClickCell(0, 3);  // header: the current cell stays
    EXPECT_EQ(events, (std::vector<std::string>{"enter 2,2", "click 2,2", "click 0,3"}));
    EXPECT_EQ(grid.Text(), "100");
    grid.RemoveItem(1);
    EXPECT_EQ(grid.TextMatrix(1, 1), "均線多頭");
    EXPECT_EQ(ErrorNumber([&] { grid.TextMatrix(2, 0); }), 381);
    EXPECT_EQ(ErrorNumber([&] { grid.SetRows(0); }), 380);
    EXPECT_EQ(ErrorNumber([&] { grid.SetCol(8); }), 30010);
}

TEST(Controls, AnimationOpensOnlyAnExistingClip) {
    Animation animation(nullptr, "Animation顯示查詢動畫");
    EXPECT_EQ(ErrorNumber([&] { animation.Open("/nonexistent/FINDCOMP.AVI"); }), 53);
    EXPECT_EQ(ErrorNumber([&] { animation.Play(); }), 5);
    EXPECT_FALSE(animation.Playing());
}

}  // namespace
}  // namespace qv::ui
