// Start values of the analysis wizard.
#include "conditions/wizard_start_values.h"

#include "catalogue/group_sample.h"
#include "platform/system/thread_state.h"

namespace qv::conditions {

WizardStartValues& WizardStart() {
    return ThreadState<WizardStartValues>();
}

void GSub_SetSampleSource(const std::string& kind_letter, const std::string& sample_code) {
    WizardStartValues& start = WizardStart();
    start.WizardStartText.clear();
    start.WizardStartFlag = 0;
    start.WizardAnalysisKind = kind_letter;
    if (kind_letter == "A" || kind_letter == "Q") return;
    start.CurrentSampleCode = sample_code;
    catalogue::GSub_定義群組樣本變數(sample_code);
}

}  // namespace qv::conditions
