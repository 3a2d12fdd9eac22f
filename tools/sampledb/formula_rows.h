// The custom formula columns of the sample database: formulas of the system, the administrator, this
// computer (PC01) and another computer, with valid and broken field references, references renamed in the
// field-rename table or gained a leading full-width space, and the reference and main rows a deletion
// removes; with further rows of the sub-category, field-rename and table-rename tables. Runs on the
// caller's thread through the given provider.
#pragma once

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WriteFormulaRows(ado::Provider& provider);

}  // namespace qv::sampledb
