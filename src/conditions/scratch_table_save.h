// Keeps the rows of a SELECT in a scratch table of the current call: the replace mode drops the table
// when it exists and makes it afresh from the SELECT, the append mode inserts into it when it exists.
// One statement through the query runner's shared connection; caller's thread.
#pragma once

#include <string>

namespace qv::conditions {

// The call's scratch table of `suffix`: this computer, "_temp", the call's server time, the suffix.
std::string ScratchTableName(const std::string& suffix);

// Runs `prelude`, the existence test of `table` and the body of `mode` ("取代" or "加入"), then
// `suffix`, as one statement under `tag`, and returns QueryOk. `table` is the bare name; `columns` goes
// between the table and `query` in the append mode. Any other mode leaves the existence test to govern
// `suffix`. Nothing is undone on failure: a replace that fails after its drop leaves no table.
bool FunBool_SaveQueryToTable(const std::string& table, const std::string& query, const std::string& mode,
                              const std::string& tag, const std::string& prelude = {}, const std::string& columns = {},
                              const std::string& suffix = {});

}  // namespace qv::conditions
