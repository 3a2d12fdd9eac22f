// Opening, attaching, preparing and error wording for the engine's SQLite connection. One thread at
// a time per connection.
#include "platform/sqlite/sqlite_connection.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/background_checkpoints.h"
#include "platform/sqlite/damaged_files.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/engine_start.h"
#include "platform/sqlite/file_keeper.h"
#include "platform/sqlite/functions.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;

namespace {

constexpr std::size_t kStatementCacheLimit = 200;
// SQLite's optimization bit of the Bloom filter (SQLITE_BloomFilter), for SQLITE_TESTCTRL_OPTIMIZATIONS.
constexpr int kBloomFilterOptimization = 0x00080000;
// The most of each file's pages a connection keeps in memory, in KiB.
constexpr int kPageCacheKib = 64 * 1024;
// The most of each file a connection maps into memory to read it (SQLite trims it to its own limit, 2 GB).
constexpr std::int64_t kMappedBytes = std::int64_t{1} << 31;
// See SetFilesReadThroughMaps.
std::atomic<bool> files_read_through_maps{false};
// How long a statement waits for another connection's lock before it reports the time-out.
constexpr std::chrono::milliseconds kBusyWait{30'000};
// SQLite virtual-machine steps between two readings of the clock while a deadline is set.
constexpr int kStepsPerClockReading = 10'000;
constexpr const char* kTimeoutMessage =
    "Timeout expired. The timeout period elapsed prior to completion of the operation.";

// The server's answer for a database a connection cannot use: missing, damaged, or a name that is no plain
// name (a database name becomes a file name, never a path); then, when there is a file, the file and why.
std::string CannotOpen(std::string_view database, const std::string& reason = {}) {
    std::string message =
        fmt::format("Cannot open database \"{}\" requested by the login. The login failed.", database);
    if (!reason.empty()) message += " (" + reason + ")";
    return message;
}

// The operating system's reason for the last failure on `db`; empty when it gave none.
std::string SystemReason(sqlite3* db) {
    const int error = sqlite3_system_errno(db);
    return error == 0 ? std::string() : std::error_code(error, std::generic_category()).message();
}

// `file` and SQLite's reason for the last failure on `db`, with the operating system's when it gave one.
std::string FileFailure(sqlite3* db, const std::filesystem::path& file) {
    std::string reason = file.string() + ": " + sqlite3_errmsg(db);
    if (const std::string system = SystemReason(db); !system.empty()) reason += " (" + system + ")";
    return reason;
}

}  // namespace

namespace {

// Whether `sql` names a catalogue table of tempdb, as the engine writes such names.
bool NamesTemporaryCatalog(std::string_view sql) {
    static const std::string kTemp = QuoteIdentifier(names::kTempDatabase) + ".";
    static const std::string kObjects = kTemp + std::string(names::kObjectsTable);
    static const std::string kColumns = kTemp + std::string(names::kColumnsTable);
    return sql.find(kObjects) != std::string_view::npos || sql.find(kColumns) != std::string_view::npos;
}

// SQLite's commit hook; 0 lets the commit go on.
int ShareWrittenVersions(void* connection) {
    static_cast<SqliteConnection*>(connection)->EndWriteTransaction();
    return 0;
}

}  // namespace

int Authorize(void* user, int action, const char* a, const char* b, const char* schema, const char* view) {
    auto* self = static_cast<SqliteConnection*>(user);
    if (action == SQLITE_FUNCTION && self->preparing_ && b) self->NoteCall(b);
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && a && self->counting_writes_)
        self->CountWrite(a);
    // An index made or dropped may change the order a reading of its table answers its rows in: a change of
    // the table by the name SQLite keeps it under, which for a table stored under an engine name is not the
    // name the catalogue counts its changes by.
    if ((action == SQLITE_CREATE_INDEX || action == SQLITE_DROP_INDEX) && b) self->CountObjectChange(b);
    if (action == SQLITE_READ && self->preparing_) {
        self->NoteRead(a, schema);
        // A column read through a view: the view's name is read as well.
        if (view) self->NoteRead(view, schema);
    }
    if (action == SQLITE_UPDATE && self->preparing_ && !view) self->preparing_->updates = true;
    if (action == SQLITE_INSERT && self->preparing_ && a && schema) {
        self->preparing_->insert_table = a;
        self->preparing_->insert_schema = schema;
    }
    return SQLITE_OK;
}

