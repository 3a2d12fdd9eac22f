// The change counters of watched tables in each database file (see table_changes.h). The connection's
// thread.
#include "platform/sqlite/table_changes.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/kept_tables.h"
#include "platform/sqlite/shared_objects.h"
#include "platform/system/thread_state.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

constexpr const char* kChangesTable = "tsql_changes";
constexpr const char* kTriggerEvents[] = {"INSERT", "UPDATE", "DELETE"};

// `names` as an SQL list of texts, for IN.
std::string ListOf(const std::set<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + tsql::QuoteText(name);
    return list;
}

// The texts of a stamp's two readings of one file: its objects of the stamped names, and the counters of the
// watched tables.
struct StampReadings {
    std::string objects;
    std::string counters;
};

// The stamp's readings built by this thread, by file and names; past this many they start afresh.
struct BuiltStampReadings {
    std::unordered_map<std::string, StampReadings> by_names;
};
constexpr std::size_t kStampReadingsKept = 64;

// The readings of the file of SQLite schema `schema` for the `watched` tables and `both` (those and the named
// objects), built once per thread for each file and set of names: the names are the same on every call.
const StampReadings& ReadingsOf(const std::string& schema, const std::set<std::string>& watched,
                                const std::set<std::string>& both) {
    std::string key = schema;
    for (const std::set<std::string>* list : {&watched, &both}) {
        key += '\0';
        for (const std::string& name : *list) key += name + '\1';
    }
    auto& built = ThreadState<BuiltStampReadings>().by_names;
    if (const auto found = built.find(key); found != built.end()) return found->second;
    if (built.size() >= kStampReadingsKept) built.clear();
    const std::string s = QuoteIdentifier(schema);
    // The file's tables and triggers and the catalog's objects of those names, in one reading. Every name
    // compares without case (NOCASE, as lower() compares ASCII letters): the catalog's through its index, the
    // schema's against lists that SQLite sorts once per reading, where a chain of comparisons would cost each
    // row of the file's schema one comparison a name.
    StampReadings readings{
        fmt::format("SELECT type, lower(name), lower(tbl_name) FROM {0}.sqlite_master "
                    "WHERE (type = 'table' AND name COLLATE NOCASE IN ({2})) "
                    "OR (type = 'trigger' AND tbl_name COLLATE NOCASE IN ({3})) "
                    "UNION ALL SELECT 'object', lower(name), xtype FROM {0}.{1} "
                    "WHERE name COLLATE NOCASE IN ({2}) AND {4}",
                    s, names::kObjectsTable, ListOf(both), ListOf(watched), IsObjectRow()),
        fmt::format("SELECT name, changes FROM {}.{} WHERE name IN ('', {})", s, kChangesTable, ListOf(watched))};
    return built.emplace(std::move(key), std::move(readings)).first->second;
}

// Runs `sql` and answers its rows, every column as text.
std::vector<std::vector<std::string>> Rows(SqliteConnection& connection, const std::string& sql) {
    const StatementUse use(connection, sql);
    std::vector<std::vector<std::string>> rows;
    for (;;) {
        const int rc = sqlite3_step(use.Statement());
        if (rc == SQLITE_DONE) return rows;
        if (rc != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(use.Statement()); ++i) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(use.Statement(), i));
            row.emplace_back(value ? value : "");
        }
    }
}

// Readings kept per connection in each of its maps at most; past this many a map starts afresh.
constexpr std::size_t kReadingsKept = 64;

// The value kept in `kept` by `key`, while `check` is the one it was kept with.
template <class Value>
std::optional<Value> StillKept(const std::unordered_map<std::string, SqliteConnection::Checked<Value>>& kept,
                               const std::string& key, const std::string& check) {
    if (const auto found = kept.find(key); found != kept.end() && found->second.check == check)
        return found->second.value;
    return std::nullopt;
}

// What `read` reads outside a transaction, served from `kept` by `key` while `check` (taken before the
// reading: a change meanwhile moves the next check) is the one it was kept with; nothing is kept when `read`
// gives nothing.
template <class Value, class Read>
std::optional<Value> KeptOrRead(std::unordered_map<std::string, SqliteConnection::Checked<Value>>& kept,
                                std::string key, std::string check, Read read) {
    if (std::optional<Value> served = StillKept(kept, key, check)) return served;
    std::optional<Value> value = read();
    if (!value) return value;
    if (kept.size() >= kReadingsKept) kept.clear();
    kept.insert_or_assign(std::move(key), SqliteConnection::Checked<Value>{std::move(check), *value});
    return value;
}

