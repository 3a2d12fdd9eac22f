// The chosen list of the condition chooser: a list view whose rows the user sees (from 1) and two list
// boxes holding, entry for entry (from 0), the condition numbers and the aspect codes of each row. These
// procedures move rows while keeping the three in step, enable buttons while a row is selected, render
// the list as a rule text (且 for AND, 或 for OR) and look up the display name of a condition source.
// They keep no state; the controls belong to the caller. User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/list_controls.h"

namespace qv::wizard {

// The display names of the condition sources by aspect code, entry for entry: the categories of the
// condition tree, so that each chosen condition is labelled with the category it was picked from. One
// pair per thread.
struct ConditionSourceNaming {
    ConditionSourceNaming();
    std::vector<std::string> ConditionSourceCodes;
    std::vector<std::string> ConditionSourceNames;
};
ConditionSourceNaming& ConditionSources();

// Moves row `row` one place up with its two list-box entries, selecting it at its new place; true (and
// nothing changes) for row 1.
bool GFun_MoveListItemUp(ui::ListView& list, ui::ListBox& ids, ui::ListBox& aspects, std::int32_t row);
// The same one place down; true (and nothing changes) for the last row.
bool GFun_MoveListItemDown(ui::ListView& list, ui::ListBox& ids, ui::ListBox& aspects, std::int32_t row);

// Exchanges entries `entry` and `entry` - 1 (Up) or `entry` + 1 (Down); both must exist.
void GSub_SwapListBoxEntryUp(ui::ListBox& box, std::int16_t entry);
void GSub_SwapListBoxEntryDown(ui::ListBox& box, std::int16_t entry);
// Exchanges the text and tag of rows `row` and `row` - 1 (Up) or `row` + 1 (Down); keys, sub-items and
// selection stay with their positions. Both rows must exist.
void GSub_SwapListViewItemUp(ui::ListView& list, std::int32_t row);
void GSub_SwapListViewItemDown(ui::ListView& list, std::int32_t row);

// Enables the three controls exactly when the list view has a selected row.
void GSub_EnableByListSelection(ui::ListView& list, ui::Control& first, ui::Control& second, ui::Control& third);

// The rule text of the rows: rule "1" "([a] 且 [b]) 或 ([c])", rule "2" "([a] 或 [b]) 且 ([c])" for rows
// "a,b" and "c"; any other rule gives the rows joined by "|" ("a,b|c"); no rows give the empty text.
std::string GFunStr_DescribeCombinationRule(const std::string& rule, ui::ListView& list);

// The name of source `code` without "篩選", from the first matching entry of ConditionSources(); the
// empty text when no entry matches.
std::string GFunStr_LookupSourceName(const std::string& code);

}  // namespace qv::wizard