int WaitWhileBusy(void* user, int count) {
    auto* self = static_cast<SqliteConnection*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) self->busy_since_ = now;
    auto until = self->busy_since_ + kBusyWait;
    if (self->has_deadline_ && self->deadline_ < until) until = self->deadline_;
    if (now >= until) {
        self->busy_timed_out_ = true;
        return 0;  // SQLite answers SQLITE_BUSY
    }
    constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const auto delay = std::chrono::milliseconds(kDelaysMs[std::min<std::size_t>(count, std::size(kDelaysMs) - 1)]);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(delay, until - now));
    return 1;
}

int PastDeadline(void* user) {
    auto* self = static_cast<SqliteConnection*>(user);
    if (std::chrono::steady_clock::now() < self->deadline_) return 0;
    self->timed_out_ = true;
    return 1;  // SQLite stops the statement with SQLITE_INTERRUPT
}

namespace {

// Adds `table` to the tables a statement may write, unless it is there already.
void NoteTable(std::vector<std::string>& tables, const std::string& table) {
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
}

}  // namespace

void SetFilesReadThroughMaps(bool on) {
    files_read_through_maps.store(on, std::memory_order_relaxed);
}

bool IsBusy(int code) {
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

std::string QuoteIdentifier(std::string_view name) {
    // Built in one piece: the names quoted most (scratch tables, catalogue keys) hold no quote at all.
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (std::size_t from = 0;;) {
        const std::size_t quote = name.find('"', from);
        if (quote == name.npos) {
            out.append(name, from);
            break;
        }
        out.append(name, from, quote + 1 - from);
        out += '"';
        from = quote + 1;
    }
    out += '"';
    return out;
}

SqliteConnection::SqliteConnection(ConnectionOptions options) : options_(std::move(options)) {
    static std::atomic<std::uint64_t> opened{0};
    serial_ = ++opened;
    // Without SQLITE_OPEN_CREATE, which the attached files inherit: a client connection never makes a
    // database file.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    StartEngine();
    if (sqlite3_open_v2(":memory:", &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw ado::ProviderError("Cannot open the embedded database: " + message);
    }
    std::vector<std::filesystem::path> held;  // the files counted as open in this connection
    try {
        sqlite3_busy_handler(db_, WaitWhileBusy, this);
        // Any end of a transaction that wrote or was rolled back ends the data versions held for it.
        sqlite3_commit_hook(db_, ShareWrittenVersions, this);
        sqlite3_rollback_hook(
            db_, [](void* connection) { static_cast<SqliteConnection*>(connection)->ReleaseDataVersions(); }, this);
        sqlite3_extended_result_codes(db_, 1);
        // The logs are folded mostly beside the calls rather than inside the commit that fills them.
        CheckpointLogsInBackground(db_);
        // SQLite's Bloom filter on a join key hashes the text's bytes, not its collation: '2330  ' and '2330'
        // would never meet although the comparison calls them equal. The join still uses its automatic index.
        sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db_, kBloomFilterOptimization);
        sqlite3_set_authorizer(db_, Authorize, this);
        context_.main_database = options_.initial_catalog.empty() ? "Northwind" : options_.initial_catalog;
        context_.host_name = options_.host_name;
        context_.program_name = options_.program_name;
        RegisterRuntime(db_, &context_);
        // The main database first, then the fixed ones; a fixed name given as Initial Catalog in another
        // letter case keeps the fixed spelling.
        for (const char* fixed : kFixedDatabases)
            if (vb::ascii::EqualsNoCase(fixed, context_.main_database)) context_.main_database = fixed;
        context_.main_schema = SchemaOf(context_.main_database);
        std::vector<std::string> databases{context_.main_database};
        for (const char* fixed : kFixedDatabases)
            if (!vb::ascii::EqualsNoCase(fixed, context_.main_database)) databases.emplace_back(fixed);
        // Every file is checked before any is opened: a missing or damaged one leaves all of them untouched.
        // A file that this or another process has open already is live: SQLite keeps it whole. The files
        // count as held by this process from the check on, so that no other thread looks at them from outside
        // while this connection opens them.
        std::vector<std::filesystem::path> files;
        for (const auto& database : databases) {
            if (!PlainDatabaseName(database)) throw ado::ProviderError(CannotOpen(database));
            files.push_back(DatabaseFile(options_.folder, database));
        }
        HoldFilesInUse(files, [&](const std::filesystem::path& file) {
            if (const auto fault = UnheldDatabaseFileFault(file)) {
                const auto database = std::find(files.begin(), files.end(), file) - files.begin();
                throw ado::ProviderError(CannotOpen(databases[database], file.string() + ": " + *fault));
            }
        });
        held = std::move(files);
        for (const auto& database : databases) Attach(database);
        AttachTemporaryDatabase();
    } catch (...) {
        CloseCollators(context_);
        // A file that failed to open keeps its WAL as it is: closing must not fold it into the file.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db_);
        LetFilesGo(held);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, prepared] : cache_) sqlite3_finalize(prepared->statement);
    for (auto& [database, version] : data_versions_) sqlite3_finalize(version.statement);
    for (auto& [database, statement] : write_locks_) sqlite3_finalize(statement);
    // The files are held open elsewhere in the process first, so that this close is not the last on them.
    const std::vector<std::filesystem::path> files = AttachedFiles();
    KeepFilesOpen(options_.folder, files);
    sqlite3_close_v2(db_);
    LetFilesGo(files);
    CloseCollators(context_);
}

