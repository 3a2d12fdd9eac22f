// The write-ahead logs of this library's SQLite files written a transaction at a time. SQLite writes each
// frame of a log as two system calls (its 24-byte header, then the page); a file system between SQLite and
// the operating system's own gathers the frames of one transaction and writes them in one call when the
// frame that ends the transaction is complete, before SQLite goes on to announce the transaction to other
// connections. Any other use of the log file (a read, a sync, its size, a truncation, closing it) writes
// what was gathered first, so SQLite never sees the file otherwise than it wrote it. Frames of a
// transaction not yet ended are visible to no other connection, whatever is gathered of them at a time.
#pragma once

namespace qv::sqlite {

// Makes the gathering file system the default one of this library's SQLite. Once per process, before the
// first database file opens (StartEngine does it).
void JoinLogWrites();

}  // namespace qv::sqlite
