// tsql::Session on the embedded SQLite connection. One thread at a time per session.
#include "platform/sqlite/session.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/duplicate_key_value.h"
#include "platform/sqlite/shared_objects.h"
#include "platform/sqlite/variant_values.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/scratch_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace {

// Tables FindObject keeps at most per connection; past this many it starts afresh.
constexpr std::size_t kTablesKept = 256;

// The key of the table `name` of the known database `database` among the tables FindObject keeps.
std::string KeptTableKey(std::string_view database, std::string_view name) {
    std::string key;
    key.reserve(database.size() + 1 + name.size());
    return key.append(database).append(1, '\n').append(name);
}

// The object `found`, as FindObject hands it out.
tsql::FoundObject Shared(std::optional<tsql::TableSchema> found) {
    return found ? std::make_shared<const tsql::TableSchema>(std::move(*found)) : nullptr;
}

// The furthest IDENTITY value (highest, or lowest for a falling one) an INSERT into one table wrote while it
// ran, seen row by row, so the values it took are known even when it fails and SQLite takes its rows back.
class IdentityWatch {
public:
    IdentityWatch(sqlite3* db, std::string schema, std::string table, std::int64_t increment)
        : db_(db), schema_(std::move(schema)), table_(std::move(table)), rising_(increment > 0) {
        sqlite3_update_hook(db_, &IdentityWatch::Seen, this);
    }
    ~IdentityWatch() { sqlite3_update_hook(db_, nullptr, nullptr); }
    IdentityWatch(const IdentityWatch&) = delete;
    IdentityWatch& operator=(const IdentityWatch&) = delete;

    std::optional<std::int64_t> Last() const { return last_; }

private:
    static void Seen(void* self, int operation, const char* database, const char* table, sqlite3_int64 rowid) {
        auto* watch = static_cast<IdentityWatch*>(self);
        if (operation != SQLITE_INSERT || !vb::ascii::EqualsNoCase(watch->schema_, database) ||
            !vb::ascii::EqualsNoCase(watch->table_, table))
            return;
        const std::int64_t row = rowid;
        const std::int64_t last = watch->last_.value_or(row);
        watch->last_ = watch->rising_ ? std::max(last, row) : std::min(last, row);
    }

    sqlite3* db_;
    std::string schema_;
    std::string table_;
    bool rising_;
    std::optional<std::int64_t> last_;
};

// Binds `value`, a kept copy that outlives the statement's use, as sqlite3_bind_value binds it, but numbers
// by value and a text by pointer to the copy's own bytes instead of a new copy of them. Blobs (zero-filled
// ones among them) are bound by sqlite3_bind_value itself.
void BindKeptValue(sqlite3_stmt* statement, int index, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: sqlite3_bind_int64(statement, index, sqlite3_value_int64(value)); break;
        case SQLITE_FLOAT: sqlite3_bind_double(statement, index, sqlite3_value_double(value)); break;
        case SQLITE_NULL: sqlite3_bind_null(statement, index); break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            sqlite3_bind_text(statement, index, text, sqlite3_value_bytes(value), SQLITE_STATIC);
            break;
        }
        default: sqlite3_bind_value(statement, index, value);
    }
}

}  // namespace

std::string EmbeddedSession::MainDatabase() const {
    return connection_.Context().main_database;
}

bool EmbeddedSession::HasDatabase(std::string_view database) {
    const std::optional<std::string> known = connection_.KnownDatabase(database);
    if (known) databases_looked_up_.insert(*known);
    databases_answered_.insert_or_assign(std::string(database), known.has_value());
    return known.has_value();
}

std::vector<std::string> EmbeddedSession::IndexLeads(const tsql::TableSchema& table) {
    return catalog_.IndexLeads(table);
}

std::optional<std::string> EmbeddedSession::ObjectListTable(const tsql::TableSchema& object) {
    return catalog_.ObjectListTable(object);
}

bool EmbeddedSession::MayListName(const std::string& database, std::string_view name) {
    return catalog_.MayListName(database, name);
}

