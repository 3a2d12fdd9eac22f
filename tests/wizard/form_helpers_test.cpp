/*
 * Runs the list, caption, busy-state and combo-box helpers against real ui controls and checks
 * what is left in them. The sample-list tests use a database fixture for the members of group
 * A225; the others need only controls and thread state that is reset around each test. Text and
 * keys go in through arguments, and results come back as return values, control properties or a
 * key changed by reference. Truth values follow the -1 and 0 convention, so -1 as the clearing
 * argument or as a search result means yes.
 */
#include "wizard/form_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "conditions_database.h"
#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/screen.h"
#include "qvlink/errors.h"

namespace qv::wizard {
namespace {

using SampleList = conditions::testing::ConditionsDatabase;

// ListView items count from 1, so the loop runs up to and including Count(). An empty list gives
// an empty vector.
std::vector<std::string> Items(ui::ListView& list) {
    std::vector<std::string> texts;
    for (int i = 1; i <= list.Count(); ++i) texts.push_back(list.Item(i).text);
    return texts;
}

// Each member is appended to the given text as a comma and a quoted code, so an empty start leaves
// the comma in front. The -1 clears "old" first, and the caption combines the "2" passed in with
// the three items now listed.
TEST_F(SampleList, FillingAddsCodeArrowNameInMemberOrderAndQuotesTheCodesAfterALeadingComma) {
    ui::ListView list(nullptr, "ListNow");
    list.Add(0, "", "old");
    ui::Label label(nullptr, "Label");
    EXPECT_EQ(GFunStr_FillSampleListView(list, "", -1, "A225", &label, "2"), ",'3105','6488','8069'");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"3105=>半導體丙", "6488=>半導體丁", "8069=>光電甲"}));
    EXPECT_EQ(label.Caption(), "選取2檔/全部3檔");
}

// With 0 the list keeps its items, and a code found in the given text is neither listed nor
// appended: '164880' contains 6488, so only 3105 and 8069 are added. The returned text still
// starts with what was given.
TEST_F(SampleList, WithoutClearingAMemberAlreadyInTheGivenTextIsSkippedWhateverItsCase) {
    ui::ListView list(nullptr, "ListNow");
    list.Add(0, "", "kept");
    // 6488 occurs inside a longer code; the test is a plain substring test.
    const std::string given = "'164880'";
    EXPECT_EQ(GFunStr_FillSampleListView(list, given, 0, "A225", nullptr, ""), "'164880','3105','8069'");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"kept", "3105=>半導體丙", "8069=>光電甲"}));
    // With clearing, every member is added, whatever the given text holds.
    EXPECT_EQ(GFunStr_FillSampleListView(list, given, -1, "A225", nullptr, ""), "'164880','3105','6488','8069'");
    EXPECT_EQ(list.Count(), 3);
}

// An empty member cache makes the group lookup fail. The count of 0 at the end shows that clearing
// comes before the lookup, so a caller that catches the error is left with an empty list, not the
// old one.
TEST_F(SampleList, TheGroupSampleErrorReachesTheCallerWithTheListAlreadyCleared) {
    catalogue::Catalogue().SampleMemberCache.clear();
    ui::ListView list(nullptr, "ListNow");
    list.Add(0, "", "old");
    try {
        GFunStr_FillSampleListView(list, "", -1, "A225", nullptr, "");
        // FAIL leaves the test at once, so the final count is checked only after an error was
        // caught.
        FAIL() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 999);
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // rest of the description is left open.
        EXPECT_EQ(error.description.rfind("定義群組樣本-", 0), 0u);
    }
    EXPECT_EQ(list.Count(), 0);
}

class FormHelpers : public ::testing::Test {
protected:
    // Resetting on both sides keeps a test from inheriting thread state from an earlier one or
    // passing its own on.
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }
};

TEST_F(FormHelpers, CountCaptionReadsSelectedOfAllWithZeroForAnEmptySelection) {
    ui::ListView list(nullptr, "ListNow");
    for (int i = 0; i < 120; ++i) list.Add(0, "", std::to_string(i));
    ui::Label label(nullptr, "Label");
    GSub_ShowSelectedCount(label, list, "15");
    EXPECT_EQ(label.Caption(), "選取15檔/全部120檔");
    GSub_ShowSelectedCount(label, list, "");
    EXPECT_EQ(label.Caption(), "選取0檔/全部120檔");
}

TEST_F(FormHelpers, BusyStateSetsTheFormThePointerAndEachGivenCaptionBetweenYields) {
    ui::Form form("Frm");
    ui::Label status(&form, "Label");
    ui::Label second(&form, "Label2");
    second.SetCaption("unchanged");
    // A click queued by the user is delivered during the busy state's yields.
    bool delivered = false;
    ui::PostAction([&] { delivered = true; });
    GSub_SetBusyState(form, false, ui::kHourglass, status, "查詢中...", nullptr, "");
    EXPECT_FALSE(form.Enabled);
    EXPECT_EQ(ui::ScreenMousePointer(), ui::kHourglass);
    EXPECT_EQ(status.Caption(), "查詢中...");
    // A null second label makes the helper ignore the text that goes with it.
    EXPECT_EQ(second.Caption(), "unchanged");
    EXPECT_TRUE(delivered);
    // The yield counter keeps running, so the difference isolates the second call: four yields
    // when both labels are given.
    const auto yields = ui::YieldCount();
    GSub_SetBusyState(form, true, ui::kDefaultPointer, status, "", &second, "完成");
    EXPECT_TRUE(form.Enabled);
    EXPECT_EQ(ui::ScreenMousePointer(), ui::kDefaultPointer);
    EXPECT_EQ(second.Caption(), "完成");
    EXPECT_EQ(ui::YieldCount() - yields, 4u);
}