std::vector<std::filesystem::path> SqliteConnection::AttachedFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& database : databases_) files.push_back(DatabaseFile(options_.folder, database));
    return files;
}

std::optional<std::string> SqliteConnection::KnownDatabase(std::string_view name) const {
    if (vb::ascii::EqualsNoCase(name, names::kTempDatabase)) return std::string(names::kTempDatabase);
    for (const auto& database : databases_)
        if (vb::ascii::EqualsNoCase(database, name)) return database;
    return std::nullopt;
}

std::string SqliteConnection::SchemaOf(std::string_view database) {
    return vb::ascii::Lower(database);
}

void SqliteConnection::Attach(const std::string& database) {
    const std::string schema = SchemaOf(database);
    const std::filesystem::path file = DatabaseFile(options_.folder, database);
    const auto cannot_open = [&] { return CannotOpen(database, FileFailure(db_, file)); };
    // Looked at before SQLite opens it: a file replaced in between is told apart from the one opened.
    const std::optional<FileOnDisk> identity = FileOnDiskAt(file);
    sqlite3_stmt* attach = nullptr;
    const std::string sql = "ATTACH DATABASE ?1 AS " + QuoteIdentifier(schema);
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        const std::string path = file.string();
        sqlite3_bind_text(attach, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        const std::string failure = cannot_open();
        sqlite3_finalize(attach);
        throw ado::ProviderError(failure);
    }
    sqlite3_finalize(attach);
    databases_.push_back(database);
    attached_identities_.push_back(identity);
    const std::string s = QuoteIdentifier(schema);
    data_versions_[database].pragma = fmt::format("PRAGMA {}.data_version", s);
    // Reading the file the first time: a lock held too long is the time-out, anything else means the
    // file cannot serve as this database.
    auto first_value = [&](const std::string& query) {
        sqlite3_stmt* statement = nullptr;
        int step = sqlite3_prepare_v2(db_, query.c_str(), -1, &statement, nullptr);
        if (step == SQLITE_OK) step = sqlite3_step(statement);
        std::string value;
        if (step == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const std::string failure = step == SQLITE_ROW ? std::string() : IsBusy(step) ? LastError() : cannot_open();
        sqlite3_finalize(statement);
        if (step != SQLITE_ROW) throw ado::ProviderError(failure);
        return value;
    };
    // The engine's own files are in WAL already; a file made elsewhere is switched once.
    if (first_value(fmt::format("PRAGMA {}.journal_mode", s)) != "wal") {
        switch (SwitchToWal(db_, schema, std::chrono::steady_clock::now() + kBusyWait)) {
            case WalSwitch::kSwitched: break;
            case WalSwitch::kBusyTooLong: throw ado::ProviderError(kTimeoutMessage);
            case WalSwitch::kFailed: throw ado::ProviderError(cannot_open());
        }
    }
    // The catalogue tables are looked for in the schema that ATTACH read from the file in its own read
    // transaction, so the file is not read again for them; only where one seems missing is it read to tell.
    const auto tables = CatalogTables(schema);
    const bool all_attached = std::all_of(tables.begin(), tables.end(), [&](const std::string& table) {
        return sqlite3_table_column_metadata(db_, schema.c_str(), table.c_str(), nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr) == SQLITE_OK;
    });
    if (!all_attached && first_value(fmt::format("SELECT count(*) FROM {}.sqlite_master WHERE type = 'table' AND "
                                                 "name IN ('{}')",
                                                 s, fmt::join(tables, "', '"))) != std::to_string(tables.size()))
        throw ado::ProviderError(CannotOpen(database, file.string() + ": the engine's catalog tables are missing"));
    Exec(fmt::format("PRAGMA {}.synchronous=NORMAL", s));
    // Up to 64 MB of the file's pages stay in this connection's cache instead of SQLite's 2 MB: a day of a
    // back-test reads each stock's row of a daily table, one page a stock (8 MB a table for 2,000 stocks),
    // and the next day's rows mostly sit on the same pages. The cache grows only as pages are read, and
    // a commit of another connection still empties it at this one's next read.
    Exec(fmt::format("PRAGMA {}.cache_size=-{}", s, kPageCacheKib));
    if (schema == "master") connection_list_marked_ = ConnectionListTakesMarks(db_);
    // A file another process grows or cuts short is read through its map as it is then: SQLite maps it
    // anew when another connection changed it, and cuts a file short only while no reader can be reading
    // the pages cut off.
    if (files_read_through_maps.load(std::memory_order_relaxed))
        Exec(fmt::format("PRAGMA {}.mmap_size={}", s, kMappedBytes));
}

void SqliteConnection::AttachTemporaryDatabase() {
    Exec(fmt::format("ATTACH DATABASE ':memory:' AS {}", QuoteIdentifier(names::kTempDatabase)));
    empty_temp_schema_version_ = TemporarySchemaVersion();
}

void SqliteConnection::MakeTemporaryCatalog() {
    const std::string temp(names::kTempDatabase);
    const std::string objects(names::kObjectsTable);
    if (sqlite3_table_column_metadata(db_, temp.c_str(), objects.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK)
        return;
    const bool empty = TemporarySchemaVersion() == empty_temp_schema_version_;
    ExecDirect(CatalogDdl(temp, false));
    // A tempdb that held nothing before holds no #table now either.
    if (empty) empty_temp_schema_version_ = TemporarySchemaVersion();
}

std::int64_t SqliteConnection::TemporarySchemaVersion() {
    const StatementUse use(*this, fmt::format("PRAGMA {}.schema_version", QuoteIdentifier(names::kTempDatabase)));
    if (sqlite3_step(use.Statement()) != SQLITE_ROW) throw ado::ProviderError(LastError());
    return sqlite3_column_int64(use.Statement(), 0);
}

void SqliteConnection::ClearTemporaryDatabase() {
    // Every #table made in tempdb changes its schema version, and a transaction rolled back restores
    // it with the rows it wrote: a tempdb still at the version it had when it was made holds nothing.
    // Keeping it keeps the prepared statements too (detaching would finalize every one of them).
    if (TemporarySchemaVersion() == empty_temp_schema_version_) return;
    EvictStatements();
    Exec(fmt::format("DETACH DATABASE {}", QuoteIdentifier(names::kTempDatabase)));
    AttachTemporaryDatabase();
    // Made at once here: a TEMP view the connection keeps may read them, and naming the view names neither.
    MakeTemporaryCatalog();
    // Its objects are gone with it: every stamp that may have looked at one moves.
    CountAnyObjectChange();
}

std::optional<std::pair<std::string, std::string>> SqliteConnection::CachedInsertTarget(const std::string& sql) const {
    const auto found = cache_.find(sql);
    if (found == cache_.end()) return std::nullopt;
    found_last_ = {&found->first, found->second.get()};
    if (found->second->insert_table.empty()) return std::nullopt;
    return std::pair(found->second->insert_schema, found->second->insert_table);
}

PreparedStatement& SqliteConnection::Prepare(const std::string& sql) {
    busy_timed_out_ = false;
    ++statements_taken_;
    const FoundInCache found_last = std::exchange(found_last_, {});
    PreparedStatement* cached = found_last.sql && *found_last.sql == sql ? found_last.prepared : nullptr;
    if (!cached)
        if (const auto found = cache_.find(sql); found != cache_.end()) cached = found->second.get();
    if (cached) {
        if (cached->names_temporary_catalog) MakeTemporaryCatalog();
        for (const std::string& table : cached->written_tables) CountTableWrite(table);
        cached->last_use = statements_taken_;
        return *cached;
    }
    if (cache_.size() >= kStatementCacheLimit) EvictOldStatements();
    CountPrepare(sql);
    auto prepared = std::make_unique<PreparedStatement>();
    prepared->names_temporary_catalog = NamesTemporaryCatalog(sql);
    if (prepared->names_temporary_catalog) MakeTemporaryCatalog();
    prepared->last_use = statements_taken_;
    preparing_ = prepared.get();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &prepared->statement, &tail);
    preparing_ = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(prepared->statement);
        throw ado::ProviderError(LastError());
    }
    if (!prepared->statement) throw ado::ProviderError("Incorrect syntax near the end of the statement.");
    // One call runs one statement: a second one would silently not run.
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        sqlite3_finalize(prepared->statement);
        throw ado::ProviderError("The embedded engine runs one statement per call; the text holds more than one.");
    }
    return *cache_.emplace(sql, std::move(prepared)).first->second;
}

