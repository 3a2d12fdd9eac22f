// Idle engine connections kept for the next client connection opened with the same options, so that a
// call neither opens, attaches and sets up its database files nor prepares its statements afresh.
// Nothing read is kept unchecked: SQLite re-reads a schema that changed, the catalog re-reads its views
// when a file's data version moves and a kept translation runs only while its settings and the objects it
// read are unchanged, so a kept connection sees every change made while it was idle; one whose files were
// replaced on disk is closed instead. A connection idle for longer than kIdleLifetime is closed the next
// time the process opens or closes one; an idle one holds no transaction, so it never holds back another
// process's writes. The pool is the process's own: a child made by fork() never uses a connection its
// parent opened (SQLite's locks are per process). Any thread (one mutex); a connection taken out is used
// by its one client only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/database_files.h"
#include "platform/sqlite/session.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/system/path_watch.h"

namespace qv::sqlite {

// The files are in WAL with synchronous=NORMAL: a commit is written to the log without waiting for the
// disk, so the rows of a process that ends, or is killed, are in the operating system's cache and the next
// process reads them from the log; a power cut may roll back the last commits and leaves each database
// consistent. Folding a log into its database waits for the disk twice (log, then database) and the next
// process's first commit waits twice more (the restarted log's header and its folder), for every file a
// call wrote (its usage rows, the open-connection list). A log is therefore folded at the end of a process
// only once it has grown past this size, which the next process reads back in under a millisecond;
// SQLite's own checkpoint at 1000 pages bounds it within a process. A log that nobody wrote while the
// connection was open is folded whatever its size: every process that opens the file first reads the whole
// log back, and an idle log stays as long as nothing writes the file again, so folding it once spares them all.
inline constexpr std::uintmax_t kLogFoldedAtExit = 1024 * 1024;

// A write-ahead log as the file system shows it: its size and the time of its last change. A log that shows
// the same later was not written in between.
struct LogMark {
    std::uintmax_t size = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const LogMark&) const = default;
};

// How long a connection may stay idle in the pool before it is closed (milliseconds).
inline constexpr std::uint32_t kIdleLifetime = 60 * 1000;

struct EngineConnection {
    std::unique_ptr<SqliteConnection> connection;
    std::unique_ptr<EmbeddedSession> session;
    pid_t process = 0;  // the process that opened it
    // The spid of its row in master's list of open connections, which stays while it is kept idle between
    // clients (a row that marks itself in use, see connection_marks.h); 0 when it is not listed. The row
    // goes when the connection is closed.
    int listed_spid = 0;
    std::map<std::string, LogMark> logs_at_open;  // the logs of its attached files when it opened them, by schema
    // The paths of the files of the databases named in `file_databases`, in the same order: made when the
    // connection is first taken again and made anew only when the databases it attached differ.
    std::vector<std::string> file_databases;
    std::vector<std::filesystem::path> files;
    // The database folder as looked at before its files were last found to be the ones the connection
    // attached: while it stays so, no file in it was replaced since (see FolderLook). The mark made before
    // that look tells the same without a look, where the folder is watched.
    std::optional<FolderLook> folder_seen;
    platform::WatchMark folder_mark;
};

// An idle connection of this process made with `options`, started afresh (no session options, identity,
// IDENTITY_INSERT or #tables carried over), or a new one. Throws ado::ProviderError as SqliteConnection
// does; a connection that fails to open is never kept.
EngineConnection TakeEngineConnection(const ConnectionOptions& options);

// Keeps `engine` for a later client when it is idle (no transaction, no statement running); closes it
// otherwise, and closes the least recently kept one when too many are kept. A connection another process
// opened (this one's parent) is neither kept nor closed here.
void ReleaseEngineConnection(EngineConnection engine);

// Closes every kept connection, so that the next client opens its files afresh.
void CloseKeptConnections();

}  // namespace qv::sqlite
