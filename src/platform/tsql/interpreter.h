// Runs a parsed T-SQL batch statement by statement on a Session: control flow (IF/ELSE, BEGIN/END),
// variables, SET options, DDL, DML and queries emitted as SQLite SQL with T-SQL meaning.
// One call runs on the caller's thread; the Session must not be shared during the call.
#pragma once

#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

// Runs `batch` and returns one ResultSet per statement that gives one: a query gives its rows (also
// when empty), a statement that changes rows gives has_rows = false with records_affected (none under
// SET NOCOUNT ON). Throws ado::ProviderError; statements before the failing one keep their effect.
std::vector<ado::ResultSet> RunBatch(const Batch& batch, Session& session);

}  // namespace qv::tsql
