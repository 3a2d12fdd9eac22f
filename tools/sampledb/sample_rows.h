// The rows of the saved-condition sample (A039) that the member query of that sample selects: conditions
// of no kind or kind "0" at every level, of this computer and of another, shown and hidden, and a code
// listed at two levels. Runs on the caller's thread through the given provider.
#pragma once

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WriteSampleRows(ado::Provider& provider);

}  // namespace qv::sampledb