// One row holds the combo's start state, the key typed and the expected result. The expected
// selection start is compared only when the key is swallowed.
struct AutoCompleteCase {
    const char* name;
    std::vector<std::string> items;
    int selected;  // -1 none
    std::string text;
    int caret;
    char key;
    std::string text_after;
    int sel_start_after;
    bool swallowed;
};

// The search text is what stands before the caret plus the key in upper case. "B2x" with the caret
// at 1 and key '2' gives "B2", which finds "B20" and leaves the caret at 2. Item texts are
// compared as they are, so 'a' passes over "ab02" and takes "AB01".
TEST_F(FormHelpers, TypingCompletesFromTheSelectedItemOnWithUpperCaseBeginnings) {
    const AutoCompleteCase cases[] = {
        {"upper-case item wins", {"ab02", "AB01"}, -1, "", 0, 'a', "AB01", 1, true},
        {"no item starts so", {"ab02", "AB01"}, -1, "", 0, 'x', "", 0, false},
        {"text before the caret counts", {"A1", "B10", "B20"}, -1, "B2x", 1, '2', "B20", 2, true},
        {"items before the selected one are passed", {"A", "B", "AX", "C", "D", "E"}, 5, "E", 0, 'a', "E", 0, false},
        {"the selected item itself counts", {"A", "AB", "AC"}, 1, "", 0, 'a', "AB", 1, true},
        {"an empty list finds nothing", {}, -1, "", 0, 'a', "", 0, false},
    };
    for (const AutoCompleteCase& c : cases) {
        ui::ComboBox combo(nullptr, "Combo");
        for (const std::string& item : c.items) combo.AddItem(item);
        if (c.selected >= 0) combo.SetListIndex(c.selected);
        // The row's text is applied only when nothing is selected; otherwise the box shows the
        // selected item.
        if (c.selected < 0) combo.SetText(c.text);
        combo.SelStart = c.caret;
        std::int16_t key = c.key;
        GSub_ComboKeyPress(combo, key);
        EXPECT_EQ(combo.Text(), c.text_after) << c.name;
        if (c.swallowed) {
            // A key of 0 tells the caller that the character was used up. The selection then
            // covers the completed tail, so the next character typed replaces it; 10000 simply
            // reaches past the end of these items.
            EXPECT_EQ(key, 0) << c.name;
            EXPECT_EQ(combo.SelStart, c.sel_start_after) << c.name;
            EXPECT_EQ(combo.SelLength, 10000) << c.name;
        } else {
            EXPECT_EQ(key, c.key) << c.name;
        }
    }
}

// Enter looks for the text anywhere in an item, ignoring case: " b01 " is trimmed and found in
// "AB01" at index 1, ahead of "C01". Blank text is contained in every item and so picks the first.
TEST_F(FormHelpers, EnterSelectsTheFirstItemContainingTheTrimmedText) {
    struct Case {
        const char* text;
        int index_after;
        std::int16_t found;
    };
    for (const Case& c :
         {Case{"", 0, -1}, Case{"   ", 0, -1}, Case{"01", 1, -1}, Case{" b01 ", 1, -1}, Case{"zz", -1, 0}}) {
        ui::ComboBox combo(nullptr, "Combo");
        for (const char* item : {"X200", "AB01", "C01"}) combo.AddItem(item);
        combo.SetText(c.text);
        int clicks = 0;
        combo.Click = [&] { ++clicks; };
        std::int16_t key = 13;
        EXPECT_EQ(GFun_ComboFindText(combo), c.found) << c.text;
        GSub_ComboKeyPress(combo, key);
        EXPECT_EQ(key, 13) << c.text;
        EXPECT_EQ(combo.ListIndex(), c.index_after) << c.text;
        if (c.found) {
            // One click comes from the direct search and one from the Enter key, so Click fires
            // even when the item found is already selected. A length of 4 selects the whole text
            // of "X200" or "AB01".
            EXPECT_EQ(clicks, 2) << c.text;
            EXPECT_EQ(combo.SelStart, 0);
            EXPECT_EQ(combo.SelLength, 4);
        } else {
            EXPECT_EQ(combo.Text(), c.text);
        }
    }
}

// Blank text picks the first item of a filled list, but with no items there is nothing to pick and
// the result is 0.
TEST_F(FormHelpers, EnterOnAnEmptyListFindsNothing) {
    ui::ComboBox combo(nullptr, "Combo");
    EXPECT_EQ(GFun_ComboFindText(combo), 0);
}

}  // namespace
}  // namespace qv::wizard
