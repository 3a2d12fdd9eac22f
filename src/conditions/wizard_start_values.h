// The start values of the analysis wizard: the kind of analysis, a start text and flag, and the sample
// it opens on, set before the wizard opens and copied by its form when it loads. One set per client
// thread; the values stay until the next start.
#pragma once

#include <cstdint>
#include <string>

namespace qv::conditions {

struct WizardStartValues {
    std::string WizardAnalysisKind;  // the kind letter; "A" and "Q" open without a group sample
    std::string WizardStartText;
    std::int16_t WizardStartFlag = 0;
    std::string CurrentSampleCode;  // the code of the current sample (stock group)
};

// This thread's start values.
WizardStartValues& WizardStart();

// Clears the start text and flag and sets the kind of analysis; for any kind but "A" and "Q" also makes
// `sample_code` the current sample and group sample (its member codes loaded), passing on the group
// sample's error 999.
void GSub_SetSampleSource(const std::string& kind_letter, const std::string& sample_code);

}  // namespace qv::conditions
