// Puts a saved decision's settings rows back into the analysis wizard's controls and fields. Setting a
// control runs its change handler, as a user's change does; the wizard's SettingsLoading (-1 meanwhile)
// keeps the handlers that test it quiet, and is lowered only while the calendar rule is selected so that
// its list shows the rule's frame. User-interface thread only.
#pragma once

#include "qvlink/recordset.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// Restores from `rows`, positioned on the first settings row of the decision (the rows of A049 joined
// with the decision's main row, in 內容編號 order): the first row gives the operation mode, the period
// and the strategy groups; every row then sets the controls, so the last row's values win and the grids'
// ★ marks add up. Leaves `rows` at its end; a recordset already at its end changes nothing. A column the
// row lacks or a value a control rejects ends the restore with that error.
void Sub_RestoreSettingsFromRecord(Frm歷史報酬分析精靈& wizard, ado::Recordset& rows);

}  // namespace qv::wizard