void SqliteConnection::CountWrite(std::string_view table) {
    const std::string key = vb::ascii::Lower(table);
    CountTableWrite(key);
    if (!preparing_) {
        // Outside Prepare while a statement is in use: SQLite may be compiling it again (see EndUse). Noted
        // once since the last use began, the name lies within the notes of every use still open.
        const auto since_last_use = recompile_writes_.begin() + static_cast<std::ptrdiff_t>(last_use_writes_from_);
        if (uses_open_ > 0 && std::find(since_last_use, recompile_writes_.end(), key) == recompile_writes_.end())
            recompile_writes_.push_back(key);
        return;
    }
    NoteTable(preparing_->written_tables, key);
}

void SqliteConnection::NoteRead(const char* table, const char* schema) {
    StatementReads& reads = preparing_->reads;
    NoteTable(reads.tables, vb::ascii::Lower(table ? table : ""));
    NoteTable(reads.schemas, schema ? schema : "");
}

StatementReads SqliteConnection::ReadsOf(const std::string& sql) {
    PreparedStatement noted;
    preparing_ = &noted;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &noted.statement, nullptr);
    preparing_ = nullptr;
    sqlite3_finalize(noted.statement);
    if (rc != SQLITE_OK) throw ado::ProviderError(LastError());
    return std::move(noted.reads);
}

