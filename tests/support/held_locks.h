// The POSIX record locks a process holds on a file, as the kernel lists them in /proc/locks: what a test
// looks at to tell that a look at a database file from outside SQLite left SQLite's locks in place. Any
// thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qv::testing {

// The POSIX locks `process` holds on the file at `file`, each as "READ 128 128" (its type, first and last
// byte), in the order the kernel lists them; waiters are left out. Empty when there is no such file.
std::vector<std::string> HeldLocks(pid_t process, const std::filesystem::path& file);

// The byte of a WAL index ("-shm" file) on which every SQLite connection that has the index open holds a
// read lock: a process that holds none has let go of the index, and the next process to open the database
// rebuilds it under any connection still using it.
inline constexpr const char* kSharedIndexLock = "READ 128 128";

}  // namespace qv::testing
