// Moving, enabling, rule text and source names of the chooser's chosen list.
#include "wizard/chosen_list.h"

#include <utility>

#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "wizard/condition_tree.h"

namespace qv::wizard {

// Keeps the three parallel lists of chosen conditions in step and turns rows and aspect codes into
// display text. A move exchanges the list view row first, then the matching entry in both list
// boxes, and finally shifts the selection flag. The swap helpers do no range check; the two move
// functions test the row before calling them. The naming pair is filled once by this constructor
// from the tree's categories, so one index describes the same category in both vectors.
ConditionSourceNaming::ConditionSourceNaming() {
    for (const ConditionCategory& category : ConditionCategories()) {
        ConditionSourceCodes.push_back(category.aspect);
        ConditionSourceNames.push_back(category.text);
    }
}

ConditionSourceNaming& ConditionSources() {
    return ThreadState<ConditionSourceNaming>();
}

namespace {

void SwapListBoxEntries(ui::ListBox& box, int a, int b) {
    std::string first = box.List(a);
    box.SetList(a, box.List(b));
    box.SetList(b, std::move(first));
}

void SwapListViewItems(ui::ListView& list, int a, int b) {
    ui::ListView::ListItem& first = list.Item(a);
    ui::ListView::ListItem& second = list.Item(b);
    std::swap(first.text, second.text);
    std::swap(first.tag, second.tag);
}

}  // namespace

void GSub_SwapListBoxEntryUp(ui::ListBox& box, std::int16_t entry) {
    SwapListBoxEntries(box, entry, entry - 1);
}

void GSub_SwapListBoxEntryDown(ui::ListBox& box, std::int16_t entry) {
    SwapListBoxEntries(box, entry, entry + 1);
}

void GSub_SwapListViewItemUp(ui::ListView& list, std::int32_t row) {
    SwapListViewItems(list, row, row - 1);
}

void GSub_SwapListViewItemDown(ui::ListView& list, std::int32_t row) {
    SwapListViewItems(list, row, row + 1);
}

bool GFun_MoveListItemUp(ui::ListView& list, ui::ListBox& ids, ui::ListBox& aspects, std::int32_t row) {
    if (row <= 1) return true;
    GSub_SwapListViewItemUp(list, row);
    // Rows count from 1 and entries from 0, so moving row 3 up exchanges entries 2 and 1. Both
    // boxes need the same swap, or a row's text would stand beside another row's number.
    const auto entry = static_cast<std::int16_t>(row - 1);
    GSub_SwapListBoxEntryUp(ids, entry);
    GSub_SwapListBoxEntryUp(aspects, entry);
    list.Item(row - 1).selected = true;
    list.Item(row).selected = false;
    return false;
}

bool GFun_MoveListItemDown(ui::ListView& list, ui::ListBox& ids, ui::ListBox& aspects, std::int32_t row) {
    if (row >= list.Count()) return true;
    GSub_SwapListViewItemDown(list, row);
    const auto entry = static_cast<std::int16_t>(row - 1);
    GSub_SwapListBoxEntryDown(ids, entry);
    GSub_SwapListBoxEntryDown(aspects, entry);
    // The swap leaves the selection flag at the old position, so it is shifted here; otherwise the
    // next press would move the neighbour instead.
    list.Item(row + 1).selected = true;
    list.Item(row).selected = false;
    return false;
}

void GSub_EnableByListSelection(ui::ListView& list, ui::Control& first, ui::Control& second, ui::Control& third) {
    const bool selected = list.SelectedIndex() != 0;
    first.Enabled = selected;
    second.Enabled = selected;
    third.Enabled = selected;
}

std::string GFunStr_DescribeCombinationRule(const std::string& rule, ui::ListView& list) {
    std::string joined;
    for (int row = 1; row <= list.Count(); ++row) joined += list.Item(row).text + "|";
    // A row adds its bar even when its text is empty, so this holds only for a list without rows.
    if (joined.empty()) return {};
    joined.pop_back();
    const char* within = nullptr;
    const char* between = nullptr;
    if (rule == "1") {
        within = "] 且 [";
        between = "]) 或 ([";
    } else if (rule == "2") {
        within = "] 或 [";
        between = "]) 且 ([";
    } else {
        return joined;
    }
    // None of the inserted words contains a comma or a bar, so the second replacement cannot alter
    // what the first one put in.
    return "([" + vb::Replace(vb::Replace(joined, ",", within), "|", between) + "])";
}

std::string GFunStr_LookupSourceName(const std::string& code) {
    const ConditionSourceNaming& sources = ConditionSources();
    for (std::size_t i = 0; i < sources.ConditionSourceCodes.size(); ++i) {
        if (sources.ConditionSourceCodes[i] != code) continue;
        return i < sources.ConditionSourceNames.size() ? vb::Replace(sources.ConditionSourceNames[i], "篩選", "") : "";
    }
    return {};
}

}  // namespace qv::wizard