void SqliteConnection::NoteCall(std::string_view function) {
    // SQLite's own functions that read the clock, draw random values or tell the connection's last changes.
    static constexpr std::string_view kVaryingBuiltIns[] = {
        "random",    "randomblob",   "changes",      "total_changes",    "last_insert_rowid",
        "date",      "time",         "datetime",     "julianday",        "strftime",
        "unixepoch", "current_date", "current_time", "current_timestamp"};
    const std::string name = vb::ascii::Lower(function);
    const auto& registered = context_.varying_functions;
    if (std::find(std::begin(kVaryingBuiltIns), std::end(kVaryingBuiltIns), name) != std::end(kVaryingBuiltIns) ||
        std::find(registered.begin(), registered.end(), name) != registered.end())
        preparing_->reads.varies = true;
}

void SqliteConnection::CountTableWrite(const std::string& table) {
    table_writes_.Note(table);
    // The catalog's own writes are counted by the name of the object they change.
    if (object_changes_open_ == 0 && (table == names::kObjectsTable || table == names::kColumnsTable))
        CountAnyObjectChange();
}

void SqliteConnection::CountAnyObjectChange() {
    object_changes_.NoteAny();
}

void SqliteConnection::CountObjectChange(std::string_view name) {
    object_changes_.Note(vb::ascii::Lower(name));
}

void SqliteConnection::BeginObjectChange(std::string_view name) {
    CountObjectChange(name);
    ++object_changes_open_;
}

void SqliteConnection::EndObjectChange() {
    --object_changes_open_;
}

std::string SqliteConnection::ObjectsStamp(std::span<const std::string> databases, std::span<const std::string> names) {
    // Written in place, without a text for each part: every statement served again reads a stamp or two.
    std::string stamp = std::to_string(serial_);
    for (const std::string& database : databases) {
        // tempdb is this connection's alone: its changes are counted below.
        if (database == names::kTempDatabase) continue;
        AppendStampPart(stamp, StampVersionOf(database));
    }
    AppendStampPart(stamp, object_changes_.Last(names));
    return stamp;
}

void SqliteConnection::ReleaseDataVersions() {
    data_versions_held_ = false;
    for (auto& [database, version] : data_versions_) version.held.reset();
}

void SqliteConnection::ShareHeldVersions(std::optional<std::chrono::steady_clock::time_point> read_at,
                                         bool only_written) {
    if (data_versions_held_) {
        const auto at = read_at.value_or(std::chrono::steady_clock::now());
        for (auto& [database, version] : data_versions_) {
            if (!version.held ||
                (only_written && sqlite3_txn_state(db_, SchemaOf(database).c_str()) != SQLITE_TXN_WRITE))
                continue;
            version.last = version.held;
            version.read_in_sharing = sharings_begun_;
            version.read_with_statements = statements_begun_;
            version.read_at = at;
        }
    }
    ReleaseDataVersions();
}

void SqliteConnection::EndWriteTransaction() {
    // The files the transaction wrote are as it leaves them: its write lock kept every other commit out.
    ShareHeldVersions(std::nullopt, true);
}