bool EmbeddedSession::SurelyListsName(const std::string& database, std::string_view name) {
    // A table kept as FindObject found it under that very name, while its stamp holds (see KeptOrFound).
    const std::optional<std::string> known = connection_.KnownDatabase(database);
    if (transaction_depth_ > 0 || !known || *known == tsql::names::kTempDatabase) return false;
    const KeptTable* kept = KeptStill(KeptTableKey(*known, name), connection_.ObjectsStamp(*known, std::string(name)));
    return kept && kept->schema && kept->schema->name == name;
}

const EmbeddedSession::KeptTable* EmbeddedSession::KeptStill(const std::string& key, const std::string& stamp) const {
    const auto kept = tables_kept_.find(key);
    return kept != tables_kept_.end() && kept->second.stamp == stamp ? &kept->second : nullptr;
}

tsql::FoundObject EmbeddedSession::FindObject(std::string_view database, std::string_view name) {
    const std::optional<std::string> known =
        database.empty() ? std::optional<std::string>(MainDatabase()) : connection_.KnownDatabase(database);
    if (known) databases_looked_up_.insert(*known);
    names_looked_up_.emplace(name);
    tsql::FoundObject found = known ? KeptOrFound(*known, database, name) : Shared(catalog_.Find(database, name));
    objects_answered_.insert_or_assign({std::string(database), std::string(name)}, found);
    return found;
}

tsql::FoundObject EmbeddedSession::KeptOrFound(const std::string& database, std::string_view asked_database,
                                               std::string_view name) {
    // A table's columns are read once, not by every statement that names it (a wide one costs a row per
    // column), for as long as no other connection wrote its file and this one changed no object of its
    // name; so is the system object sysobjects, which the same holds for (a table or view made under its
    // name moves that stamp). Outside a transaction only, so that nothing a rollback undoes is kept; views
    // and tempdb's objects are read every time.
    if (transaction_depth_ > 0 || database == tsql::names::kTempDatabase)
        return Shared(catalog_.Find(asked_database, name));
    std::string key = KeptTableKey(database, name);
    const auto keepable = [&](const tsql::FoundObject& found) {
        return !found || found->kind == tsql::ObjectKind::Table || catalog_.ObjectListTable(*found);
    };
    // A name that was a view or another system object last time is read as before, without the stamp; once
    // it is one that may be kept the next look-up keeps it.
    if (not_tables_.contains(key)) {
        const std::optional<FileState> state = ObjectsFileState(connection_, database);
        tsql::FoundObject found = Shared(catalog_.Find(asked_database, name, state ? &*state : nullptr));
        if (found && keepable(found)) not_tables_.erase(key);
        return found;
    }
    const std::string stamp = connection_.ObjectsStamp(database, std::string(name));
    if (const KeptTable* kept = KeptStill(key, stamp)) return kept->schema;
    // Another connection of the process may have read the table from the file as it is now. A caller's
    // scratch table is made, read and dropped by one call under a name of its own, so no other connection
    // reads it to share it with: its name is looked up without the file's state, which serves only that.
    const tsql::ScratchNameTest scratch = tsql::ScratchNames();
    const std::optional<FileState> state =
        scratch && scratch(name) ? std::nullopt
                                 : ObjectsFileState(connection_, database, connection_.LastDataVersion(database));
    tsql::FoundObject found = state ? Shared(SharedTable(*state, key)) : nullptr;
    const bool shared = found != nullptr;
    if (!shared) found = Shared(catalog_.Find(asked_database, name, state ? &*state : nullptr));
    if (keepable(found)) {
        // A name with no object stays so while its stamp does: making one of that name here, or any commit of
        // another connection or process to the file, moves it.
        if (found && state && !shared && StillCurrent(connection_, *state)) ShareTable(*state, key, *found);
        KeepTable(std::move(key), KeptTable{stamp, found});
    } else {
        tables_kept_.erase(key);
        if (not_tables_.size() >= kTablesKept) not_tables_.clear();
        not_tables_.insert(std::move(key));
    }
    return found;
}

void EmbeddedSession::KeepTable(std::string key, KeptTable kept) {
    if (tables_kept_.size() >= kTablesKept) tables_kept_.clear();
    tables_kept_.insert_or_assign(std::move(key), std::move(kept));
}

