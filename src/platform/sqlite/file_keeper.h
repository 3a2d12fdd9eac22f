// Which database files this process holds open through SQLite, and the keepers that hold the files of the
// most recently used folders open in one idle, process-wide SQLite connection per folder once a client
// connection of this process closes, so that a client connection closing is never the last one on its files:
// the last close would checkpoint and sync every file, and the next open rebuild the WAL index. A process
// whose client connections stay open to its end (kept in the pool) opens no such keeper. A file is counted
// before SQLite opens it, and a look at a file from outside SQLite is made only while none is counted, under
// the same lock: no connection of this process opens a file while it is looked at. Any thread (locked).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::sqlite {

// Holds `files` (database files of `folder`) open from now on; a few folders are kept, the least
// recently used one is let go when another comes. Failures are ignored: keeping is only a speed-up.
void KeepFilesOpen(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files);

// Runs `look` when this process holds `file` open in no SQLite connection (kept, in use, or being opened),
// with the lock held, so that none opens it while `look` runs; whether it ran.
bool LookWhileUnheld(const std::filesystem::path& file, const std::function<void()>& look);

// Counts `files` as open in one more SQLite connection of this process, before the connection opens them.
// First, under the same lock, `check` is called for each of them that this process does not hold yet; one
// that throws leaves every file uncounted.
void HoldFilesInUse(const std::vector<std::filesystem::path>& files,
                    const std::function<void(const std::filesystem::path&)>& check = {});
// A connection that held `files` has closed, or failed to open them: it no longer counts, and nothing is kept.
void LetFilesGo(const std::vector<std::filesystem::path>& files);

}  // namespace qv::sqlite
