// The steps of the analysis wizard's start-up that depend on what it opens: the placing of its pages,
// the saved decision it opens (its settings rows, caption, background status and restore), and the
// locks and fixed values of the user's back-test options group. Run by the wizard's Load handler in
// that order. User-interface thread only.
#pragma once

#include "qvlink/recordset.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// Places the pages and the option frames and sizes the wizard.
void Sub_LayOutWizard(Frm歷史報酬分析精靈& wizard);

// The settings rows of the opened decision joined with its main row, in 內容編號 order, left open for
// the restore; the decision's sample table becomes the wizard's ("B001" when it has none). Nothing when
// the query fails; an empty recordset when the decision has no settings row.
ado::RecordsetPtr FunRs_OpenSavedDecision(Frm歷史報酬分析精靈& wizard);

// Shows an opened decision on its report page: caption, save caption, the buttons of the stored results,
// then by its background computation either the waiting text, the restored settings with the error
// text, or the restored settings. Closes `settings`.
void Sub_ShowOpenedDecision(Frm歷史報酬分析精靈& wizard, ado::RecordsetPtr& settings);

// The user's options group (the setting Drevona/backtesting/options): its row of sysbacktesting locks
// the options it forbids and, for a new decision, sets its values; any group disables the sample list
// and the results buttons.
void Sub_ApplyOptionsGroup(Frm歷史報酬分析精靈& wizard);

}  // namespace qv::wizard
