// The open-connection list in master's tsql_connections table. The calling connection's thread only.
#include "platform/sqlite/connection_registry.h"

#include <sqlite3.h>

#include <vector>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/system/processes.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

// master's list of open connections as statements name it, made at its first use (not while the library loads).
const std::string& ConnectionsTable() {
    static const std::string table = fmt::format("\"master\".{}", names::kConnectionsTable);
    return table;
}

// The open connections as sysprocesses lists them: each row whose process runs when the list is read and,
// for a row that marks itself in use (connection_marks.h), that holds its mark then; a connection idle in its
// process's pool stays listed but is not shown. Read anew at every run, so that a statement kept and run
// again, which reads the table without the removal below, leaves out a process that ended since as well. A
// list made before rows could be marked is read as before: each row is open while its process runs.
std::string SysprocessesSelect(const SqliteConnection& via) {
    const std::string open = via.ConnectionListMarked() ? fmt::format("{}(spid, pid, marked)", names::kConnectionOpen)
                                                        : fmt::format("{}(pid)", names::kProcessRuns);
    return fmt::format("SELECT spid, hostname, program_name, dbname, login_time FROM {} WHERE {}", ConnectionsTable(),
                       open);
}

}  // namespace

int RegisterConnection(SqliteConnection& via, const OpenConnection& connection, bool marked) {
    const StatementUse use(via, fmt::format("INSERT INTO {0}(spid, pid, hostname, program_name, dbname, login_time{1}) "
                                            "VALUES ((SELECT max(coalesce(max(spid), 50), 50) + 1 FROM {0}), "
                                            "?1, ?2, ?3, ?4, ?5{2})",
                                            ConnectionsTable(), marked ? ", marked" : "", marked ? ", 1" : ""));
    sqlite3_stmt* s = use.Statement();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(platform::ThisProcessId()));
    sqlite3_bind_text(s, 2, connection.host_name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, connection.program_name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, connection.database.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, connection.login_time.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE) throw ado::ProviderError(via.LastError());
    return static_cast<int>(sqlite3_last_insert_rowid(via.Handle()));
}

void UnregisterConnection(SqliteConnection& via, int spid) {
    const StatementUse use(via, fmt::format("DELETE FROM {} WHERE spid = ?1", ConnectionsTable()));
    sqlite3_bind_int(use.Statement(), 1, spid);
    if (sqlite3_step(use.Statement()) != SQLITE_DONE) throw ado::ProviderError(via.LastError());
}

std::string SysprocessesView(SqliteConnection& via) {
    std::vector<std::int64_t> gone;
    {
        const StatementUse use(via, fmt::format("SELECT DISTINCT pid FROM {}", ConnectionsTable()));
        while (sqlite3_step(use.Statement()) == SQLITE_ROW) {
            const std::int64_t pid = sqlite3_column_int64(use.Statement(), 0);
            if (!platform::ProcessRuns(pid)) gone.push_back(pid);
        }
    }
    for (std::int64_t pid : gone) {
        const StatementUse use(via, fmt::format("DELETE FROM {} WHERE pid = ?1", ConnectionsTable()));
        sqlite3_bind_int64(use.Statement(), 1, pid);
        sqlite3_step(use.Statement());  // a busy list is cleaned by the next reader
    }
    return "(" + SysprocessesSelect(via) + ")";
}

std::string SysprocessesViewDdl(const SqliteConnection& via) {
    return "CREATE TEMP VIEW IF NOT EXISTS \"master.sysprocesses\" AS " + SysprocessesSelect(via);
}

}  // namespace qv::sqlite
