// Next and Back of the analysis wizard, decided by the stage the Next button's caption carries, and
// the save, export and small buttons beside them. User-interface thread only.
#pragma once

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// Connects the wizard's navigation buttons to their handlers; the form's constructor calls it once.
void WireWizardNavigation(Frm歷史報酬分析精靈& wizard);

}  // namespace qv::wizard
