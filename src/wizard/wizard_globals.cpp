// This thread's opening values of the wizard.
#include "wizard/wizard_globals.h"

#include "platform/system/thread_state.h"

namespace qv::wizard {

WizardOpening& Opening() {
    return ThreadState<WizardOpening>();
}

}  // namespace qv::wizard
