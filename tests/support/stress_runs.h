// What the stress tests share: how many calls to make, and SQLite's own verdict on a database file after
// them. Any thread.
#pragma once

#include <filesystem>
#include <string>

namespace qv::testing {

// The number of calls a stress test makes: QVLINK_STRESS_CALLS when it is set to a positive number (for a
// longer run), else `usual`.
int StressCalls(int usual);

// What SQLite's integrity check says of the database file `file`, opened read-only: "ok" for a whole file.
std::string IntegrityOf(const std::filesystem::path& file);

}  // namespace qv::testing
