// The wizard's table choice lists.
#include "conditions/table_combos.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "foundation/waits.h"
#include "platform/ui/list_controls.h"

namespace qv::conditions {
namespace {

bool TakesEntry(const catalogue::TableDefinition& entry, const std::string& kind) {
    if (kind == "8" || entry.QvMenuId == "B001") return true;
    if (kind == "B") return !entry.DailyCloseQvMenuId.empty();
    return catalogue::FunBool_TableDefFlag(entry.QvMenuId);
}

}  // namespace

bool GFun_FillTableCombos(ui::ComboBox& names, ui::ComboBox* views, ui::ComboBox* codes, const std::string& kind,
                          std::string default_code) {
    names.Clear();
    if (views) views->Clear();
    if (codes) codes->Clear();
    if (default_code.empty()) default_code = "B001";
    int selected = 0;
    bool found = false;
    // A copy: the list handlers may run other code of this thread while the loop yields.
    const std::vector<catalogue::TableDefinition> entries = catalogue::TableEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % 20 == 0) foundation::GFun_SleepEvents(1);
        const catalogue::TableDefinition& entry = entries[i];
        if (entry.QvMenuId.rfind('B', 0) != 0 || !TakesEntry(entry, kind)) continue;
        names.AddItem(entry.DisplayName);
        if (views) views->AddItem(entry.ViewName);
        if (codes) codes->AddItem(entry.QvMenuId);
        if (entry.QvMenuId == default_code) {
            selected = names.ListCount() - 1;
            found = true;
        }
    }
    if (names.ListCount() > selected) names.SetListIndex(selected);
    return found;
}

}  // namespace qv::conditions
