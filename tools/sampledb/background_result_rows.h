// The stored result of a decision the background server has computed: a zip holding only "<id>.xlsx", a
// small workbook that names the decision, in the decision's sysVerifySv row. Runs on the caller's thread
// through the given provider; the files are made in a folder of their own and removed again.
#pragma once

#include <string>

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WriteStoredBackgroundResult(ado::Provider& provider, const std::string& decision_id);

}  // namespace qv::sampledb