ado::ResultSet EmbeddedSession::Execute(const std::string& sql, const std::vector<vb::Variant>& params,
                                        const std::vector<ado::ColumnInfo>* columns) {
    const bool keeping = keep_readings_ && columns;
    if (keeping)
        if (std::shared_ptr<const ado::ResultSet> kept = kept_readings_.Find(connection_, sql, params, *columns))
            return *kept;
    // The IDENTITY values an INSERT writes: SQLite's counter follows a rising IDENTITY by itself, a falling
    // one is moved here; values an INSERT generated stay taken even when it fails. For a statement compiled
    // before, the column is looked up before the statement's use begins, so that the look-up shares the
    // file's data version the batch's checks before it read (see SqliteConnection::BeginSharedReadings).
    std::optional<std::int64_t> increment;
    const std::optional<std::pair<std::string, std::string>> target = connection_.CachedInsertTarget(sql);
    if (target) increment = catalog_.IdentityIncrement(target->first, target->second);
    StatementUse use(connection_, sql);
    const PreparedStatement& prepared = use.Prepared();
    sqlite3_stmt* statement = use.Statement();
    // Taken before the rows are read: a change meanwhile moves the next check.
    const std::optional<std::string> check =
        keeping ? KeptReadings::CheckBefore(connection_, use) : std::optional<std::string>();
    for (std::size_t i = 0; i < params.size(); ++i) BindVariant(statement, static_cast<int>(i) + 1, params[i]);
    if (!target && !prepared.insert_table.empty())
        increment = catalog_.IdentityIncrement(prepared.insert_schema, prepared.insert_table);
    const bool generated = increment && !identity_insert_.count(vb::ascii::Lower(prepared.insert_schema) + "\n" +
                                                                vb::ascii::Lower(prepared.insert_table));
    const bool falling = increment && *increment < 0;
    std::optional<IdentityWatch> watch;
    if (increment) watch.emplace(connection_.Handle(), prepared.insert_schema, prepared.insert_table, *increment);

    ado::ResultSet result;
    const int column_count = sqlite3_column_count(statement);
    std::vector<int> types;
    if (columns) {
        result.has_rows = true;
        result.columns = *columns;
        for (int i = static_cast<int>(result.columns.size()); i < column_count; ++i) {
            ado::ColumnInfo extra;
            extra.name = sqlite3_column_name(statement, i);
            extra.type = ado::adEmpty;
            result.columns.push_back(std::move(extra));
        }
        for (const auto& c : result.columns) types.push_back(c.type);
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!columns) continue;
        std::vector<vb::Variant> row;
        row.reserve(static_cast<std::size_t>(column_count));
        for (int i = 0; i < column_count; ++i)
            row.push_back(ColumnVariant(statement, i, types[static_cast<std::size_t>(i)]));
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const bool row_refused = (sqlite3_errcode(connection_.Handle()) & 0xff) == SQLITE_CONSTRAINT;
        const std::string sqlite_message = sqlite3_errmsg(connection_.Handle());
        std::string message =
            connection_.LastError(prepared.updates && prepared.insert_table.empty() ? "UPDATE" : "INSERT");
        const bool duplicate_key =
            !prepared.insert_table.empty() && message.rfind("Cannot insert duplicate key row", 0) == 0;
        if (duplicate_key) message = catalog_.DuplicateKeyMessage(prepared.insert_schema, prepared.insert_table);
        if (generated) {
            // The rows written before the failure took their values, and so did a row refused by a
            // constraint (its value was given before the check).
            const std::optional<std::int64_t> taken =
                row_refused ? catalog_.NextIdentity(prepared.insert_schema, prepared.insert_table, watch->Last())
                            : watch->Last();
            watch.reset();
            if (taken) catalog_.KeepIdentityCounters({{{prepared.insert_schema, prepared.insert_table}, *taken}});
        }
        // A primary key's message ends with the key the row would have repeated.
        if (duplicate_key && message.starts_with("Violation of PRIMARY KEY constraint"))
            if (const auto key = DuplicateKeyValue(connection_, statement, sqlite_message, prepared.insert_schema,
                                                   prepared.insert_table))
                message += fmt::format(" The duplicate key value is ({}).", *key);
        throw ado::ProviderError(message);
    }
    // What the statement changed, read before a falling IDENTITY's counter is written over it.
    const int changed = sqlite3_changes(connection_.Handle());
    if (watch && falling) {
        const std::optional<std::int64_t> lowest = watch->Last();
        watch.reset();
        if (lowest) catalog_.KeepIdentityCounters({{{prepared.insert_schema, prepared.insert_table}, *lowest}});
    }
    if (check) kept_readings_.Keep(sql, params, *columns, use, *check, result);
    if (!sqlite3_stmt_readonly(statement)) {
        result.records_affected = changed;
        // @@IDENTITY: the last value an insert generated; an insert into a table without an IDENTITY
        // column leaves it NULL.
        if (!prepared.insert_table.empty() && result.records_affected > 0) {
            auto& last = connection_.Context().last_identity;
            if (increment)
                last = sqlite3_last_insert_rowid(connection_.Handle());
            else
                last.reset();
        }
    }
    return result;
}

