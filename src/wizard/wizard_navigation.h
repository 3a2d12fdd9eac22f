// Next and Back of the analysis wizard, decided by the stage the Next button's caption carries, and
// the save, export and small buttons beside them. User-interface thread only.
#pragma once

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// Connects the wizard's navigation buttons to their handlers; the form's constructor calls it once.
void WireWizardNavigation(Frm歷史報酬分析精靈& wizard);

// The wizard at its normal width, the advanced back-test settings beside page 4 put away and their
// button offering them again: leaving page 4 by Back or by a computation narrows the wizard this way, so
// that the width, page 4 and the button always agree.
void Sub_NarrowWizard(Frm歷史報酬分析精靈& wizard);

}  // namespace qv::wizard
