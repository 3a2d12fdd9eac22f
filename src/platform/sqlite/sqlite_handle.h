// Opening an SQLite handle for the engine. Every handle the engine opens comes through here, so that the
// process's SQLite is set up before its first use. Any thread.
#pragma once

struct sqlite3;

namespace qv::sqlite {

// sqlite3_open_v2(file, db, flags, default file system), with SQLite first told to keep no count of the
// memory it holds when it has not started yet. Those counts are read by nothing here, and keeping them takes
// a process-wide lock around every allocation and release SQLite makes (thousands in one call: a schema is
// read into memory object by object); once SQLite has started its settings stay as they are.
int OpenSqliteHandle(const char* file, sqlite3** db, int flags);

}  // namespace qv::sqlite