std::shared_ptr<const ado::ResultSet> EmbeddedSession::KeptAnswer(const std::string& sql,
                                                                  const std::vector<vb::Variant>& params,
                                                                  const std::vector<ado::ColumnInfo>& columns) {
    if (!keep_readings_ || !hand_over_answers_) return nullptr;
    return kept_readings_.Find(connection_, sql, params, columns);
}

long EmbeddedSession::FillMadeTable(const tsql::TableSchema& table, const std::string& column_list,
                                    const std::string& query, const std::vector<vb::Variant>& params) {
    const std::string insert = fmt::format("INSERT INTO {} ({}) ", table.sql_name, column_list);
    // A query that fills such a table again with the same values, from tables nothing changed since, gives
    // the same rows: they are written again from what the connection kept instead of read once more, or not
    // written at all where the table's storage still holds them from the last such fill. A table with an
    // IDENTITY column takes its values as the INSERT of the query writes its rows.
    const bool identity = std::any_of(table.columns.begin(), table.columns.end(),
                                      [](const tsql::TableColumn& column) { return column.identity; });
    std::shared_ptr<const KeptRows> rows;
    try {
        if (!identity) rows = kept_readings_.Rows(connection_, query, params);
    } catch (...) {
        catalog_.HoldsRowsOfFill(table.sql_name, nullptr);
        throw;
    }
    if (catalog_.HoldsRowsOfFill(table.sql_name, rows.get())) {
        const auto written = static_cast<long>(rows->width == 0 ? 0 : rows->values.size() / rows->width);
        // As the INSERT of those rows would, it leaves @@IDENTITY NULL.
        if (written > 0) connection_.Context().last_identity.reset();
        return written;
    }
    if (!rows) return Execute(insert + query, params, nullptr).records_affected;
    const long written = InsertRows(insert, *rows);
    catalog_.NoteFilled(table.sql_name, rows);
    return written;
}

long EmbeddedSession::InsertRows(const std::string& insert, const KeptRows& rows) {
    if (rows.values.empty()) return 0;
    std::string row = "(?";
    for (std::size_t i = 1; i < rows.width; ++i) row += ", ?";
    row += ")";
    const std::size_t count = rows.values.size() / rows.width;
    std::string sql = insert + "VALUES " + row;
    sql.reserve(sql.size() + (count - 1) * (row.size() + 2));
    for (std::size_t i = 1; i < count; ++i) sql.append(", ").append(row);
    StatementUse use(connection_, sql);
    sqlite3_stmt* statement = use.Statement();
    for (std::size_t i = 0; i < rows.values.size(); ++i)
        BindKeptValue(statement, static_cast<int>(i) + 1, rows.values[i].get());
    // The same rows fail as the query's INSERT fails on them, with its message (such a table has no key).
    if (sqlite3_step(statement) != SQLITE_DONE) throw ado::ProviderError(connection_.LastError());
    const long written = sqlite3_changes(connection_.Handle());
    // An INSERT into a table without an IDENTITY column leaves @@IDENTITY NULL, as Execute does.
    if (written > 0) connection_.Context().last_identity.reset();
    return written;
}

