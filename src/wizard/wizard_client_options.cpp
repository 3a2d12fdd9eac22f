// This thread's client options of the wizard.
#include "wizard/wizard_client_options.h"

#include "platform/system/thread_state.h"

namespace qv::wizard {

WizardClientOptions& ClientOptionsOfWizard() {
    return ThreadState<WizardClientOptions>();
}

}  // namespace qv::wizard