// The rows of `sql`, a reading of the object list of `database` for `names`, kept from this connection's
// last reading of it while its stamp stays (no other connection committed to the file and this one changed
// no object of those names since). A reading inside a transaction is neither kept nor served from one kept:
// a rollback takes back changes this connection counted.
std::vector<std::vector<std::string>> ObjectRows(SqliteConnection& connection, const std::string& database,
                                                 const std::vector<std::string>& names, const std::string& sql) {
    if (!sqlite3_get_autocommit(connection.Handle())) return Rows(connection, sql);
    return *KeptOrRead(connection.KeptReadings(), sql, connection.ObjectsStamp(std::span(&database, 1), names), [&] {
        // Another connection of the process may have read it from the file as it is now.
        return std::optional(SharedOrRead(connection,
                                          ObjectsFileState(connection, database, connection.LastDataVersion(database)),
                                          sql, [&] { return Rows(connection, sql); }));
    });
}

// Gives `table` of `schema` the triggers that count its rows, and moves its counter, in one transaction.
void Watch(SqliteConnection& connection, const std::string& schema, const std::string& table) {
    const std::string s = QuoteIdentifier(schema);
    const std::string key = tsql::QuoteText(vb::ascii::Lower(table));
    // A schema change of this connection's, so that what it kept of the file is read again.
    const ObjectChange change(connection, table);
    // A counter moves by one per row a statement touches; the upsert keeps one row per table.
    const std::string count = fmt::format(
        "INSERT INTO {} (name, changes) VALUES ({}, 1) ON CONFLICT(name) DO UPDATE SET changes = changes + 1;",
        kChangesTable, key);
    std::string ddl = fmt::format(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS {0}.{1}(name TEXT PRIMARY KEY, changes INTEGER NOT NULL);"
        // The file's token: a file made anew starts with another one.
        "INSERT OR IGNORE INTO {0}.{1} (name, changes) VALUES ('', random());",
        s, kChangesTable);
    for (const char* event : kTriggerEvents)
        ddl += fmt::format("CREATE TRIGGER IF NOT EXISTS {}.{} AFTER {} ON {} BEGIN {} END;", s,
                           QuoteIdentifier(std::string(kChangesTable) + "." + table + "." + event), event,
                           QuoteIdentifier(table), count);
    // The table may have been written while nothing counted.
    ddl += fmt::format(
        "INSERT INTO {0}.{1} (name, changes) VALUES ({2}, 1) ON CONFLICT(name) DO UPDATE SET changes = changes + 1;"
        "COMMIT;",
        s, kChangesTable, key);
    try {
        connection.Exec(ddl);
    } catch (const ado::ProviderError&) {
        if (!sqlite3_get_autocommit(connection.Handle())) connection.Exec("ROLLBACK");
        throw;
    }
}

// The catalogue's tables whose rows the file state counts.
constexpr std::string_view kCatalogTables[] = {names::kObjectsTable, names::kColumnsTable};

// The file of `schema` as "path|device:inode"; nothing for an in-memory database or a file gone.
std::optional<std::string> FileIdentity(sqlite3* db, const std::string& schema) {
    const char* file = sqlite3_db_filename(db, schema.c_str());
    struct stat info {};
    if (file == nullptr || *file == '\0' || ::stat(file, &info) != 0) return std::nullopt;
    return fmt::format("{}|{}:{}", file, info.st_dev, info.st_ino);
}

// The files and schema versions at which the catalogue tables were seen with all their counting triggers:
// dropping one moves the schema version. Any thread.
class CountedFiles {
public:
    bool Seen(const std::string& key) {
        std::lock_guard lock(mutex_);
        return seen_.contains(key);
    }
    void Add(std::string key) {
        std::lock_guard lock(mutex_);
        if (seen_.size() >= 256) seen_.clear();
        seen_.insert(std::move(key));
    }

private:
    std::mutex mutex_;
    std::set<std::string> seen_;
};

CountedFiles& Counted() {
    static auto* counted = new CountedFiles;  // never destroyed: connections may read during exit
    return *counted;
}

