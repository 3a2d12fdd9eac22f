// Read-only descriptors for looking at a database file, its WAL or its WAL index from outside SQLite. POSIX
// record locks belong to the process, not to a descriptor: closing any descriptor of a file drops every
// lock this process's SQLite connections hold on it, and another process may then reset the WAL index under
// them. So a file is opened here once and its descriptor kept, and read with pread; a descriptor is closed
// only once its file has no name left, when no process can open that file again. Any thread (one mutex).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace qv::sqlite {

// The kept descriptor of the file now at `file`, opened when this process has none; -1 when there is no
// file to open (errno tells why).
int KeptDescriptor(const std::filesystem::path& file);

// Reads `size` bytes of `file` from `offset` into `bytes` through its kept descriptor: whether it held them.
bool ReadKept(const std::filesystem::path& file, void* bytes, std::size_t size, off_t offset = 0);

}  // namespace qv::sqlite
