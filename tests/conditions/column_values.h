// The values a statement gives for one named column, read through the query runner as the system reads
// them (by the first field of that name, so SELECT * over joins can be read too).
#pragma once

#include <string>
#include <vector>

namespace qv::conditions::testing {

// The values of the first field called `column` in every row of `sql`, run through the query runner
// (Null as "NULL"); fails the test when the statement does not run.
std::vector<std::string> ColumnOf(const std::string& sql, const std::string& column);

// True when `values` holds `value`.
bool Holds(const std::vector<std::string>& values, const std::string& value);

}  // namespace qv::conditions::testing