void SqliteConnection::BeginSharedReadings() {
    if (shared_readings_++ == 0) ++sharings_begun_;
}

void SqliteConnection::HoldVersionsForLookups() {
    ++lookup_holds_;
}

void SqliteConnection::ReleaseVersionsForLookups() {
    if (--lookup_holds_ > 0) return;
    for (auto& [database, version] : data_versions_) version.held_for_lookups.reset();
}

std::int64_t SqliteConnection::StampVersionOf(const std::string& database) {
    if (lookup_holds_ == 0) return DataVersionOf(database);
    const auto found = data_versions_.find(database);
    if (found == data_versions_.end()) return DataVersionOf(database);
    std::optional<std::int64_t>& held = found->second.held_for_lookups;
    if (!held) held = DataVersionOf(database);
    return *held;
}

void SqliteConnection::BeginRead() {
    Step("BEGIN");
    read_begun_at_ = std::chrono::steady_clock::now();
}

void SqliteConnection::LockForWriting(const std::string& database) {
    busy_timed_out_ = false;
    sqlite3_stmt*& statement = write_locks_[database];
    // Not counted as a write while it is compiled, nor when SQLite compiles it again as it runs (after a
    // schema change of its file).
    counting_writes_ = false;
    int rc = SQLITE_OK;
    if (!statement) {
        // A DELETE that matches no row begins a write transaction on its file and nowhere else.
        const std::string sql =
            fmt::format("DELETE FROM {}.{} WHERE 0", QuoteIdentifier(SchemaOf(database)), names::kObjectsTable);
        rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                                nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    counting_writes_ = true;
    const std::string failure = rc == SQLITE_DONE ? std::string() : LastError();
    if (statement) sqlite3_reset(statement);
    // A statement that failed to compile is compiled again next time (SQLite left none).
    if (!failure.empty()) throw ado::ProviderError(failure);
}

void SqliteConnection::EndRead() {
    // A statement interrupted within the transaction may have ended it already.
    if (sqlite3_get_autocommit(db_)) {
        ReleaseDataVersions();
        return;
    }
    try {
        Step("COMMIT");
    } catch (const ado::ProviderError&) {
        // A read transaction that cannot end is rolled back: it wrote nothing.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ReleaseDataVersions();
        return;
    }
    // Every statement of the transaction read the files as their versions held tell: the versions are
    // shared after its end as readings made when it began, the snapshots being no older.
    ShareHeldVersions(read_begun_at_, false);
}

ReadTransaction::ReadTransaction(SqliteConnection& connection) : connection_(connection) {
    if (!sqlite3_get_autocommit(connection_.Handle())) return;
    connection_.BeginRead();
    begun_ = true;
}

ReadTransaction::~ReadTransaction() {
    if (begun_) connection_.EndRead();
}

std::int64_t SqliteConnection::DataVersionOf(const std::string& database) {
    const auto found = data_versions_.find(database);
    if (found == data_versions_.end())
        return PragmaValue(fmt::format("PRAGMA {}.data_version", QuoteIdentifier(SchemaOf(database))));
    DataVersion& version = found->second;
    // Outside a transaction a reading reads the file, which another connection may have changed since the
    // last, unless it is shared (see BeginSharedReadings); a transaction that ended early (a failed statement
    // rolls it back) holds nothing any more.
    if (sqlite3_get_autocommit(db_)) {
        if (data_versions_held_) ReleaseDataVersions();
        if (shared_readings_ == 0) return *(version.last = ReadDataVersion(version));
        const auto now = std::chrono::steady_clock::now();
        if (version.last && version.read_in_sharing == sharings_begun_ &&
            version.read_with_statements == statements_begun_ && now - version.read_at < kVersionSharedFor)
            return *version.last;
        version.last = ReadDataVersion(version);
        version.read_in_sharing = sharings_begun_;
        version.read_with_statements = statements_begun_;
        version.read_at = now;
        return *version.last;
    }
    if (!version.held) {
        version.held = ReadDataVersion(version);
        data_versions_held_ = true;
    }
    return *(version.last = version.held);
}

std::optional<std::int64_t> SqliteConnection::LastDataVersion(const std::string& database) const {
    const auto found = data_versions_.find(database);
    return found == data_versions_.end() ? std::nullopt : found->second.last;
}

std::int64_t SqliteConnection::PragmaValue(const std::string& pragma) {
    const StatementUse use(*this, pragma);
    if (sqlite3_step(use.Statement()) != SQLITE_ROW) throw ado::ProviderError(LastError());
    return sqlite3_column_int64(use.Statement(), 0);
}

std::int64_t SqliteConnection::ReadDataVersion(DataVersion& version) {
    busy_timed_out_ = false;
    if (!version.statement) {
        CountPrepare(version.pragma);
        if (sqlite3_prepare_v3(db_, version.pragma.c_str(), static_cast<int>(version.pragma.size()),
                               SQLITE_PREPARE_PERSISTENT, &version.statement, nullptr) != SQLITE_OK) {
            const std::string failure = LastError();
            sqlite3_finalize(std::exchange(version.statement, nullptr));
            throw ado::ProviderError(failure);
        }
    }
    CountExecution(version.pragma);
    const bool read = sqlite3_step(version.statement) == SQLITE_ROW;
    const std::int64_t value = read ? sqlite3_column_int64(version.statement, 0) : 0;
    const std::string failure = read ? std::string() : LastError();
    sqlite3_reset(version.statement);
    if (!read) throw ado::ProviderError(failure);
    return value;
}

void SqliteConnection::Step(const std::string& sql) {
    const StatementUse use(*this, sql);
    const int rc = sqlite3_step(use.Statement());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw ado::ProviderError(LastError());
}

void SqliteConnection::Exec(const std::string& sql) {
    if (NamesTemporaryCatalog(sql)) MakeTemporaryCatalog();
    ExecDirect(sql);
}

void SqliteConnection::ExecDirect(const std::string& sql) {
    busy_timed_out_ = false;
    ++statements_begun_;
    ++Statements().direct;
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        throw ado::ProviderError(LastError());
    }
}

