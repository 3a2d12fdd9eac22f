// The one way the index aggregates run a sum statement: through the query runner with its error tag,
// handing the row (when there is one) to the caller. Caller's thread; the query runner's connection.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "qvlink/recordset.h"

namespace qv::indexes {

// Runs `sql` (tag `tag`) and calls `read` with its first row when it has one. False when the statement
// failed: the query runner has logged it, and QueryOk is false.
bool FunBool_ReadSumRow(const std::string& sql, std::string_view tag, const std::function<void(ado::Recordset&)>& read);

}  // namespace qv::indexes