// Whether every counting trigger of the catalogue tables of `schema` is there.
bool CatalogTablesCounted(SqliteConnection& connection, const std::string& schema) {
    std::set<std::string> triggers;
    for (const std::string_view table : kCatalogTables)
        for (const char* event : kTriggerEvents)
            triggers.insert(std::string(kChangesTable) + "." + std::string(table) + "." + event);
    const auto rows = Rows(connection, fmt::format("SELECT count(*) FROM {}.sqlite_master WHERE type = 'trigger' "
                                                   "AND name IN ({})",
                                                   QuoteIdentifier(schema), ListOf(triggers)));
    return rows.size() == 1 && rows[0][0] == std::to_string(triggers.size());
}

// Whether `database` is the connection's own, where its statements read the tables they name without a
// database.
bool OwnDatabase(SqliteConnection& connection, const std::string& database) {
    return SqliteConnection::SchemaOf(database) == SqliteConnection::SchemaOf(connection.Context().main_database);
}

// The stamp of `tables` and `objects` as the files hold it now (see TableChangeStamp), read from them: the
// watched tables in the connection's own database, the named objects in every one.
std::optional<std::string> ReadTableChangeStamp(SqliteConnection& connection, const std::vector<std::string>& tables,
                                                const std::vector<std::string>& objects) {
    std::set<std::string> watched_names;
    for (const std::string& table : tables) watched_names.insert(vb::ascii::Lower(table));
    std::set<std::string> named;
    for (const std::string& object : objects) named.insert(vb::ascii::Lower(object));
    std::string stamp;
    for (const std::string& database : connection.Databases()) {
        const bool own = OwnDatabase(connection, database);
        if (!own && named.empty()) continue;
        const std::set<std::string> watched = own ? watched_names : std::set<std::string>();
        std::set<std::string> both = watched;
        both.insert(named.begin(), named.end());
        const std::vector<std::string> stamped_names(both.begin(), both.end());
        const std::string schema = SqliteConnection::SchemaOf(database);
        const StampReadings& readings = ReadingsOf(schema, watched, both);
        const std::string& reading = readings.objects;
        const auto rows = ObjectRows(connection, database, stamped_names, reading);
        std::map<std::string, int> triggers;  // watched table -> its counting triggers
        std::vector<std::string> watched_here;
        std::set<std::string> watched_objects;  // watched tables the catalogue records
        std::set<std::string> parts;
        for (const auto& row : rows) {
            const std::string& type = row[0];
            const std::string& name = row[1];
            if (type == "table") {
                if (watched.count(name) > 0) watched_here.push_back(name);
                if (named.count(name) > 0) parts.insert(name);
            } else if (type == "trigger") {
                if (watched.count(row[2]) > 0 && name.rfind(kChangesTable + std::string("."), 0) == 0)
                    ++triggers[row[2]];
            } else {
                // A view's rows come from other tables, which nothing here watches.
                if (row[2] == "V" && watched.count(name) > 0) return std::nullopt;
                if (watched.count(name) > 0) watched_objects.insert(name);
                if (named.count(name) > 0) parts.insert(name);
            }
        }
        // A watched table stored in a table of another name (one kept for reuse) has no triggers counting it.
        for (const std::string& table : watched_objects)
            if (std::find(watched_here.begin(), watched_here.end(), table) == watched_here.end()) return std::nullopt;
        for (const std::string& table : watched_here) {
            if (triggers[table] == static_cast<int>(std::size(kTriggerEvents))) continue;
            // Triggers made inside a caller's transaction would go with its rollback.
            if (!sqlite3_get_autocommit(connection.Handle())) return std::nullopt;
            // The reading kept no longer lists the file's triggers.
            connection.KeptReadings().erase(reading);
            try {
                Watch(connection, schema, table);
            } catch (const ado::ProviderError&) {
                return std::nullopt;
            }
        }
        if (!watched_here.empty())
            for (const auto& row : Rows(connection, readings.counters)) parts.insert(row[0] + "=" + row[1]);
        stamp += schema + ":";
        for (const std::string& part : parts) stamp += part + ",";
        stamp += ";";
    }
    return stamp;
}

// What a stamp of `tables` and `objects` read from the files depends on besides their committed rows and
// objects: the data version of each file, which other connections' commits move, and this connection's
// changes of an object and writes of a table of those names.
std::string StampCheck(SqliteConnection& connection, const std::vector<std::string>& tables,
                       const std::vector<std::string>& objects) {
    std::vector<std::string> names = tables;
    names.insert(names.end(), objects.begin(), objects.end());
    // Only the files the stamp reads: the connection's own for the watched tables, every one for objects.
    std::vector<std::string> databases;
    for (const std::string& database : connection.Databases())
        if (!objects.empty() || OwnDatabase(connection, database)) databases.push_back(database);
    return connection.ObjectsStamp(databases, names) + "," + std::to_string(connection.LastTableWrite(tables));
}

