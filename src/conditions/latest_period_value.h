// The latest value of a period column that is not after a limit: builders use it to snap a date to the
// last period a table holds. One query through the query runner's shared connection, answered from what the
// connection kept of the same query while the rows it read stay (foundation::FunRs_ExecuteKept); caller's
// thread.
#pragma once

#include <string>

namespace qv::conditions {

// The largest `column` of `table` not above `limit` (the largest of all for an empty limit), trimmed;
// `limit` itself when the query fails or finds nothing. `column` and `table` are SQL names as the
// caller writes them; the limit is a value.
std::string FunStr_LatestValueNotAfter(const std::string& column, const std::string& table, const std::string& limit);

}  // namespace qv::conditions