void SqliteConnection::EvictStatements() {
    found_last_ = {};
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second->users == 0) {
            sqlite3_finalize(it->second->statement);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void SqliteConnection::EvictOldStatements() {
    found_last_ = {};
    std::vector<std::uint64_t> uses;
    for (const auto& [sql, prepared] : cache_)
        if (prepared->users == 0) uses.push_back(prepared->last_use);
    if (uses.empty()) return;
    auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    const std::uint64_t kept_from = *middle;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second->users == 0 && it->second->last_use <= kept_from) {
            sqlite3_finalize(it->second->statement);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t SqliteConnection::BeginUse() {
    ++uses_open_;
    ++statements_begun_;
    return last_use_writes_from_ = recompile_writes_.size();
}

void SqliteConnection::EndUse(PreparedStatement& prepared, std::size_t writes_from, bool compiled_again) {
    // The tables written in SQL compiled outside Prepare since the use began, the statement's own among them
    // when SQLite compiled it again: it may write them each time it runs from now on.
    if (compiled_again)
        for (std::size_t i = writes_from; i < recompile_writes_.size(); ++i)
            NoteTable(prepared.written_tables, recompile_writes_[i]);
    if (--uses_open_ == 0) {
        recompile_writes_.clear();
        last_use_writes_from_ = 0;
    }
}

StatementUse::StatementUse(SqliteConnection& connection, const std::string& sql)
    : connection_(connection),
      prepared_(connection.Prepare(sql)),
      reprepares_(sqlite3_stmt_status(prepared_.statement, SQLITE_STMTSTATUS_REPREPARE, 0)),
      writes_from_(connection.BeginUse()) {
    ++prepared_.users;
    CountExecution(sql);
}

const StatementReads& StatementUse::Reads() {
    const int compiled = sqlite3_stmt_status(prepared_.statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (compiled != prepared_.reads_compilation) {
        prepared_.reads = connection_.ReadsOf(sqlite3_sql(prepared_.statement));
        prepared_.reads_compilation = compiled;
    }
    return prepared_.reads;
}

StatementUse::~StatementUse() {
    const int compiled_again = sqlite3_stmt_status(prepared_.statement, SQLITE_STMTSTATUS_REPREPARE, 0) - reprepares_;
    Statements().reprepares += static_cast<std::uint64_t>(compiled_again);
    connection_.EndUse(prepared_, writes_from_, compiled_again > 0);
    sqlite3_reset(prepared_.statement);
    // A statement without parameters (a pragma, a text with its values written in) has no binding to clear.
    if (sqlite3_bind_parameter_count(prepared_.statement) > 0) sqlite3_clear_bindings(prepared_.statement);
    --prepared_.users;
}

void SqliteConnection::Interrupt() {
    sqlite3_interrupt(db_);
}

void SqliteConnection::SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
    timed_out_ = false;
    has_deadline_ = deadline.has_value();
    if (deadline) deadline_ = *deadline;
    sqlite3_progress_handler(db_, deadline ? kStepsPerClockReading : 0, deadline ? PastDeadline : nullptr, this);
}

DeadlineScope::DeadlineScope(SqliteConnection& connection, long seconds) : connection_(connection) {
    if (seconds > 0) connection_.SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
}

std::string SqliteConnection::LastError(std::string_view failed_statement) const {
    const std::string message = sqlite3_errmsg(db_);
    const int code = sqlite3_extended_errcode(db_);
    auto after = [&](std::string_view prefix) -> std::optional<std::string> {
        if (message.rfind(prefix, 0) == 0) return message.substr(prefix.size());
        return std::nullopt;
    };
    if (auto table = after("no such table: ")) {
        const auto dot = table->find('.');
        return fmt::format("Invalid object name '{}'.", dot == std::string::npos ? *table : table->substr(dot + 1));
    }
    if (auto column = after("no such column: ")) {
        if (column->find('.') != std::string::npos)
            return fmt::format("The multi-part identifier \"{}\" could not be bound.", *column);
        return fmt::format("Invalid column name '{}'.", *column);
    }
    if (auto column = after("ambiguous column name: ")) return fmt::format("Ambiguous column name '{}'.", *column);
    // SQLite's parser takes fewer nested levels than the server's (about nine subqueries inside one another):
    // a deeper statement is refused in the server's words for one nested past its parser.
    if (message == "parser stack overflow") return std::string(tsql::kNestedTooDeeply);
    if (auto function = after("no such function: "))
        return fmt::format("'{}' is not a recognized built-in function name.", *function);
    if (message.rfind("near \"", 0) == 0 && message.size() > 22 &&
        message.compare(message.size() - 15, 15, "\": syntax error") == 0)
        return fmt::format("Incorrect syntax near '{}'.", message.substr(6, message.size() - 21));
    if (auto column = after("NOT NULL constraint failed: ")) {
        const auto dot = column->find('.');
        const std::string table = dot == std::string::npos ? std::string{} : column->substr(0, dot);
        const std::string name = dot == std::string::npos ? *column : column->substr(dot + 1);
        if (tsql::NameInMessages(table) != table)  // a table variable: named alone
            return fmt::format(
                "Cannot insert the value NULL into column '{}', table '{}'; column does not allow nulls. {} fails.",
                name, tsql::NameInMessages(table), failed_statement);
        return fmt::format(
            "Cannot insert the value NULL into column '{}', table '{}.dbo.{}'; column does not allow "
            "nulls. {} fails.",
            name, context_.main_database, table, failed_statement);
    }
    if (auto columns = after("UNIQUE constraint failed: ")) {
        const auto dot = columns->find('.');
        const std::string table = dot == std::string::npos ? *columns : columns->substr(0, dot);
        return fmt::format(
            "Cannot insert duplicate key row in object 'dbo.{}'. The duplicate key value is not "
            "unique.",
            table);
    }
    if (code == SQLITE_INTERRUPT && !context_.collation_failure.empty()) return context_.collation_failure;
    if (code == SQLITE_INTERRUPT) return timed_out_ ? kTimeoutMessage : "Operation cancelled by user.";
    // A lock that was not let go within the wait is the server's time-out, with the folder of the files and
    // who held it; a lock conflict SQLite reports at once keeps its own words.
    if (IsBusy(code) && busy_timed_out_)
        return std::string(kTimeoutMessage) + " (" + options_.folder.string() +
               ": another connection, of this program or another, held a database file's lock past the wait)";
    const int primary = code & 0xFF;
    // A damaged file is named: SQLite's words do not say which of the attached files it read.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        const std::string damaged = DamagedFiles(db_);
        return message + " (" + (damaged.empty() ? options_.folder.string() : damaged) + ")";
    }
    // A file that cannot be read or written (a full disk, a read-only folder) names the folder of the
    // database files and the operating system's reason.
    std::string system = SystemReason(db_);
    // A file that may not grow past the room left (SQLite's own check of the free pages) says so in the
    // operating system's words too.
    if (system.empty() && primary == SQLITE_FULL) system = std::error_code(ENOSPC, std::generic_category()).message();
    // SQLite opens a file it may not write read-only without a word: the folder tells why.
    if (system.empty() && primary == SQLITE_READONLY && ::access(options_.folder.c_str(), W_OK) != 0)
        system = std::error_code(errno, std::generic_category()).message();
    if (!system.empty() &&
        (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY))
        return message + " (" + options_.folder.string() + ": " + system + ")";
    return message;
}

}  // namespace qv::sqlite
