// The machine-wide list of open embedded connections behind master.dbo.sysprocesses: every open
// connection of this machine's client programs (all processes sharing the database folder) with its
// host and program name, kept in a table of the master database file. A connection kept idle in its
// process's pool stays listed but is not shown (connection_marks.h). Rows of processes that ended
// without closing are dropped when the list is read. The calling connection's thread only.
#pragma once

#include <string>

#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {

struct OpenConnection {
    std::string host_name;
    std::string program_name;
    std::string database;
    std::string login_time;  // stored datetime text
};

// Adds `connection` to the list and returns its process id (spid, from 51 up as on the server). A `marked`
// row counts as open only while its process marks it in use (see connection_marks.h); only a list that
// takes marks (SqliteConnection::ConnectionListMarked) may be given one.
int RegisterConnection(SqliteConnection& via, const OpenConnection& connection, bool marked);
// Takes `spid` off the list.
void UnregisterConnection(SqliteConnection& via, int spid);
// Drops the rows of processes that no longer run, then gives the derived table, in parentheses, that lists
// the open connections as sysprocesses does (spid, hostname, program_name, dbname, login_time): read in
// place, it needs no TEMP view, whose making would have SQLite compile the connection's statements again.
std::string SysprocessesView(SqliteConnection& via);
// Makes the TEMP view "master.sysprocesses" of that SELECT when it is missing, for views stored with it.
std::string SysprocessesViewDdl(const SqliteConnection& via);

}  // namespace qv::sqlite