void EmbeddedSession::CreateTable(const tsql::TableSchema& schema) {
    catalog_.CreateTable(schema);
}

std::string EmbeddedSession::CreateTableToFill(const tsql::TableSchema& schema) {
    // The table a SELECT … INTO makes is looked up by the statements that read it next: outside a
    // transaction, the connection keeps it as FindObject would read it, under the stamp of its name once made,
    // unless another connection committed to its file since the data version read before it was made (that
    // commit could have changed it already).
    const std::optional<std::string> database = schema.database.empty() ? std::optional<std::string>(MainDatabase())
                                                                        : connection_.KnownDatabase(schema.database);
    const bool keep = transaction_depth_ == 0 && database && *database != tsql::names::kTempDatabase;
    const std::int64_t version = keep ? connection_.FileDataVersion(*database) : 0;
    tsql::TableSchema made = catalog_.CreateTable(schema, true);
    if (keep && sqlite3_get_autocommit(connection_.Handle())) {
        std::string stamp = connection_.ObjectsStamp(made.database, made.name);
        if (connection_.LastDataVersion(made.database) == version)
            KeepTable(KeptTableKey(made.database, made.name),
                      KeptTable{std::move(stamp), std::make_shared<const tsql::TableSchema>(made)});
    }
    return std::move(made.sql_name);
}

void EmbeddedSession::AddPrimaryKey(std::string_view database, std::string_view table, std::string_view key_name,
                                    const std::vector<tsql::KeyColumn>& columns) {
    catalog_.AddPrimaryKey(database, table, key_name, columns);
}

void EmbeddedSession::CreateIndex(std::string_view database, std::string_view table, std::string_view index,
                                  const std::vector<tsql::KeyColumn>& columns, bool unique) {
    catalog_.CreateIndex(database, table, index, columns, unique);
}

void EmbeddedSession::CreateView(std::string_view database, std::string_view name, std::string_view definition,
                                 std::string_view emitted_select, const std::vector<tsql::TableColumn>& columns) {
    catalog_.CreateView(database, name, definition, emitted_select, columns);
}

bool EmbeddedSession::EmptyTableMadeAs(const tsql::TableSchema& schema) {
    return catalog_.EmptyTableMadeAs(schema);
}

void EmbeddedSession::DropObject(std::string_view database, std::string_view name, tsql::ObjectKind kind,
                                 std::string_view table) {
    catalog_.Drop(database, name, kind, table);
}

void EmbeddedSession::SetIdentityInsert(std::string_view database, std::string_view table, bool on) {
    const std::string db = database.empty() ? MainDatabase() : std::string(database);
    const std::string key = vb::ascii::Lower(db) + "\n" + vb::ascii::Lower(table);
    if (on)
        identity_insert_.insert(key);
    else
        identity_insert_.erase(key);
}

bool EmbeddedSession::IdentityInsert(std::string_view database, std::string_view table) const {
    const std::string db = database.empty() ? MainDatabase() : std::string(database);
    return identity_insert_.count(vb::ascii::Lower(db) + "\n" + vb::ascii::Lower(table)) > 0;
}

void EmbeddedSession::ResetIdentity(std::string_view database, std::string_view table, std::int64_t seed,
                                    std::int64_t increment) {
    catalog_.ResetIdentity(database, table, seed, increment);
}

vb::Variant EmbeddedSession::LastIdentity() {
    const auto& last = connection_.Context().last_identity;
    if (!last) return vb::Variant::Null();
    if (*last >= INT32_MIN && *last <= INT32_MAX) return vb::Variant(static_cast<std::int32_t>(*last));
    return vb::Variant(static_cast<double>(*last));
}

void EmbeddedSession::BeginTransaction(std::string_view name) {
    // IMMEDIATE takes the write locks at once, so two connections never deadlock upgrading a read.
    if (transaction_depth_ == 0) {
        PauseSnapshot();
        connection_.Exec("BEGIN IMMEDIATE");
        transaction_name_ = name;
        savepoints_.clear();
    }
    ++transaction_depth_;
}

