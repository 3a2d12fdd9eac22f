// Small procedures the analysis wizard's handlers use on their controls: the busy state around long
// operations, the sample list of "code=>name" items, the selected/all count caption, and type-ahead for
// combo boxes. They keep no state: everything they change belongs to the controls passed in.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qv::ui {
class ComboBox;
class Control;
class Form;
class Label;
class ListView;
}  // namespace qv::ui

namespace qv::wizard {

// Sets the form's Enabled and the screen's mouse pointer (11 hourglass, 0 default), then each status
// caption with a turn of the message loop before and after it; `second_status` may be null.
void GSub_SetBusyState(ui::Form& form, bool enabled, std::int16_t mouse_pointer, ui::Control& status,
                       const std::string& caption, ui::Control* second_status, const std::string& second_caption);

// Fills `list` with the members of `sample` (made the current group sample first; its error 999
// reaches the caller) as items "code=>name" and returns `given` followed by ",'code'" for each added
// member. Without `clear` the list keeps its items and a member whose code occurs anywhere in `given`
// (letter case ignored) is skipped. With a label, its count caption is set from `selected_count`.
std::string GFunStr_FillSampleListView(ui::ListView& list, const std::string& given, std::int16_t clear,
                                       const std::string& sample, ui::Label* label, const std::string& selected_count);

// "選取<n>檔/全部<items>檔", n being `selected_count` or "0" when it is empty.
void GSub_ShowSelectedCount(ui::Label& label, const ui::ListView& list, const std::string& selected_count);

// A combo box's key press: Enter (13) searches the text among the items, any other key completes it.
void GSub_ComboKeyPress(ui::ComboBox& combo, std::int16_t& key_ascii);

// Completion while typing: the text before the caret and the key, in upper case, is looked for as the
// beginning of the items from the selected one (the first when none) on; a match becomes the text with
// the completed rest selected and the key is swallowed (0).
void GSub_ComboAutoComplete(std::int16_t& key_ascii, ui::ComboBox& combo);

// Search on Enter: selects the first item that contains the trimmed text (letter case ignored) and
// selects its whole text. -1 when an item was selected, 0 when none contains it.
std::int16_t GFun_ComboFindText(ui::ComboBox& combo);

}  // namespace qv::wizard
