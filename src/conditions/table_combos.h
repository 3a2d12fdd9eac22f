// Fills the table choice lists of the analysis wizard from the catalogue: the B-tables that can serve
// as the wizard's sample, with their names, views and codes, and selects the default one. Yields to the
// message loop every twenty catalogue entries; caller's thread.
#pragma once

#include <string>

namespace qv::ui {
class ComboBox;
}

namespace qv::conditions {

// Clears the lists and adds every B-table that `kind` takes: all of them for "8", those with a
// daily-close table for "B", those some visible entry uses as its sample table otherwise; B001 always.
// `views` and `codes` may be absent. Selects the entry of `default_code` ("B001" when empty), or the
// first entry when it is not listed, and returns whether it was listed.
bool GFun_FillTableCombos(ui::ComboBox& names, ui::ComboBox* views, ui::ComboBox* codes, const std::string& kind,
                          std::string default_code);

}  // namespace qv::conditions