void EmbeddedSession::CommitTransaction() {
    if (transaction_depth_ == 0)
        throw ado::ProviderError("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    if (transaction_depth_ == 1) connection_.Exec("COMMIT");
    --transaction_depth_;
}

void EmbeddedSession::RollbackTransaction() {
    if (transaction_depth_ == 0)
        throw ado::ProviderError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    transaction_depth_ = 0;
    if (sqlite3_get_autocommit(connection_.Handle())) return;
    // IDENTITY values the transaction took stay taken, as on the server.
    const ObjectCatalog::IdentityCounters counters = catalog_.ReadIdentityCounters();
    connection_.Exec("ROLLBACK");
    // The increments read since may be of tables the rollback took back.
    catalog_.ForgetIdentities();
    catalog_.KeepIdentityCounters(counters);
}

bool EmbeddedSession::InTransaction() const {
    return transaction_depth_ > 0;
}

int EmbeddedSession::TransactionCount() const {
    return transaction_depth_;
}

namespace {

std::string SavepointName(std::size_t number) {
    return fmt::format("\"save {}\"", number);
}

}  // namespace

void EmbeddedSession::SaveTransaction(std::string_view name) {
    if (transaction_depth_ == 0)
        throw ado::ProviderError("Cannot issue SAVE TRANSACTION when there is no active transaction.");
    savepoints_.emplace_back(name);
    connection_.Exec("SAVEPOINT " + SavepointName(savepoints_.size()));
}

void EmbeddedSession::RollbackTransaction(std::string_view name) {
    if (transaction_depth_ > 0 && name == transaction_name_) return RollbackTransaction();
    const auto found = std::find(savepoints_.rbegin(), savepoints_.rend(), name);
    if (transaction_depth_ == 0 || found == savepoints_.rend())
        throw ado::ProviderError(
            fmt::format("Cannot roll back {}. No transaction or savepoint of that name was found.", name));
    // The savepoint stays; those made after it are gone. IDENTITY values taken since stay taken.
    const std::size_t number = static_cast<std::size_t>(savepoints_.rend() - found);
    const ObjectCatalog::IdentityCounters counters = catalog_.ReadIdentityCounters();
    connection_.Exec("ROLLBACK TO " + SavepointName(number));
    catalog_.ForgetIdentities();
    catalog_.KeepIdentityCounters(counters);
    savepoints_.resize(number);
}

namespace {

// Tables and their rows as they stood, each value as SQLite gave it.
struct RowsOfTables final : tsql::HeldRows {
    struct Table {
        tsql::TableSchema schema;
        std::string columns;  // the quoted column list
        KeptRows rows;
    };
    std::vector<Table> tables;
};

}  // namespace

std::shared_ptr<const tsql::HeldRows> EmbeddedSession::HoldRows(const std::vector<std::string>& tables) {
    auto held = std::make_shared<RowsOfTables>();
    for (const std::string& name : tables) {
        const tsql::FoundObject found = FindObject(tsql::names::kTempDatabase, name);
        if (!found) continue;
        RowsOfTables::Table& table = held->tables.emplace_back();
        table.schema = *found;
        for (const tsql::TableColumn& c : found->columns)
            table.columns += (table.columns.empty() ? "" : ", ") + QuoteIdentifier(c.name);
        StatementUse use(connection_, fmt::format("SELECT {} FROM {}", table.columns, found->sql_name));
        sqlite3_stmt* statement = use.Statement();
        table.rows.width = found->columns.size();
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            for (int i = 0; i < int(table.rows.width); ++i)
                table.rows.values.emplace_back(sqlite3_value_dup(sqlite3_column_value(statement, i)));
        if (rc != SQLITE_DONE) throw ado::ProviderError(connection_.LastError());
    }
    return held;
}

void EmbeddedSession::RestoreRows(const tsql::HeldRows& held) {
    for (const RowsOfTables::Table& table : static_cast<const RowsOfTables&>(held).tables) {
        if (!FindObject(tsql::names::kTempDatabase, table.schema.name)) CreateTable(table.schema);
        const tsql::FoundObject found = FindObject(tsql::names::kTempDatabase, table.schema.name);
        if (!found) continue;
        connection_.Exec("DELETE FROM " + found->sql_name);
        std::string row = "(?";
        for (std::size_t i = 1; i < table.rows.width; ++i) row += ", ?";
        row += ")";
        StatementUse use(connection_,
                         fmt::format("INSERT INTO {} ({}) VALUES {}", found->sql_name, table.columns, row));
        sqlite3_stmt* statement = use.Statement();
        // One row at a time: a table variable may hold more values than one statement binds.
        for (std::size_t at = 0; at < table.rows.values.size(); at += table.rows.width) {
            for (std::size_t i = 0; i < table.rows.width; ++i)
                BindKeptValue(statement, int(i) + 1, table.rows.values[at + i].get());
            if (sqlite3_step(statement) != SQLITE_DONE) throw ado::ProviderError(connection_.LastError());
            sqlite3_reset(statement);
        }
    }
}

std::vector<std::string> EmbeddedSession::IdentityInsertTables() const {
    return {identity_insert_.begin(), identity_insert_.end()};
}

std::string EmbeddedSession::ObjectsStamp(const tsql::Lookups& lookups) {
    // This connection and its own changes of objects of those names, then the objects epoch of each file
    // (tempdb is this connection's alone).
    std::string stamp = connection_.ObjectsStamp({}, lookups.names);
    for (const std::string& database : lookups.databases)
        if (database != tsql::names::kTempDatabase) SqliteConnection::AppendStampPart(stamp, ObjectsEpochOf(database));
    return stamp;
}

std::uint64_t EmbeddedSession::ObjectsEpochOf(const std::string& database) {
    // Another connection's commit moves the file's data version whatever it wrote (a usage record, say);
    // the file's objects are the same while its state (schema version, catalogue counters) is. This
    // connection's own changes leave the data version as it is: ObjectsStamp counts them by name.
    const std::int64_t data_version = connection_.FileDataVersion(database);
    const auto found = epochs_.find(database);
    if (found != epochs_.end() && found->second.data_version == data_version) return found->second.number;
    const std::optional<FileState> state = ObjectsFileState(connection_, database, data_version);
    const std::string now = state ? state->file + "\n" + state->state : std::string();
    if (found != epochs_.end() && !now.empty() && found->second.state == now) {
        found->second.data_version = data_version;
        return found->second.number;
    }
    ObjectsEpoch& epoch = epochs_[database];
    epoch = {data_version, now, ++epochs_begun_};
    return epoch.number;
}

tsql::Lookups EmbeddedSession::TakeLookups() {
    tsql::Lookups lookups{{databases_looked_up_.begin(), databases_looked_up_.end()},
                          {names_looked_up_.begin(), names_looked_up_.end()},
                          std::exchange(objects_answered_, {}),
                          std::exchange(databases_answered_, {})};
    databases_looked_up_.clear();
    names_looked_up_.clear();
    return lookups;
}

void EmbeddedSession::BeginSnapshot() {
    // A snapshot paused by a write (or by its client) begins its read transaction again here.
    if (snapshot_depth_++ > 0 && in_snapshot_) return;
    if (!sqlite3_get_autocommit(connection_.Handle())) return;
    try {
        connection_.BeginRead();
    } catch (...) {
        --snapshot_depth_;
        throw;
    }
    in_snapshot_ = true;
}

void EmbeddedSession::EndSnapshot() {
    if (snapshot_depth_ == 0 || --snapshot_depth_ > 0) return;
    PauseSnapshot();
}

void EmbeddedSession::PauseSnapshot() {
    if (!in_snapshot_) return;
    in_snapshot_ = false;
    connection_.EndRead();
}

void EmbeddedSession::EndAllSnapshots() {
    if (snapshot_depth_ == 0) return;
    snapshot_depth_ = 1;
    EndSnapshot();
}

void EmbeddedSession::StartAfresh() {
    options = {};
    identity_insert_.clear();
    connection_.ClearTemporaryDatabase();
    catalog_.ForgetTemporaryIdentities();
    connection_.Context().last_identity.reset();
}

}  // namespace qv::sqlite
