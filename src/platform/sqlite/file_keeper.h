// Keeps the database files of the most recently used folders open in one idle, process-wide SQLite
// connection per folder once a client connection of this process closes, so that a client connection
// closing is never the last one on its files: the last close would checkpoint and sync every file, and the
// next open rebuild the WAL index. A process whose client connections stay open to its end (kept in the
// pool) opens no such keeper. Any thread (locked).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::sqlite {

// Holds `files` (database files of `folder`) open from now on; a few folders are kept, the least
// recently used one is let go when another comes. Failures are ignored: keeping is only a speed-up.
void KeepFilesOpen(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files);

// Whether this process holds `file` open: kept so, or in a client connection that has not closed yet.
bool FileKeptOpen(const std::filesystem::path& file);

// Counts `files` (database files of `folder`) as open in one more client connection of this process.
void HoldFilesInUse(const std::vector<std::filesystem::path>& files);
// A client connection that held `files` of `folder` is about to close: the files are kept open first (see
// KeepFilesOpen), then it no longer counts.
void ReleaseFilesInUse(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files);

}  // namespace qv::sqlite
