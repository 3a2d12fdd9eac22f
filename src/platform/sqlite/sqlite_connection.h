// One SQLite connection of the embedded engine: an empty in-memory main schema with every database
// file attached under its lower-case name (existing, whole files only; a connection never makes one),
// WAL and a wait for other connections' locks bounded by the command time-out, the T-SQL functions and collation
// registered, a cache of prepared statements, and SQLite's errors in the server's wording.
// One object per engine connection, used from one thread at a time.
#pragma once

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sqlite/connection_context.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/name_clock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::sqlite {

struct ConnectionOptions {
    std::filesystem::path folder;  // where "<name>.db" files live
    std::string initial_catalog = "Northwind";
    std::string host_name;
    std::string program_name;
};

// What a statement reads as SQLite compiled it: the tables and views it reads, in lower case, and the
// schemas they lie in ("main", "temp" or no schema included when it reads there), and whether it calls a
// function whose answer may differ between two runs over the same rows (the clock, random values, the
// connection's state).
struct StatementReads {
    std::vector<std::string> tables;
    std::vector<std::string> schemas;
    bool varies = false;
};

// A prepared statement kept for reuse, with the table its INSERT writes to (if any), every table it
// may write (its triggers' writes included), in lower case, and what it reads when it was prepared.
struct PreparedStatement {
    sqlite3_stmt* statement = nullptr;
    std::string insert_schema;
    std::string insert_table;
    bool updates = false;  // an UPDATE of a table of its own (a trigger's changes not counted)
    std::vector<std::string> written_tables;
    StatementReads reads;
    int reads_compilation = 0;             // SQLite's count of the statement's recompilations when `reads` were noted
    bool names_temporary_catalog = false;  // it reads or writes the catalogue tables of tempdb
    int users = 0;                         // StatementUse objects holding it; a used statement is never evicted
    std::uint64_t last_use = 0;            // when it was last taken, on the connection's count of preparations
};

class SqliteConnection {
public:
    explicit SqliteConnection(ConnectionOptions options);  // throws ado::ProviderError
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* Handle() const { return db_; }
    ConnectionContext& Context() { return context_; }
    const ConnectionOptions& Options() const { return options_; }

    // The canonical name of a database this connection may use ("Northwind", "D06", "master", or the
    // Initial Catalog as written), nothing for any other name. Compared ignoring case.
    std::optional<std::string> KnownDatabase(std::string_view name) const;
    // The schema of a known, attached database in emitted SQL ("northwind").
    static std::string SchemaOf(std::string_view database);
    // Every attached database by canonical name.
    const std::vector<std::string>& Databases() const { return databases_; }
    // The files of Databases() as they were just before this connection attached them, in the same order;
    // nothing for a file that was not there to look at then.
    const std::vector<std::optional<FileOnDisk>>& AttachedIdentities() const { return attached_identities_; }
    // Whether the attached master's list of open connections tells the rows that mark themselves in use.
    bool ConnectionListMarked() const { return connection_list_marked_; }

    // A cached prepared statement for `sql`, reset and with its bindings cleared. Hold it through a
    // StatementUse while it runs, so that no other preparation evicts it.
    PreparedStatement& Prepare(const std::string& sql);
    // The table an INSERT of `sql` writes ({schema, table}), as its compilation kept in the cache noted it;
    // nothing when `sql` is not in the cache or inserts into no table. Neither takes nor counts the statement.
    std::optional<std::pair<std::string, std::string>> CachedInsertTarget(const std::string& sql) const;
    // Runs SQL that returns no rows (may be several statements). Throws ado::ProviderError.
    void Exec(const std::string& sql);
    // Runs one statement that returns no rows through the cache of prepared statements. Throws
    // ado::ProviderError.
    void Step(const std::string& sql);

    // The server's wording of the connection's last SQLite error; a NULL refused by a NOT NULL column is
    // told as the failure of `failed_statement` (INSERT or UPDATE).
    std::string LastError(std::string_view failed_statement = "INSERT") const;

    // A text that stays the same while no object of `databases` (canonical names; tempdb among them)
    // named one of `names` could have changed: it names this connection and holds the data version of
    // each of those files (which moves with other connections' commits) and the last change this
    // connection made to an object of one of those names. Objects made or dropped under other names
    // leave it as it is.
    std::string ObjectsStamp(std::span<const std::string> databases, std::span<const std::string> names);
    // The ObjectsStamp of the one name `name` in the one database `database`.
    std::string ObjectsStamp(const std::string& database, const std::string& name) {
        return ObjectsStamp(std::span(&database, 1), std::span(&name, 1));
    }
    // Appends a comma and the decimal digits of the whole number `value` to `stamp`: one more part of an
    // objects stamp.
    template <class Number>
    static void AppendStampPart(std::string& stamp, Number value) {
        char digits[24];
        stamp += ',';
        stamp.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
    // Counts a change of the object `name` (a table, view or index, or the table an index belongs to) of
    // any database; the object and column tables written until EndObjectChange are written for it.
    void BeginObjectChange(std::string_view name);
    // Within a transaction (BEGIN, BEGIN IMMEDIATE, a read transaction) each file's data version is read once
    // and held until the transaction ends: the first reading of a file in it leaves the file's read
    // transaction open (BEGIN IMMEDIATE has opened it already), so no other connection's commit becomes
    // visible before the end, and this connection's own changes never move the version. Every end of a
    // transaction lets them go (SQLite's commit and rollback hooks, EndRead, a reading that finds none open).
    void ReleaseDataVersions();
    // SQLite's commit of a transaction that wrote: the data versions held for the files it wrote are shared
    // (see BeginSharedReadings) as readings made now, the others let go.
    void EndWriteTransaction();
    // Begins a read transaction (BEGIN); EndRead ends it (COMMIT, a ROLLBACK where that fails: it wrote
    // nothing) and lets the data versions held in it go. Outside any transaction.
    void BeginRead();
    // Within a transaction begun (BEGIN) and before anything of `database`'s file is read in it, takes that
    // file's write lock, waiting while another connection holds it, as BEGIN IMMEDIATE takes the lock of
    // every file. It writes nothing, so no table counts as written.
    void LockForWriting(const std::string& database);
    void EndRead();
    // From HoldVersionsForLookups until its ReleaseVersionsForLookups (they nest), ObjectsStamp reads each
    // file's data version once, for a run of look-ups that runs no statement: another connection's commit
    // in between is then seen by the look-ups after the run, as if it had come right after it. What a
    // look-up keeps under such a stamp was read no earlier than the stamp's version, so a later reading
    // that moved finds it stale. FileDataVersion still reads the file each time a statement has begun since
    // the last reading (see BeginSharedReadings): it tells whether anything changed between two readings.
    void HoldVersionsForLookups();
    void ReleaseVersionsForLookups();
    // From BeginSharedReadings until its EndSharedReadings (they nest: one batch's run), a file's data version
    // read outside a transaction answers the readings of that file after it while no statement has begun on
    // this connection since and the reading is younger than kVersionSharedFor: the checks a batch makes
    // before its next statement (its translation's settings, a table's identity) read each file once, as if
    // they all read it with the first. A reading made before the outermost BeginSharedReadings is never
    // shared, so a commit made between two batches (by another connection of the same thread, say) is
    // seen by the second. The versions a transaction held count as readings made at its end (EndRead,
    // EndWriteTransaction): no statement in it read anything newer.
    void BeginSharedReadings();
    void EndSharedReadings() { --shared_readings_; }
    void EndObjectChange();
    // The data version of the known, attached file of `database` (see ObjectsStamp).
    std::int64_t FileDataVersion(const std::string& database) { return DataVersionOf(database); }
    // The data version of the known, attached file of `database` as its last reading (by ObjectsStamp or
    // FileDataVersion) gave it; nothing before the first.
    std::optional<std::int64_t> LastDataVersion(const std::string& database) const;
    // Moves with every change of an object this connection counted (see BeginObjectChange).
    std::uint64_t ObjectClock() const { return object_changes_.Now(); }
    // Moves with every statement this connection takes to run (or SQLite compiles again) that may write a
    // table of one of `tables` (names compared ignoring case; in any database, the writes of its triggers
    // included): a table's rows can change on this connection only while this moves.
    std::uint64_t LastTableWrite(std::span<const std::string> tables) const { return table_writes_.Last(tables); }

    // What the connection read outside a transaction, with the check taken just before it was read (see
    // KeptOrRead in table_changes.cpp): while the check is the same, nothing it read has moved.
    template <class Value>
    struct Checked {
        std::string check;
        Value value;
    };
    // Rows of a reading of the files' object lists, by the reading's text, checked by the ObjectsStamp of its
    // file and names.
    std::unordered_map<std::string, Checked<std::vector<std::vector<std::string>>>>& KeptReadings() {
        return kept_readings_;
    }
    // Change stamps, by the names they were asked for, checked by the files' data versions and this
    // connection's object changes and writes of those names.
    std::unordered_map<std::string, Checked<std::string>>& KeptStamps() { return kept_stamps_; }

    // The state of the objects of one attached database file as a connection read it. `file` names the
    // file (its path and its identity on disk); `state` holds the token its change table drew, its schema
    // version (which every CREATE, DROP and ALTER moves, whoever makes it) and the counters of the
    // catalogue's object and column tables, which triggers move with every row written there. Two readings
    // of one file with equal states read the same committed objects.
    struct FileState {
        std::string file;
        std::string state;
        std::string database;            // as the connection names it
        std::int64_t data_version = 0;   // the connection's data version of the file just before the reading
        std::uint64_t object_clock = 0;  // the connection's ObjectClock then
    };
    // The last state read of each file, by canonical database name: it holds while the file's data version
    // and the connection's ObjectClock stay as they were.
    std::unordered_map<std::string, FileState>& KeptFileStates() { return kept_file_states_; }

    void Interrupt();
    // Drops every #table: the connection's tempdb starts empty.
    void ClearTemporaryDatabase();
    // Statements stop with the server's time-out error once `deadline` has passed (the clock is read
    // every few thousand SQLite steps); nothing: no limit. Setting it forgets an earlier time-out.
    void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline);

private:
    void Attach(const std::string& database);
    void AttachTemporaryDatabase();
    // Makes the catalogue tables of tempdb when they are missing. A new connection makes them at the first
    // statement that names them, not when it opens: most connections never make a #table. A transaction
    // rolled back may take them back, so they are looked for before every such statement.
    void MakeTemporaryCatalog();
    // Runs `sql` as Exec does, without looking at what it names.
    void ExecDirect(const std::string& sql);
    // The files of the attached databases.
    std::vector<std::filesystem::path> AttachedFiles() const;
    // The schema version of tempdb: it changes with every object made or dropped there.
    std::int64_t TemporarySchemaVersion();
    // Finalizes every cached statement nobody uses.
    void EvictStatements();
    // Finalizes the least recently taken half of the cached statements nobody uses, so that the
    // statements a connection runs again and again stay while those run once make room.
    void EvictOldStatements();

    ConnectionOptions options_;
    sqlite3* db_ = nullptr;
    ConnectionContext context_;
    std::vector<std::string> databases_;
    std::vector<std::optional<FileOnDisk>> attached_identities_;
    bool connection_list_marked_ = false;
    // A file's data version: the pragma that reads it (and that pragma compiled once it ran, read on every
    // question without the statement cache's look-up by text), its value while held, and the value read last.
    struct DataVersion {
        std::string pragma;
        sqlite3_stmt* statement = nullptr;
        std::optional<std::int64_t> held;
        std::optional<std::int64_t> last;
        std::optional<std::int64_t> held_for_lookups;
        // The last reading outside a transaction: the run of shared readings, the statements begun and the
        // time when it was made.
        std::uint64_t read_in_sharing = 0;
        std::uint64_t read_with_statements = 0;
        std::chrono::steady_clock::time_point read_at;
    };
    static constexpr std::chrono::microseconds kVersionSharedFor{1000};
    std::unordered_map<std::string, DataVersion> data_versions_;  // by canonical database name
    // Whether a transaction holds the data version of one file or more.
    bool data_versions_held_ = false;
    int lookup_holds_ = 0;                // the HoldVersionsForLookups not released yet
    int shared_readings_ = 0;             // the BeginSharedReadings not ended yet
    std::uint64_t sharings_begun_ = 0;    // the outermost BeginSharedReadings so far
    std::uint64_t statements_begun_ = 0;  // statements begun: StatementUse objects made, ExecDirect
    // The data version of `database` as ObjectsStamp gives it: the one held for look-ups, or DataVersionOf.
    std::int64_t StampVersionOf(const std::string& database);
    // The data version of `database`: read, or the value read earlier in the transaction while held.
    std::int64_t DataVersionOf(const std::string& database);
    // Reads one number that `pragma` returns.
    std::int64_t PragmaValue(const std::string& pragma);
    // Reads the file's data version through `version`'s own statement, compiled the first time.
    std::int64_t ReadDataVersion(DataVersion& version);
    // Makes the versions held (of every file, or only of those the transaction writes) their files' last
    // readings, shared as readings made at `read_at` (now when none), and lets them go.
    void ShareHeldVersions(std::optional<std::chrono::steady_clock::time_point> read_at, bool only_written);
    std::chrono::steady_clock::time_point read_begun_at_;  // when the last BeginRead began its transaction
    std::unordered_map<std::string, std::unique_ptr<PreparedStatement>> cache_;
    std::unordered_map<std::string, Checked<std::vector<std::vector<std::string>>>> kept_readings_;
    std::unordered_map<std::string, FileState> kept_file_states_;
    std::unordered_map<std::string, Checked<std::string>> kept_stamps_;
    std::uint64_t statements_taken_ = 0;          // Prepare calls, the clock of last_use
    std::int64_t empty_temp_schema_version_ = 0;  // tempdb's schema version when it was made
    // LockForWriting's statements, by canonical database name: prepared once, outside the statement cache.
    std::unordered_map<std::string, sqlite3_stmt*> write_locks_;
    bool counting_writes_ = true;             // false while a LockForWriting statement is compiled or run
    PreparedStatement* preparing_ = nullptr;  // the statement whose INSERT target the authorizer notes
    int uses_open_ = 0;                       // StatementUse objects alive
    // The cache entry CachedInsertTarget found last, for the Prepare of the same text that follows it (an
    // executed statement's): its text is compared, not hashed again. Forgotten by the next Prepare and by
    // every eviction.
    struct FoundInCache {
        const std::string* sql = nullptr;
        PreparedStatement* prepared = nullptr;
    };
    mutable FoundInCache found_last_;
    // The tables written in SQL compiled outside Prepare while a StatementUse is alive, in lower case; emptied
    // when the last one ends.
    std::vector<std::string> recompile_writes_;
    std::size_t last_use_writes_from_ = 0;  // where the notes of the use begun last start
    std::uint64_t serial_ = 0;              // this connection among every one the process opened
    // A StatementUse begins: answers where the tables written in SQL compiled outside Prepare from now on
    // are noted, for EndUse.
    std::size_t BeginUse();
    // A use of `prepared` that began at `writes_from` ends; `compiled_again` when SQLite compiled the
    // statement again meanwhile (its schema changed), which the authorizer sees outside Prepare: the tables
    // written in what was compiled outside Prepare since are noted as its own, so that each later run counts
    // them (a trigger made since on its table may write another).
    void EndUse(PreparedStatement& prepared, std::size_t writes_from, bool compiled_again);
    // Counts a statement that may write `table`, noting it on the statement being prepared.
    void CountWrite(std::string_view table);
    // Notes on the statement being prepared that it reads `table` (or a view of that name) of `schema`.
    void NoteRead(const char* table, const char* schema);
    // Notes on the statement being prepared that it calls `function`.
    void NoteCall(std::string_view function);
    // What `sql` reads as SQLite compiles it now, from a preparation of its own that is not kept.
    StatementReads ReadsOf(const std::string& sql);
    // Counts a statement that may write the lower-case `table` (see LastTableWrite): one that writes the
    // catalog's object or column table outside BeginObjectChange may change any object.
    void CountTableWrite(const std::string& table);
    // Object changes by the name of the object; a change that may concern any name (the object or column
    // table written outside BeginObjectChange, tempdb emptied) counts for all. A stamp holds the latest
    // change of its names, which only a change of one of them can move.
    NameClock object_changes_;
    // Statements taken that may write a table, by the table's name, on a clock of their own.
    NameClock table_writes_;
    int object_changes_open_ = 0;  // BeginObjectChange calls not yet ended
    // Counts a change that may concern any object.
    void CountAnyObjectChange();
    // Counts a change of the object `name` of any database.
    void CountObjectChange(std::string_view name);
    std::chrono::steady_clock::time_point deadline_;
    bool has_deadline_ = false;
    bool timed_out_ = false;  // the last interruption came from the deadline, not from Interrupt()
    std::chrono::steady_clock::time_point busy_since_;  // when the current wait for a lock began
    bool busy_timed_out_ = false;                       // the last statement gave up waiting for a lock
    friend class StatementUse;
    friend int Authorize(void*, int, const char*, const char*, const char*, const char*);
    friend int PastDeadline(void*);
    friend int WaitWhileBusy(void*, int);
};

// A command's time limit while it lives: `seconds` from now (0: none), no limit again afterwards.
class DeadlineScope {
public:
    DeadlineScope(SqliteConnection& connection, long seconds);
    ~DeadlineScope() { connection_.SetDeadline(std::nullopt); }
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

private:
    SqliteConnection& connection_;
};

// A cached statement in use: safe from eviction, reset with its bindings cleared when done. Counted in
// the thread's StatementTally as one execution, with the times SQLite compiled it again meanwhile.
class StatementUse {
public:
    StatementUse(SqliteConnection& connection, const std::string& sql);
    ~StatementUse();
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    sqlite3_stmt* Statement() const { return prepared_.statement; }
    const PreparedStatement& Prepared() const { return prepared_; }
    // What the statement reads as SQLite compiled it last: noted again when SQLite compiled it since it was
    // prepared (a schema change may have changed what its names stand for).
    const StatementReads& Reads();

private:
    SqliteConnection& connection_;
    PreparedStatement& prepared_;
    int reprepares_;           // SQLite's count of the statement's recompilations when the use began
    std::size_t writes_from_;  // SqliteConnection::BeginUse's answer
};

// The reads made while it lives, in one read transaction when no transaction is open: each file they read is
// locked once, and its data version is read once for all of them (see ReleaseDataVersions).
class ReadTransaction {
public:
    explicit ReadTransaction(SqliteConnection& connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SqliteConnection& connection_;
    bool begun_ = false;
};

// Shares the data-version readings of `connection` while it lives (see SqliteConnection::BeginSharedReadings).
class SharedVersionReadings {
public:
    explicit SharedVersionReadings(SqliteConnection& connection) : connection_(connection) {
        connection_.BeginSharedReadings();
    }
    ~SharedVersionReadings() { connection_.EndSharedReadings(); }
    SharedVersionReadings(const SharedVersionReadings&) = delete;
    SharedVersionReadings& operator=(const SharedVersionReadings&) = delete;

private:
    SqliteConnection& connection_;
};

// A change of one object while it lives (see SqliteConnection::BeginObjectChange).
class ObjectChange {
public:
    ObjectChange(SqliteConnection& connection, std::string_view name) : connection_(connection) {
        connection_.BeginObjectChange(name);
    }
    ~ObjectChange() { connection_.EndObjectChange(); }
    ObjectChange(const ObjectChange&) = delete;
    ObjectChange& operator=(const ObjectChange&) = delete;

private:
    SqliteConnection& connection_;
};

// Whether the engine connections this process opens from now on read their files' own pages through a
// shared memory map of each file instead of a read() each into a page buffer of the heap (pages in the WAL
// are read as before). Off unless a program turns it on: it pays in a process that runs one command and
// ends, whose heap is new, so that each page read into it costs a new page of memory besides the read,
// while a map costs one page fault for a run of pages already in the system's cache. In a process that
// opens connection after connection, each new map faults on every page again, where a read into memory an
// earlier connection freed costs less. Any thread.
void SetFilesReadThroughMaps(bool on);

// Whether an SQLite result code says another connection holds a lock.
bool IsBusy(int code);

// Quotes an SQL identifier with double quotes.
std::string QuoteIdentifier(std::string_view name);

}  // namespace qv::sqlite
