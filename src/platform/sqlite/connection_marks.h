// Which of the connections listed in master's open-connection list are in use right now. A connection
// kept in its process's pool stays listed while it is idle, so that taking it again writes nothing to
// master; its process marks it in use by holding a lock on the byte at its spid in a file beside master's
// database file ("master.db-inuse"), from the time a client takes it until the client closes it. A lock
// goes with the process that held it, and a copy of the data folder holds none, so a listed connection
// counts as open only while its own process, on this very file, holds its mark. Any thread.
#pragma once

#include <sqlite3.h>

#include <string>

namespace qv::sqlite {

// The marks file of the master database `db` has attached; empty when master is held in memory.
std::string MarksFileOf(sqlite3* db);

// Marks connection `spid` in use (made when missing); false when the file cannot be opened or the mark
// cannot be taken.
bool MarkInUse(const std::string& marks_file, int spid);

// Takes the mark of connection `spid` off again.
void MarkIdle(const std::string& marks_file, int spid);

// Whether any process, this one included, marks connection `spid` in use in `marks_file`.
bool MarkedInUse(const std::string& marks_file, int spid);

}  // namespace qv::sqlite
