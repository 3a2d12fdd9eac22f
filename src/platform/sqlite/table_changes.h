// Change counters kept in the database files themselves: a watched table gets three triggers that count
// every row its inserts, updates and deletes touch in the file's tsql_changes table, which also holds a
// token drawn when the file got the table. Whoever writes the table, this connection, another one or
// another process (the sqlite3 shell included), moves its counter, so a reader that kept what it read can
// tell from any connection whether it is still current. The connection's thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {

// A text that stays the same while no attached file of `connection` gained, lost or changed a table named
// in `tables` and none gained or lost an object (table or view) named in `objects` (names compared
// ignoring case): for each file, the objects it holds, and when it holds a watched table, its token and
// the counter of each such table. A table that has no triggers yet gets them first (and its counter
// moves, since it may have been written uncounted); nothing when that cannot be done now (a transaction
// is open, the file cannot be written), when one of `tables` is a view, whose rows come from other
// tables, or when one is stored in a table of another name (one kept for reuse, see kept_tables.h), which
// nothing counts. The reading of a file's objects is kept on the connection while its ObjectsStamp stays.
// Outside a transaction the stamp a connection answered for the same names is answered again without
// reading the files while nothing it read can have moved: no other connection committed to a file (its data
// version stays), and this connection changed no object of those names and took no statement that may write
// a watched table (the counters themselves are written only by the triggers and by the engine when it
// watches a table, which T-SQL cannot name). Throws ado::ProviderError when a file cannot be read.
using FileState = SqliteConnection::FileState;

// The state of the file of `database` as `connection` sees it now; nothing when it cannot tell: tempdb, a
// file that the connection's open transaction wrote, a file whose catalogue tables have no counting triggers
// and cannot get them now (a transaction is open, the file cannot be written), a file that cannot be read.
// `version_read` is the file's data version the caller read just now, taken for the state's instead of
// reading it once more: a version read earlier can only name the state stale sooner, never current longer.
std::optional<FileState> ObjectsFileState(SqliteConnection& connection, const std::string& database,
                                          std::optional<std::int64_t> version_read = std::nullopt);

// Whether what `connection` read from the file since ObjectsFileState answered `state` is of that state: no
// other connection committed to the file, this one changed no object and its transaction wrote no row there.
bool StillCurrent(SqliteConnection& connection, const FileState& state);

std::optional<std::string> TableChangeStamp(SqliteConnection& connection, const std::vector<std::string>& tables,
                                            const std::vector<std::string>& objects);

// The stamp TableChangeStamp kept for the same names when nothing it read can have moved since, asked
// inside a read transaction as well as outside one: the data versions such a transaction reads are those of
// the files as it reads them, so an equal check tells that it reads what the stamp was kept for. Nothing when
// no stamp is kept, when its check moved, or when the connection's transaction wrote (a rollback may take
// back what it counted); it reads nothing but the files' data versions and writes nothing.
std::optional<std::string> KeptTableChangeStamp(SqliteConnection& connection, const std::vector<std::string>& tables,
                                                const std::vector<std::string>& objects);

}  // namespace qv::sqlite
