// Runs SQL on a database file from another process, through a plain SQLite handle, as another program
// sharing the data folder would. Test thread.
#pragma once

#include <filesystem>
#include <string>

namespace qv::testing {

// Forks, runs `sql` on `file` in the child (texts compared byte for byte under the engine's collation
// name) and answers whether the child opened the file and ran every statement.
bool RunSqlInOtherProcess(const std::filesystem::path& file, const std::string& sql);

}  // namespace qv::testing
