// Which database files of a connection are damaged, for a failure SQLite reports as a malformed database
// without naming the file. Caller's thread, on the connection it owns.
#pragma once

#include <string>

struct sqlite3;

namespace qv::sqlite {

// The files attached to `db` whose pages SQLite's quick check finds damaged, joined by ", "; empty when it
// finds none. Reads every page of each file: only for a failure that has already happened.
std::string DamagedFiles(sqlite3* db);

}  // namespace qv::sqlite
