// The current group sample: the code-list texts GroupSampleSource (every code of the sample) and
// GroupSampleSelection (the codes the user works with) that the screening, advanced-query, back-test and
// wizard code put into their SQL, and the selections stored per sample. The sample codes are compared
// exactly (case-sensitive), by their first four characters. Caller's thread; the texts outlive the request.
#pragma once

#include <string>

namespace qv::catalogue {

// Makes `code` the current group sample: MA07 takes an empty source and MA07Selection, the empty code
// the all-stocks pair, any other code the lists of its catalogue entry, read from its view first unless
// the code begins with "MA". Any error comes back as error 999 "定義群組樣本-" and its description.
void GSub_定義群組樣本變數(const std::string& code);

// Stores `selection` as the selection of sample `code` (MA07, the all-stocks sample for the empty code,
// else the sample's catalogue entry); the current group sample is not changed.
void Sub_SetGroupSampleVar(const std::string& code, const std::string& selection);

}  // namespace qv::catalogue
