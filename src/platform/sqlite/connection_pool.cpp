// The process-wide list of idle engine connections. Any thread (one mutex).
#include "platform/sqlite/connection_pool.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/connection_registry.h"
#include "platform/sqlite/database_files.h"
#include "platform/system/clock.h"
#include "platform/system/processes.h"

namespace qv::sqlite {
namespace {

constexpr std::size_t kConnectionsKept = 8;

// Whether every file the connection of `engine` attached is still the file at its name: a file replaced on
// disk (another process made the database again) is another file, which the connection does not read. A file
// is replaced by an entry made, removed or renamed in the database folder, which changes the folder: while
// the folder stays as it was when the files were last found unreplaced, they are not looked at again.
bool FilesUnreplaced(EngineConnection& engine) {
    const SqliteConnection& connection = *engine.connection;
    if (engine.folder_seen && platform::UnchangedSince(engine.folder_mark)) return true;
    const platform::WatchMark mark = platform::MarkBeforeLook(connection.Options().folder, platform::Watched::Entries);
    std::optional<FolderLook> folder = LookAtFolder(connection.Options().folder);
    if (folder && engine.folder_seen && engine.folder_seen->settled && folder->SameAs(*engine.folder_seen)) {
        engine.folder_mark = mark;
        return true;
    }
    engine.folder_seen.reset();
    const auto& databases = connection.Databases();
    if (engine.file_databases != databases) {
        engine.files.clear();
        for (const std::string& database : databases)
            engine.files.push_back(DatabaseFile(connection.Options().folder, database));
        engine.file_databases = databases;
    }
    const auto& identities = connection.AttachedIdentities();
    for (std::size_t i = 0; i < databases.size(); ++i) {
        const std::optional<FileOnDisk> now = FileOnDiskAt(engine.files[i]);
        if (!now || !identities[i] || *now != *identities[i]) return false;
    }
    engine.folder_seen = std::move(folder);
    engine.folder_mark = mark;
    return true;
}

bool SameOptions(const ConnectionOptions& a, const ConnectionOptions& b) {
    return a.folder == b.folder && a.initial_catalog == b.initial_catalog && a.host_name == b.host_name &&
           a.program_name == b.program_name;
}

// No transaction open and no statement stepped without a reset: the connection holds no lock.
bool Idle(const EngineConnection& engine) {
    sqlite3* db = engine.connection->Handle();
    if (engine.session->InTransaction() || !sqlite3_get_autocommit(db)) return false;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement))
        if (sqlite3_stmt_busy(statement)) return false;
    return true;
}

struct Kept {
    EngineConnection engine;
    std::uint32_t kept_at = 0;  // the tick count when it was kept
};

struct Pool {
    std::mutex mutex;
    std::list<Kept> kept;  // least recently kept first
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: connections may close during exit
    return *pool;
}

// Connections another process opened, found here after a fork(): never used, and never closed either, since
// closing would act on files and locks that are the parent's. They stay reachable, so leak checkers do not
// count them.
void Abandon(EngineConnection engine) {
    static auto* abandoned = new std::mutex;
    static auto* connections = new std::list<EngineConnection>;
    std::lock_guard lock(*abandoned);
    connections->push_back(std::move(engine));
}

bool OfThisProcess(const EngineConnection& engine) {
    return engine.process == platform::ThisProcessId();
}

// Moves out of the pool, into `leaving`, every connection of another process and every one idle for longer
// than kIdleLifetime at `now`. The pool's lock is held.
void TakeOutStale(Pool& pool, std::uint32_t now, std::list<Kept>& leaving) {
    for (auto it = pool.kept.begin(); it != pool.kept.end();) {
        const auto next = std::next(it);
        if (!OfThisProcess(it->engine) || now - it->kept_at > kIdleLifetime)
            leaving.splice(leaving.end(), pool.kept, it);
        it = next;
    }
}

// Takes the connection of `engine` off master's list of open connections when it stays listed between
// clients; a list it cannot write keeps the row, which readers leave out once this process has ended.
void Unlist(EngineConnection& engine) {
    if (engine.listed_spid == 0) return;
    try {
        UnregisterConnection(*engine.connection, std::exchange(engine.listed_spid, 0));
    } catch (const ado::ProviderError&) {
    }
}

// Closes the connections of this process in `leaving` and abandons the others.
void Close(std::list<Kept>& leaving) {
    for (Kept& kept : leaving) {
        if (!OfThisProcess(kept.engine))
            Abandon(std::move(kept.engine));
        else
            Unlist(kept.engine);
    }
    leaving.clear();
}

