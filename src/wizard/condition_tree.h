// The picking side of the condition chooser: the tree of condition categories of a source (whole
// combined conditions, mode 0, or single conditions, mode 1) with the stored conditions this user may
// pick beneath them, the layout of the add buttons for the mode, and the emptying of the chosen list.
// A condition node's key is "選股條件編號", its aspect code and its number; its tag is the condition's
// scope, twelve characters that say whether it has a password (never the password) and "1" when this
// computer may open it. User-interface thread, through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

namespace qv::wizard {

// The word that starts every condition node's key.
inline constexpr const char* kConditionNodePrefix = "選股條件編號";

// Empties the chosen list (list view and both list boxes) and the rule text; `negate` becomes false.
void Sub_ClearConditionPicker(ui::ListView& list, ui::ListBox& ids, ui::ListBox& aspects, ui::TextBox& rule_text,
                              bool& negate);

// Arranges the rule options and the add and remove buttons for `mode` (captions, visibility, tops; the
// caller codes "0" and "J" take the other positions) and fills the tree. Any mode but 0 and 1 leaves
// everything untouched.
void Sub_LayoutConditionPicker(std::int16_t mode, ui::OptionButton& rule_and_first, ui::OptionButton& rule_or_first,
                               ui::CommandButton& add_and, ui::CommandButton& add_or, ui::CommandButton& add_and_not,
                               ui::CommandButton& add_or_not, ui::CommandButton& remove, ui::TreeView& tree,
                               const std::string& sample, const std::string& caller_code, const std::string& kind);

// Rebuilds the tree: the category nodes of the mode and kind ("事件" the event categories, any other word
// the screening ones; caller code "D" leaves out the bull/bear evaluations), the conditions under them,
// and selects the first category. Events are not filtered by sample.
void Sub_FillConditionTree(std::int16_t mode, ui::TreeView& tree, const std::string& sample,
                           const std::string& caller_code, const std::string& kind);

// Adds, under their category nodes, the conditions of the aspects in `aspect_list` (quoted codes) that
// pass the sample filter of `sample` and are system-wide, the administrator's or this computer's, in
// the order of scope and name. A failed query adds nothing.
void Sub_AddConditionNodes(const std::string& aspect_list, ui::TreeView& tree, const std::string& sample);

// The aspect code and text of every category the tree offers ("0" "組合篩選", "1" "基本面篩選" ...,
// "8" "單一事件"), in the order of its sources.
struct ConditionCategory {
    std::string aspect, text;
};
std::vector<ConditionCategory> ConditionCategories();

}  // namespace qv::wizard
