// The record locks a file's bytes are held under, as the kernel tells them to an open file description
// (F_OFD_GETLK), which sees every process's locks, its own process's included: what a test looks at to tell
// that a look at a database file from outside SQLite left SQLite's locks in place. /proc/locks would do as
// well, but a read of it is no snapshot while other processes lock and unlock. Any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qv::testing {

// For each byte of `bytes` that a lock stands on in the file open on `descriptor`, the lock: "READ 128 by 4711"
// (its type, the byte and the process that holds it; a lock of an open file description names none).
// Close no descriptor of a file whose locks matter: closing one drops every lock its process holds there.
std::vector<std::string> LocksOnBytes(int descriptor, const std::vector<off_t>& bytes);

// The bytes of a WAL index ("-shm" file) SQLite locks: the write, checkpoint and recovery locks, the five read
// marks and the byte on which every connection that has the index open holds a read lock (128).
std::vector<off_t> WalIndexLockBytes();

// The bytes of a database file SQLite locks: the pending, reserved and first shared byte.
std::vector<off_t> DatabaseLockBytes();

// The read lock `process` holds on byte 128 of a WAL index while it has the index open: a process without it
// has let go of the index, and the next process to open the database rebuilds the index under any connection
// still using it.
std::string SharedIndexLock(pid_t process);

}  // namespace qv::testing