// The key a stamp of `tables` and `objects` is kept under on a connection.
std::string StampKey(const std::vector<std::string>& tables, const std::vector<std::string>& objects) {
    std::string key;
    for (const std::vector<std::string>* list : {&tables, &objects}) {
        for (const std::string& name : *list) key += name + '\1';
        key += '\0';
    }
    return key;
}

}  // namespace

std::optional<FileState> ObjectsFileState(SqliteConnection& connection, const std::string& database,
                                          std::optional<std::int64_t> version_read) {
    if (database == names::kTempDatabase) return std::nullopt;
    const std::string schema = SqliteConnection::SchemaOf(database);
    sqlite3* db = connection.Handle();
    auto& kept = connection.KeptFileStates();
    for (bool made_counters = false;; made_counters = true) {
        if (sqlite3_txn_state(db, schema.c_str()) == SQLITE_TXN_WRITE) return std::nullopt;
        FileState result;
        result.database = database;
        // Once the counters were made the version is read again.
        result.data_version = version_read && !made_counters ? *version_read : connection.FileDataVersion(database);
        result.object_clock = connection.ObjectClock();
        // Every schema change this connection makes to a file counts as an object change.
        if (const auto found = kept.find(database); found != kept.end() &&
                                                    found->second.data_version == result.data_version &&
                                                    found->second.object_clock == result.object_clock)
            return found->second;
        const std::optional<std::string> file = FileIdentity(db, schema);
        if (!file) return std::nullopt;
        result.file = *file;
        const std::string s = QuoteIdentifier(schema);
        try {
            const std::string version = Rows(connection, fmt::format("PRAGMA {}.schema_version", s)).at(0).at(0);
            // The token first, then each catalogue table's counter.
            const auto counters = Rows(
                connection, fmt::format("SELECT name, changes FROM {}.{} WHERE name IN ('', '{}', '{}') ORDER BY name",
                                        s, kChangesTable, kCatalogTables[0], kCatalogTables[1]));
            result.state = version;
            for (const auto& row : counters) result.state += "," + row[0] + "=" + row[1];
            if (counters.size() == std::size(kCatalogTables) + 1) {
                // The triggers are part of the schema: seen once, they stay while its version does.
                const std::string seen = result.file + "|" + version + "|" + counters[0][1];
                if (Counted().Seen(seen) || CatalogTablesCounted(connection, schema)) {
                    Counted().Add(seen);
                    kept.insert_or_assign(database, result);
                    return result;
                }
            }
        } catch (const ado::ProviderError&) {
            // No change table yet, or the file cannot be read now.
        }
        // Triggers made inside a caller's transaction would go with its rollback.
        if (made_counters || !sqlite3_get_autocommit(db)) return std::nullopt;
        try {
            for (const std::string_view table : kCatalogTables) Watch(connection, schema, std::string(table));
        } catch (const ado::ProviderError&) {
            return std::nullopt;
        }
    }
}

bool StillCurrent(SqliteConnection& connection, const FileState& state) {
    const std::string schema = SqliteConnection::SchemaOf(state.database);
    return sqlite3_txn_state(connection.Handle(), schema.c_str()) != SQLITE_TXN_WRITE &&
           connection.ObjectClock() == state.object_clock &&
           connection.FileDataVersion(state.database) == state.data_version;
}

std::optional<std::string> TableChangeStamp(SqliteConnection& connection, const std::vector<std::string>& tables,
                                            const std::vector<std::string>& objects) {
    // Inside a transaction a rollback may take back what this connection wrote: the stamp is read each time.
    if (!sqlite3_get_autocommit(connection.Handle())) return ReadTableChangeStamp(connection, tables, objects);
    return KeptOrRead(connection.KeptStamps(), StampKey(tables, objects), StampCheck(connection, tables, objects),
                      [&] { return ReadTableChangeStamp(connection, tables, objects); });
}

std::optional<std::string> KeptTableChangeStamp(SqliteConnection& connection, const std::vector<std::string>& tables,
                                                const std::vector<std::string>& objects) {
    // A transaction that wrote may be rolled back, taking back what this connection wrote and counted.
    if (sqlite3_txn_state(connection.Handle(), nullptr) == SQLITE_TXN_WRITE) return std::nullopt;
    return StillKept(connection.KeptStamps(), StampKey(tables, objects), StampCheck(connection, tables, objects));
}

}  // namespace qv::sqlite
