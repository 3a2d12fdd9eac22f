// Keeps the database files of the most recently used folders open in one idle, process-wide SQLite
// connection per folder, so that a client connection closing is never the last one on its files:
// the last close would checkpoint and sync every file, and the next open rebuild the WAL index.
// Any thread (locked).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::sqlite {

// Holds `files` (database files of `folder`) open from now on; a few folders are kept, the least
// recently used one is let go when another comes. Failures are ignored: keeping is only a speed-up.
void KeepFilesOpen(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files);

// Whether this process holds `file` open so.
bool FileKeptOpen(const std::filesystem::path& file);

}  // namespace qv::sqlite