// The write-ahead log of the attached database `schema` of `db` as the file system shows it; nothing for an
// in-memory database, which has none.
std::optional<LogMark> MarkOfLog(sqlite3* db, const char* schema) {
    const char* file = sqlite3_db_filename(db, schema);
    if (file == nullptr || *file == '\0') return std::nullopt;
    struct stat info {};
    if (::stat(sqlite3_filename_wal(file), &info) != 0) return std::nullopt;
    return LogMark{static_cast<std::uintmax_t>(info.st_size),
                   std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// The logs of the files `db` has attached, by schema.
std::map<std::string, LogMark> MarksOfLogs(sqlite3* db) {
    std::map<std::string, LogMark> marks;
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i)
        if (const auto mark = MarkOfLog(db, schema)) marks.emplace(schema, *mark);
    return marks;
}

// Whether the log of the attached database `schema` of `engine` is worth folding at the end of the process
// (see kLogFoldedAtExit): it holds something, and it has grown past kLogFoldedAtExit or shows the same as
// when `engine` opened its file. A write within the file system's time step that leaves the size as it was
// would look unwritten; folding is only a matter of time, never of what the files hold.
bool LogWorthFolding(const EngineConnection& engine, const char* schema) {
    const std::optional<LogMark> mark = MarkOfLog(engine.connection->Handle(), schema);
    if (!mark || mark->size == 0) return false;
    if (mark->size > kLogFoldedAtExit) return true;
    const auto at_open = engine.logs_at_open.find(schema);
    return at_open != engine.logs_at_open.end() && at_open->second == *mark;
}

// At the end of the process the kept connections are idle and nobody will take them again: each moves
// the write-ahead logs worth folding (LogWorthFolding) into the database files and truncates them, so that
// the next process to open the files has no long log to read back. It waits for no other process: a
// reader elsewhere keeps its part of the log, which that process checkpoints in turn.
// They leave the pool for it and are never closed (what they use may be gone by then); the list that
// holds them stays reachable to the end, so leak checkers do not count them.
void CheckpointKeptConnections() {
    Pool& pool = ThePool();
    static auto* leaving = new std::list<Kept>;
    {
        std::lock_guard lock(pool.mutex);
        leaving->splice(leaving->end(), pool.kept);
    }
    for (Kept& kept : *leaving) {
        if (!OfThisProcess(kept.engine)) continue;
        sqlite3* db = kept.engine.connection->Handle();
        sqlite3_busy_timeout(db, 0);
        Unlist(kept.engine);
        for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i)
            if (LogWorthFolding(kept.engine, schema))
                sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
}

}  // namespace

EngineConnection TakeEngineConnection(const ConnectionOptions& options) {
    Pool& pool = ThePool();
    std::list<Kept> taken;
    std::list<Kept> stale;
    {
        std::lock_guard lock(pool.mutex);
        TakeOutStale(pool, platform::CurrentClock().TickCount(), stale);
        for (auto it = pool.kept.rbegin(); it != pool.kept.rend(); ++it) {
            if (!SameOptions(it->engine.connection->Options(), options)) continue;
            taken.splice(taken.end(), pool.kept, std::next(it).base());
            break;
        }
    }
    Close(stale);
    if (!taken.empty()) {
        Kept& kept = taken.front();
        if (FilesUnreplaced(kept.engine)) {
            kept.engine.session->StartAfresh();
            return std::move(kept.engine);
        }
        // Files replaced on disk: the kept connection still reads the old ones.
        Close(taken);
    }
    EngineConnection engine;
    engine.connection = std::make_unique<SqliteConnection>(options);
    engine.session = std::make_unique<EmbeddedSession>(*engine.connection);
    engine.process = static_cast<pid_t>(platform::ThisProcessId());
    engine.logs_at_open = MarksOfLogs(engine.connection->Handle());
    return engine;
}

void ReleaseEngineConnection(EngineConnection engine) {
    if (!engine.connection || !engine.session) return;
    if (!OfThisProcess(engine)) return Abandon(std::move(engine));
    if (!Idle(engine)) return Unlist(engine);
    // Registered once the first connection is kept, after everything a connection uses was made, so it
    // runs before any of that is destroyed at exit.
    static const bool checkpoint_at_exit = std::atexit(CheckpointKeptConnections) == 0;
    (void)checkpoint_at_exit;
    Pool& pool = ThePool();
    std::list<Kept> dropped;  // closed outside the lock
    {
        std::lock_guard lock(pool.mutex);
        const std::uint32_t now = platform::CurrentClock().TickCount();
        TakeOutStale(pool, now, dropped);
        pool.kept.push_back(Kept{std::move(engine), now});
        while (pool.kept.size() > kConnectionsKept) dropped.splice(dropped.end(), pool.kept, pool.kept.begin());
    }
    Close(dropped);
}

void CloseKeptConnections() {
    Pool& pool = ThePool();
    std::list<Kept> closing;  // closed outside the lock
    {
        std::lock_guard lock(pool.mutex);
        closing.splice(closing.end(), pool.kept);
    }
    Close(closing);
}

}  // namespace qv::sqlite
