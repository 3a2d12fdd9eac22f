// Work done from another process, as another program sharing the data folder would do it: any work, or SQL
// on a database file through a plain SQLite handle. Test thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qv::testing {

// Runs `sql` on `file` through a plain SQLite handle of this process, beside the engine's connections (texts
// compared byte for byte under the engine's collation name), and answers whether it opened the file and ran
// every statement.
bool RunSqlOnPlainHandle(const std::filesystem::path& file, const std::string& sql);

// Forks, runs `sql` on `file` in the child (texts compared byte for byte under the engine's collation
// name) and answers whether the child opened the file and ran every statement.
bool RunSqlInOtherProcess(const std::filesystem::path& file, const std::string& sql);

// Forks, runs `work` in the child and answers whether it answered true there (an exception counts as false).
bool RunInOtherProcess(const std::function<bool()>& work);

// Makes `change`, a test's step that changes the database: in another process on `file` when
// `other_process`, else through `run` on the test's own connection; an empty change makes none. Answers
// false only when the other process did not run it.
bool MakeChange(const std::filesystem::path& file, const std::string& change, bool other_process,
                const std::function<void(const std::string&)>& run);

}  // namespace qv::testing
