// The runtime's catalogue of tables and views (tsql_objects, tsql_columns in every database file),
// TEMP views, and the system objects. One thread at a time per connection.
#include "platform/sqlite/object_catalog.h"

#include <sqlite3.h>

#include <algorithm>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/connection_registry.h"
#include "platform/sqlite/kept_tables.h"
#include "platform/sqlite/shared_objects.h"
#include "platform/sqlite/sql_datetime.h"
#include "platform/sqlite/sql_value.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/system/clock.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

using tsql::ObjectKind;
using tsql::SqlType;
using tsql::TableColumn;
using tsql::TableSchema;
using tsql::TypeKind;

// One run of a cached statement: binds, steps, and resets it when done.
class Run {
public:
    Run(SqliteConnection& connection, const std::string& sql)
        : connection_(connection), use_(connection, sql), statement_(use_.Statement()) {}
    Run& Bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Run& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Run& BindNull(int index) {
        sqlite3_bind_null(statement_, index);
        return *this;
    }
    // True while there is a row; throws on failure.
    bool Step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw ado::ProviderError(connection_.LastError());
    }
    void Done() {
        while (Step()) {
        }
    }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    SqliteConnection& connection_;
    StatementUse use_;
    sqlite3_stmt* statement_;
};

std::string Q(std::string_view name) {
    return QuoteIdentifier(name);
}

// The fields of tsql_columns that describe a column, in the order ColumnAt reads them.
constexpr const char* kColumnFields[] = {"name",      "type",        "nullable",       "identity",  "seed",
                                         "increment", "key_ordinal", "key_descending", "collation", "default_sql"};

// kColumnFields as a select list, each name after `prefix`.
std::string ColumnFieldList(std::string_view prefix) {
    std::string list;
    for (const char* field : kColumnFields) {
        if (!list.empty()) list += ", ";
        list += std::string(prefix) + field;
    }
    return list;
}

// The column described by the row of `run` from result column `first` on (kColumnFields).
TableColumn ColumnAt(const Run& run, int first) {
    TableColumn c;
    c.name = run.Text(first);
    c.type = ParseTypeText(run.Text(first + 1)).value_or(SqlType{});
    c.nullable = run.Int(first + 2) != 0;
    c.identity = run.Int(first + 3) != 0;
    c.identity_seed = run.Int(first + 4);
    c.identity_increment = run.Int(first + 5);
    c.key_ordinal = static_cast<int>(run.Int(first + 6));
    c.key_descending = run.Int(first + 7) != 0;
    c.collation = run.Text(first + 8);
    c.default_sql = run.Text(first + 9);
    return c;
}

// The table `schema` declares, recorded in database `database` under `sql_name`, as Find answers it: each
// column's type as its text reads back.
TableSchema AsRecorded(const TableSchema& schema, const std::string& database, std::string key_name,
                       std::string sql_name, std::string stored_alias) {
    TableSchema recorded;
    recorded.database = database;
    recorded.name = schema.name;
    recorded.sql_name = std::move(sql_name);
    recorded.key_name = std::move(key_name);
    recorded.stored_alias = std::move(stored_alias);
    recorded.columns = schema.columns;
    for (TableColumn& c : recorded.columns) c.type = ParseTypeText(TypeText(c.type)).value_or(SqlType{});
    return recorded;
}

std::string TempViewName(const std::string& schema, std::string_view name) {
    return schema + "." + std::string(name);
}

// The rows of the catalogue of SQLite schema `schema` as sysobjects lists them, the rows kept with kept tables
// among them: views stored before those rows were kept read sysobjects so.
std::string EarlierSysobjectsSelect(const std::string& schema) {
    return fmt::format("SELECT name, id, xtype, xtype AS type, 1 AS uid, 0 AS parent_obj, crdate FROM {}.{}", Q(schema),
                       names::kObjectsTable);
}

// The objects of the database of SQLite schema `schema` as sysobjects lists them.
std::string SysobjectsSelect(const std::string& schema) {
    return EarlierSysobjectsSelect(schema) + " WHERE " + IsObjectRow();
}

// `emitted`, a view's SELECT, with every sysobjects it reads in `databases` listing objects only.
std::string ListingObjectsOnly(std::string emitted, const std::vector<std::string>& databases) {
    if (emitted.find(names::kObjectsTable) == std::string::npos) return emitted;
    for (const std::string& database : databases) {
        const std::string schema = SqliteConnection::SchemaOf(database);
        const std::string earlier = "(" + EarlierSysobjectsSelect(schema) + ")";
        const std::string now = "(" + SysobjectsSelect(schema) + ")";
        for (std::size_t at = emitted.find(earlier); at != std::string::npos;
             at = emitted.find(earlier, at + now.size()))
            emitted.replace(at, earlier.size(), now);
    }
    return emitted;
}

// Makes the TEMP view "<schema>.sysobjects" of that SELECT, when it is missing.
std::string SysobjectsViewDdl(const std::string& schema) {
    return fmt::format("CREATE TEMP VIEW IF NOT EXISTS {} AS {}", Q(TempViewName(schema, "sysobjects")),
                       SysobjectsSelect(schema));
}

std::string IndexName(std::string_view table, std::string_view index) {
    return std::string(table) + "." + std::string(index);
}

std::string NowText() {
    const platform::LocalTime now = platform::CurrentClock().Now();
    return StoredText(FromCivil({now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond}));
}

TableColumn SystemColumn(std::string name, TypeKind kind, int length = 0) {
    TableColumn c;
    c.name = std::move(name);
    c.type.kind = kind;
    c.type.length = length;
    return c;
}

bool IsTextKind(TypeKind kind) {
    return IsTextType(kind);
}

std::string CollationOf(const TableColumn& column) {
    if (!IsTextKind(column.type.kind)) return {};
    const std::string declared = vb::ascii::Lower(column.collation);
    if (declared.find("_cs") != std::string::npos || declared.find("bin") != std::string::npos)
        return " COLLATE BINARY";
    return " COLLATE " + std::string(names::kCollation);
}

std::string KeyList(const std::vector<tsql::KeyColumn>& columns) {
    std::string list;
    for (const auto& c : columns) {
        if (!list.empty()) list += ", ";
        list += Q(c.name) + (c.descending ? " DESC" : "");
    }
    return list;
}

// The catalogue row a statement reads in its first six columns (id, name, xtype, key_name, definition,
// emitted), as ObjectCatalog's private row type `Row`.
template <class Row>
Row ObjectRowAt(Run& run) {
    return Row{run.Int(0), run.Text(1), run.Text(2), run.Text(3), run.Text(4), run.Text(5)};
}

// Whether `recorded` (as a catalogue's rows give them back) and `columns` are the same plain columns (no
// IDENTITY, no key column), each recorded alike.
bool SamePlainColumns(const std::vector<TableColumn>& recorded, const std::vector<TableColumn>& columns) {
    const auto same = [](const TableColumn& a, const TableColumn& b) {
        return a.name == b.name && TypeText(a.type) == TypeText(b.type) && a.nullable == b.nullable && !a.identity &&
               !b.identity && a.key_ordinal == 0 && b.key_ordinal == 0 && a.collation == b.collation &&
               a.default_sql == b.default_sql;
    };
    return std::equal(recorded.begin(), recorded.end(), columns.begin(), columns.end(), same);
}

}  // namespace

std::string_view ObjectCatalog::StorageOf(const SqlType& type) {
    switch (type.kind) {
        case TypeKind::Bit:
        case TypeKind::TinyInt:
        case TypeKind::SmallInt:
        case TypeKind::Int:
        case TypeKind::BigInt: return "INTEGER";
        case TypeKind::Decimal:
        case TypeKind::Real:
        case TypeKind::Float:
        case TypeKind::SmallMoney:
        case TypeKind::Money: return "REAL";
        case TypeKind::Unknown: return "";
        default: return "TEXT";
    }
}

// Outside a transaction the change takes the write lock of its database's file (of every file for a view)
// before it looks at the catalogue, so no other connection can make or drop the object between the look and
// the change; inside one, the transaction already holds what it wrote and a savepoint keeps the change all or
// nothing.
template <typename Work>
void ObjectCatalog::Atomically(const std::string& database, Work&& work) {
    const bool own = sqlite3_get_autocommit(connection_.Handle()) != 0;
    // Begun and ended through the connection's prepared statements: each object made or dropped needs them.
    if (!own) {
        connection_.Step("SAVEPOINT tsql_catalog");
    } else if (database.empty()) {
        connection_.Step("BEGIN IMMEDIATE");
    } else {
        // Only the changed file is locked for writing, before anything is read in it; the other files are read
        // in snapshots and stay open to the writers of other connections and processes. tempdb is this
        // connection's alone.
        connection_.Step("BEGIN");
        if (database != names::kTempDatabase) {
            try {
                connection_.LockForWriting(database);
            } catch (...) {
                connection_.Exec("ROLLBACK");
                throw;
            }
        }
    }
    try {
        work();
        connection_.Step(own ? "COMMIT" : "RELEASE tsql_catalog");
    } catch (...) {
        noted_row_.reset();
        try {
            connection_.Exec(own ? "ROLLBACK" : "ROLLBACK TO tsql_catalog; RELEASE tsql_catalog");
        } catch (const ado::ProviderError&) {
        }
        throw;
    }
}

std::string ObjectCatalog::DatabaseOrThrow(std::string_view database) const {
    if (database.empty()) return connection_.Context().main_database;
    auto known = connection_.KnownDatabase(database);
    if (!known)
        throw ado::ProviderError(
            fmt::format("Database '{}' does not exist. Make sure that the name is entered correctly.", database));
    return *known;
}

std::optional<ObjectCatalog::ObjectRow> ObjectCatalog::ObjectOf(const std::string& schema, std::string_view name) {
    Run run(connection_,
            fmt::format("SELECT id, name, xtype, key_name, definition, emitted FROM {}.{} WHERE name = ?1 AND {}",
                        Q(schema), names::kObjectsTable, IsObjectRow()));
    run.Bind(1, name);
    if (!run.Step()) return std::nullopt;
    return ObjectRowAt<ObjectRow>(run);
}

std::optional<std::pair<ObjectCatalog::ObjectRow, bool>> ObjectCatalog::ObjectToDrop(const std::string& schema,
                                                                                     std::string_view name) {
    Run run(connection_,
            fmt::format("SELECT id, name, xtype, key_name, definition, emitted, NOT EXISTS (SELECT 1 FROM {0}.{1} AS c "
                        "WHERE c.object_id = o.id AND (c.identity <> 0 OR c.key_ordinal <> 0)) FROM {0}.{2} AS o "
                        "WHERE o.name = ?1 AND {3}",
                        Q(schema), names::kColumnsTable, names::kObjectsTable, IsObjectRow("o")));
    run.Bind(1, name);
    if (!run.Step()) return std::nullopt;
    return std::pair{ObjectRowAt<ObjectRow>(run), run.Int(6) != 0};
}

std::vector<TableColumn> ObjectCatalog::ColumnsOf(const std::string& schema, std::int64_t object_id) {
    Run run(connection_, fmt::format("SELECT {} FROM {}.{} WHERE object_id = ?1 ORDER BY ordinal", ColumnFieldList(""),
                                     Q(schema), names::kColumnsTable));
    run.Bind(1, object_id);
    std::vector<TableColumn> columns;
    while (run.Step()) columns.push_back(ColumnAt(run, 0));
    return columns;
}

std::optional<std::pair<ObjectCatalog::ObjectRow, std::vector<TableColumn>>> ObjectCatalog::ObjectWithColumns(
    const std::string& schema, std::string_view name) {
    ++Statements().object_reads;
    return RowWithColumns(schema, name, IsObjectRow("o"));
}

std::optional<std::pair<ObjectCatalog::ObjectRow, std::vector<TableColumn>>> ObjectCatalog::RowWithColumns(
    const std::string& schema, std::string_view name, const std::string& test) {
    // One statement: the row and its columns come from one reading of the file.
    Run run(connection_,
            fmt::format("SELECT o.id, o.name, o.xtype, o.key_name, o.definition, o.emitted, {} FROM {}.{} AS o "
                        "LEFT JOIN {}.{} AS c ON c.object_id = o.id WHERE o.name = ?1 AND {} ORDER BY c.ordinal",
                        ColumnFieldList("c."), Q(schema), names::kObjectsTable, Q(schema), names::kColumnsTable, test));
    run.Bind(1, name);
    if (!run.Step()) return std::nullopt;
    std::pair<ObjectRow, std::vector<TableColumn>> found{ObjectRowAt<ObjectRow>(run), {}};
    do {
        if (!run.IsNull(6)) found.second.push_back(ColumnAt(run, 6));
    } while (run.Step());
    return found;
}

std::optional<std::string> ObjectCatalog::PlainTable(const std::string& schema, std::string_view name) {
    return schema_listing_.PlainTable(connection_, schema, name);
}

// A table made outside the catalogue: its columns by SQLite's declared types.
std::vector<TableColumn> ObjectCatalog::PlainColumns(const std::string& schema, const std::string& table) {
    Run run(connection_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1, ?2)");
    run.Bind(1, table).Bind(2, schema);
    std::vector<TableColumn> columns;
    while (run.Step()) {
        TableColumn c;
        c.name = run.Text(0);
        const std::string declared = vb::ascii::Lower(run.Text(1));
        if (auto type = ParseTypeText(declared))
            c.type = *type;
        else if (declared.find("int") != std::string::npos)
            c.type.kind = TypeKind::Int;
        else if (declared.find("real") != std::string::npos || declared.find("floa") != std::string::npos ||
                 declared.find("doub") != std::string::npos)
            c.type.kind = TypeKind::Float;
        else if (!declared.empty())
            c.type = {TypeKind::NVarChar, -1};
        c.nullable = run.Int(2) == 0;
        c.key_ordinal = static_cast<int>(run.Int(3));
        columns.push_back(std::move(c));
    }
    return columns;
}

std::vector<std::string> ObjectCatalog::IndexLeads(const TableSchema& table) {
    if (table.kind != ObjectKind::Table || !table.stored_alias.empty()) return {};
    Run run(connection_,
            "SELECT ii.name, ii.coll FROM pragma_index_list(?1, ?2) AS il, pragma_index_xinfo(il.name, ?2) AS ii "
            "WHERE il.partial = 0 AND ii.seqno = 0 AND ii.name IS NOT NULL");
    run.Bind(1, table.name).Bind(2, SqliteConnection::SchemaOf(table.database));
    std::vector<std::string> leads;
    while (run.Step()) {
        // Emitted SQL compares text under the engine's collation: an index that orders a text column by
        // another one (a table or index made outside the catalogue) cannot be sought in that order.
        std::string column = run.Text(0);
        const auto declared = std::find_if(table.columns.begin(), table.columns.end(), [&](const TableColumn& c) {
            return vb::ascii::EqualsNoCase(c.name, column);
        });
        if (declared == table.columns.end()) continue;
        if (IsTextKind(declared->type.kind) && !vb::ascii::EqualsNoCase(run.Text(1), names::kCollation)) continue;
        leads.push_back(std::move(column));
    }
    return leads;
}

std::optional<std::string> ObjectCatalog::ObjectListTable(const TableSchema& object) const {
    if (object.kind != ObjectKind::View || object.name != "sysobjects") return std::nullopt;
    const std::string schema = SqliteConnection::SchemaOf(object.database);
    // A view a client made under that name reads its own SELECT, not the catalogue.
    if (object.sql_name != "(" + SysobjectsSelect(schema) + ")") return std::nullopt;
    return fmt::format("(SELECT name FROM {}.{} WHERE {})", Q(schema), names::kObjectsTable, IsObjectRow());
}

bool ObjectCatalog::MayListName(const std::string& database, std::string_view name) {
    return stored_tables_.MayListEqual(connection_, database, name, connection_.ObjectClock());
}

void ObjectCatalog::MakeSystemViews() {
    std::string ddl;
    for (const std::string& database : connection_.Databases()) {
        ddl += SysobjectsViewDdl(SqliteConnection::SchemaOf(database)) + ";";
        if (database == "master") ddl += SysprocessesViewDdl(connection_) + ";";
    }
    connection_.Exec(ddl);
}

std::optional<TableSchema> ObjectCatalog::SystemObject(const std::string& database, std::string_view name) {
    const std::string schema = SqliteConnection::SchemaOf(database);
    TableSchema result;
    result.database = database;
    // Read in place as derived tables: a TEMP view made for them would have SQLite compile every statement
    // the connection kept once more.
    if (vb::ascii::EqualsNoCase(name, "sysobjects")) {
        result.kind = ObjectKind::View;
        result.name = "sysobjects";
        result.sql_name = "(" + SysobjectsSelect(schema) + ")";
        result.columns = {SystemColumn("name", TypeKind::NVarChar, 128), SystemColumn("id", TypeKind::Int),
                          SystemColumn("xtype", TypeKind::Char, 2),      SystemColumn("type", TypeKind::Char, 2),
                          SystemColumn("uid", TypeKind::SmallInt),       SystemColumn("parent_obj", TypeKind::Int),
                          SystemColumn("crdate", TypeKind::DateTime)};
        return result;
    }
    if (vb::ascii::EqualsNoCase(name, "sysprocesses") && database == "master") {
        result.kind = ObjectKind::View;
        result.sql_name = SysprocessesView(connection_);
        result.name = "sysprocesses";
        result.columns = {SystemColumn("spid", TypeKind::SmallInt), SystemColumn("hostname", TypeKind::NChar, 128),
                          SystemColumn("program_name", TypeKind::NChar, 128),
                          SystemColumn("dbname", TypeKind::NVarChar, 128),
                          SystemColumn("login_time", TypeKind::DateTime)};
        return result;
    }
    return std::nullopt;
}

std::optional<TableSchema> ObjectCatalog::Find(std::string_view database, std::string_view name,
                                               const SqliteConnection::FileState* state) {
    std::string db;
    if (database.empty()) {
        db = connection_.Context().main_database;
    } else if (auto known = connection_.KnownDatabase(database)) {
        db = *known;
    } else {
        return std::nullopt;
    }
    const std::string schema = SqliteConnection::SchemaOf(db);
    TableSchema result;
    result.database = db;
    // The catalogue compares names under NOCASE, which folds ASCII letters as this key does.
    const std::string missing_key = "not in the catalogue\n" + vb::ascii::Lower(name);
    const bool known_missing = state && SharedReading(*state, missing_key).has_value();
    // The names this connection keeps of the file answer a name it does not hold without reading the catalogue.
    const bool unlisted = !known_missing && !stored_tables_.MayList(connection_, db, name, connection_.ObjectClock());
    auto found = known_missing || unlisted ? std::nullopt : ObjectWithColumns(schema, name);
    if (!found && !known_missing && state && StillCurrent(connection_, *state)) ShareReading(*state, missing_key, {});
    if (found) {
        const ObjectRow* row = &found->first;
        result.name = row->name;
        result.key_name = row->key_name;
        result.columns = std::move(found->second);
        if (row->xtype == "V") {
            SyncViews();
            if (!materialized_.count(TempViewName(schema, row->name))) Materialize(schema, row->name, row->emitted);
            result.kind = ObjectKind::View;
            result.view_definition = row->definition;
            result.sql_name = "temp." + Q(TempViewName(schema, row->name));
        } else {
            const std::string stored = StoredName(*row);
            result.sql_name = Q(schema) + "." + Q(stored);
            if (stored != row->name) result.stored_alias = Q(stored);
        }
        return result;
    }
    if (auto system = SystemObject(db, name)) return system;
    if (auto plain = PlainTable(schema, name)) {
        result.name = *plain;
        result.sql_name = Q(schema) + "." + Q(*plain);
        result.columns = PlainColumns(schema, *plain);
        return result;
    }
    return std::nullopt;
}

void ObjectCatalog::RecordObject(const std::string& schema, const std::string& name, std::string_view xtype,
                                 std::string_view key_name, std::string_view definition, std::string_view emitted,
                                 const std::vector<TableColumn>& columns) {
    Run insert(connection_, fmt::format("INSERT INTO {}.{}(name, xtype, key_name, definition, emitted, crdate) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                        Q(schema), names::kObjectsTable));
    insert.Bind(1, name).Bind(2, xtype).Bind(3, key_name).Bind(4, definition).Bind(5, emitted).Bind(6, NowText());
    insert.Done();
    RecordColumns(schema, sqlite3_last_insert_rowid(connection_.Handle()), columns);
}

void ObjectCatalog::RecordStoredIn(const std::string& database, const std::string& schema, const std::string& name,
                                   const std::string& kept, const std::vector<TableColumn>& columns, bool own) {
    std::optional<std::pair<std::int64_t, std::vector<TableColumn>>> row;
    const std::optional<NotedRow> noted = std::exchange(noted_row_, std::nullopt);
    if (own && noted && noted->schema == schema && noted->kept == kept && noted->check == RowCheck(database)) {
        row.emplace(noted->row.id, std::move(noted->columns));
    } else if (auto read = RowWithColumns(schema, kept, fmt::format("o.xtype = '{}'", names::kKeptRowType))) {
        row.emplace(read->first.id, std::move(read->second));
    } else {
        RecordObject(schema, name, "U", {}, {}, kept, columns);
        return;
    }
    const std::int64_t id = row->first;
    // The row as RecordObject writes a table's that is stored in a kept table.
    Run take(connection_, fmt::format("UPDATE {}.{} SET name = ?1, xtype = 'U', key_name = ?2, definition = ?2, "
                                      "emitted = ?3, crdate = ?4 WHERE id = ?5",
                                      Q(schema), names::kObjectsTable));
    take.Bind(1, name).BindNull(2).Bind(3, kept).Bind(4, NowText()).Bind(5, id).Done();
    if (!SamePlainColumns(row->second, columns)) {
        ForgetColumns(schema, id);
        RecordColumns(schema, id, columns);
    }
    if (own) noted_row_ = NotedRow{schema, ObjectRow{id, name, "U", {}, {}, kept}, {}, columns, RowCheck(database)};
}

void ObjectCatalog::KeepRowWith(const std::string& schema, std::int64_t id, const std::string& kept) {
    Run keep(connection_, fmt::format("UPDATE {}.{} SET name = ?1, xtype = '{}', emitted = ?1 WHERE id = ?2", Q(schema),
                                      names::kObjectsTable, names::kKeptRowType));
    try {
        keep.Bind(1, kept).Bind(2, id).Done();
    } catch (const ado::ProviderError&) {
        // A row of that name left by a build that took the kept table over without taking its row.
        ForgetKeptRow(connection_, schema, kept);
        keep.Done();
    }
}

void ObjectCatalog::ForgetColumns(const std::string& schema, std::int64_t id) {
    Run forget(connection_, fmt::format("DELETE FROM {}.{} WHERE object_id = ?1", Q(schema), names::kColumnsTable));
    forget.Bind(1, id).Done();
}

void ObjectCatalog::RecordColumns(const std::string& schema, std::int64_t id, const std::vector<TableColumn>& columns) {
    int ordinal = 0;
    for (const TableColumn& c : columns) {
        Run run(connection_, fmt::format("INSERT INTO {}.{} VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                                         Q(schema), names::kColumnsTable));
        run.Bind(1, id).Bind(2, static_cast<std::int64_t>(++ordinal)).Bind(3, c.name).Bind(4, TypeText(c.type));
        run.Bind(5, static_cast<std::int64_t>(c.nullable)).Bind(6, static_cast<std::int64_t>(c.identity));
        run.Bind(7, c.identity_seed).Bind(8, c.identity_increment).Bind(9, static_cast<std::int64_t>(c.key_ordinal));
        run.Bind(10, static_cast<std::int64_t>(c.key_descending)).Bind(11, c.collation).Bind(12, c.default_sql);
        run.Done();
    }
}

TableSchema ObjectCatalog::CreateTable(const TableSchema& schema, bool to_fill) {
    const std::string db = DatabaseOrThrow(schema.database);
    const std::string s = SqliteConnection::SchemaOf(db);
    const std::uint64_t clock_before = connection_.ObjectClock();
    const ObjectChange change(connection_, schema.name);
    const bool own = sqlite3_get_autocommit(connection_.Handle()) != 0;
    to_fill_.reset();
    TableSchema made;
    std::string stored_in;  // the kept table it is stored in, if not its own
    bool stores_current = false;
    Atomically(db, [&] {
        std::string sql_name = Q(s) + "." + Q(schema.name);
        const bool may_be_listed = !own || stored_tables_.MayList(connection_, db, schema.name, clock_before);
        if ((may_be_listed && ObjectOf(s, schema.name)) || PlainTable(s, schema.name))
            throw ado::ProviderError(
                fmt::format("There is already an object named '{}' in the database.", schema.name));
        if (schema.columns.empty()) throw ado::ProviderError(fmt::format("Incorrect syntax near '{}'.", schema.name));
        std::string ddl = "(";  // the columns as declared
        std::vector<tsql::KeyColumn> key(schema.columns.size());
        std::size_t key_size = 0;
        const TableColumn* identity = nullptr;
        for (const TableColumn& c : schema.columns) {
            if (&c != &schema.columns.front()) ddl += ", ";
            ddl += Q(c.name);
            if (c.identity) {
                if (identity)
                    throw ado::ProviderError(
                        fmt::format("Multiple identity columns specified for table '{}'. Only "
                                    "one identity column per table is allowed.",
                                    schema.name));
                if (c.identity_increment == 0)
                    throw ado::ProviderError(
                        "An IDENTITY column with an increment of 0 is not supported by the embedded database.");
                identity = &c;
                ddl += " INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
                continue;
            }
            const std::string_view storage = StorageOf(c.type);
            if (!storage.empty()) ddl += " " + std::string(storage);
            ddl += CollationOf(c);
            if (!c.nullable) ddl += " NOT NULL";
            if (!c.default_sql.empty()) ddl += " DEFAULT (" + c.default_sql + ")";
            if (c.key_ordinal > 0 && static_cast<std::size_t>(c.key_ordinal) <= key.size()) {
                key[static_cast<std::size_t>(c.key_ordinal) - 1] = {c.name, c.key_descending};
                ++key_size;
            }
        }
        ddl += ")";
        key.resize(key_size);
        // Plain columns take over a table kept for reuse, unless a view reads a table stored under this name (it
        // would find none). A table to fill prefers one that holds the rows of a fill this connection repeats,
        // then one that may hold rows, so that its rows are left where they need not move; any other table one
        // that is empty. A table taken that may hold rows not its own is emptied first.
        const bool plain = key.empty() && !identity;
        if (plain) view_readings_.Start(own, views_changed_);
        if (plain && !view_readings_.Reads(connection_, s, schema.name)) {
            const auto rank = [&](const std::string& kept) {
                if (!to_fill) return MayHoldRows(kept) ? 0 : 1;
                return HoldsNotedRows(db, s, kept) ? 2 : MayHoldRows(kept) ? 1 : 0;
            };
            if (const auto kept = KeptTableOfColumns(connection_, schema_listing_, stored_tables_, db, s, ddl, own,
                                                     clock_before, rank)) {
                stored_in = *kept;
                sql_name = Q(s) + "." + Q(*kept);
                const bool rows_left = to_fill && HoldsNotedRows(db, s, *kept);
                if (!rows_left) {
                    filled_.erase(sql_name);
                    if (MayHoldRows(*kept)) EmptyKeptTable(connection_, s, *kept);
                }
                RecordStoredIn(db, s, schema.name, *kept, schema.columns, own);
                if (to_fill) to_fill_ = StorageToFill{sql_name, db, s, *kept, rows_left};
                made = AsRecorded(schema, db, {}, sql_name, Q(*kept));
                stores_current = own && stored_tables_.Current(connection_, db, clock_before);
                return;
            }
        }
        const std::string key_name = key.empty()               ? std::string()
                                     : schema.key_name.empty() ? "PK_" + schema.name
                                                               : schema.key_name;
        connection_.Exec(fmt::format("CREATE TABLE {}.{} {}", Q(s), Q(schema.name), ddl));
        if (!key.empty())
            connection_.Exec(fmt::format("CREATE UNIQUE INDEX {}.{} ON {}({})", Q(s),
                                         Q(IndexName(schema.name, key_name)), Q(schema.name), KeyList(key)));
        if (identity && (identity->identity_seed != 1 || identity->identity_increment != 1)) {
            Run seed(connection_, fmt::format("INSERT INTO {}.sqlite_sequence(name, seq) VALUES (?1, ?2)", Q(s)));
            seed.Bind(1, schema.name).Bind(2, identity->identity_seed - identity->identity_increment).Done();
        }
        RecordObject(s, schema.name, "U", key_name, {}, {}, schema.columns);
        made = AsRecorded(schema, db, key_name, sql_name, {});
        stores_current = own && stored_tables_.Current(connection_, db, clock_before);
    });
    if (own) stored_tables_.Changed(connection_, db, stores_current, {schema.name, stored_in}, {});
    return made;
}

bool ObjectCatalog::EmptyTableMadeAs(const TableSchema& schema) {
    const std::string db = DatabaseOrThrow(schema.database);
    const std::string s = SqliteConnection::SchemaOf(db);
    bool emptied = false;
    Atomically(db, [&] {
        const auto found = ObjectWithColumns(s, schema.name);
        if (!found || found->first.xtype != "U" || found->first.name != schema.name || !found->first.key_name.empty() ||
            !SamePlainColumns(found->second, schema.columns))
            return;
        Run indexes(connection_, fmt::format("SELECT 1 FROM {}.sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                             "COLLATE NOCASE",
                                             Q(s)));
        const std::string stored = StoredName(found->first);
        if (indexes.Bind(1, stored).Step()) return;
        // Its record changes, not its shape: only translations that name it are made again.
        const ObjectChange change(connection_, schema.name);
        connection_.Exec(fmt::format("DELETE FROM {}.{}", Q(s), Q(stored)));
        Run made(connection_, fmt::format("UPDATE {}.{} SET crdate = ?1 WHERE id = ?2", Q(s), names::kObjectsTable));
        made.Bind(1, NowText()).Bind(2, found->first.id).Done();
        emptied = true;
    });
    return emptied;
}

ObjectCatalog::IdentityCounters ObjectCatalog::ReadIdentityCounters() {
    IdentityCounters counters;
    for (const std::string& database : connection_.Databases()) {
        const std::string s = SqliteConnection::SchemaOf(database);
        Run has(connection_, fmt::format("SELECT 1 FROM {}.sqlite_master WHERE name = 'sqlite_sequence'", Q(s)));
        if (!has.Step()) continue;
        Run run(connection_, fmt::format("SELECT name, seq FROM {}.sqlite_sequence", Q(s)));
        while (run.Step()) counters[{s, run.Text(0)}] = run.Int(1);
    }
    return counters;
}

void ObjectCatalog::KeepIdentityCounters(const IdentityCounters& kept) {
    for (const auto& [key, value] : kept) {
        const auto& [s, table] = key;
        // Done with before the increment is looked up, which may take a read transaction of its own.
        if (!Run(connection_, fmt::format("SELECT 1 FROM {}.sqlite_master WHERE type = 'table' AND name = ?1", Q(s)))
                 .Bind(1, table)
                 .Step())
            continue;
        const bool rising = IdentityIncrement(s, table).value_or(1) > 0;
        Run move(connection_, fmt::format("UPDATE {}.sqlite_sequence SET seq = ?1 WHERE name = ?2 AND seq {} ?1", Q(s),
                                          rising ? "<" : ">"));
        move.Bind(1, value).Bind(2, table).Done();
        Run add(connection_, fmt::format("INSERT INTO {0}.sqlite_sequence(name, seq) SELECT ?2, ?1 WHERE NOT EXISTS "
                                         "(SELECT 1 FROM {0}.sqlite_sequence WHERE name = ?2)",
                                         Q(s)));
        add.Bind(1, value).Bind(2, table).Done();
    }
}

std::int64_t ObjectCatalog::NextIdentity(const std::string& schema, const std::string& table,
                                         std::optional<std::int64_t> after) {
    std::int64_t seed = 1;
    std::int64_t increment = 1;
    if (auto row = ObjectOf(schema, table))
        for (const TableColumn& c : ColumnsOf(schema, row->id))
            if (c.identity) {
                seed = c.identity_seed;
                increment = c.identity_increment;
            }
    if (!after) {
        // SQLite's counter, else (none kept yet) the highest row, else one increment before the seed.
        Run counter(connection_, fmt::format("SELECT seq FROM {}.sqlite_sequence WHERE name = ?1", Q(schema)));
        if (counter.Bind(1, table).Step()) {
            after = counter.Int(0);
        } else {
            Run highest(connection_, fmt::format("SELECT coalesce(max(rowid), ?1) FROM {}.{}", Q(schema), Q(table)));
            after = highest.Bind(1, seed - increment).Step() ? highest.Int(0) : seed - increment;
        }
    }
    return *after + increment;
}

void ObjectCatalog::ResetIdentity(std::string_view database, std::string_view table, std::int64_t seed,
                                  std::int64_t increment) {
    const std::string s = SqliteConnection::SchemaOf(DatabaseOrThrow(database));
    Run run(connection_, fmt::format("DELETE FROM {}.sqlite_sequence WHERE name = ?1", Q(s)));
    run.Bind(1, table).Done();
    Run seed_run(connection_, fmt::format("INSERT INTO {}.sqlite_sequence(name, seq) VALUES (?1, ?2)", Q(s)));
    seed_run.Bind(1, table).Bind(2, seed - increment).Done();
}

void ObjectCatalog::AddPrimaryKey(std::string_view database, std::string_view table, std::string_view key_name,
                                  const std::vector<tsql::KeyColumn>& columns) {
    const std::string db = DatabaseOrThrow(database);
    const std::string s = SqliteConnection::SchemaOf(db);
    const ObjectChange change(connection_, table);
    Atomically(db, [&] {
        auto row = ObjectOf(s, table);
        if (!row || row->xtype != "U") throw ado::ProviderError(fmt::format("Invalid object name '{}'.", table));
        if (!row->key_name.empty())
            throw ado::ProviderError(fmt::format("Table '{}' already has a primary key defined on it.", row->name));
        const std::vector<TableColumn> existing = ColumnsOf(s, row->id);
        for (const auto& k : columns) {
            bool found = false;
            for (const auto& c : existing) found = found || vb::ascii::EqualsNoCase(c.name, k.name) || c.name == k.name;
            if (!found)
                throw ado::ProviderError(
                    fmt::format("Column name '{}' does not exist in the target table or view.", k.name));
        }
        const std::string name = key_name.empty() ? "PK_" + row->name : std::string(key_name);
        connection_.Exec(fmt::format("CREATE UNIQUE INDEX {}.{} ON {}({})", Q(s), Q(IndexName(row->name, name)),
                                     Q(StoredName(*row)), KeyList(columns)));
        Run set_name(connection_,
                     fmt::format("UPDATE {}.{} SET key_name = ?1 WHERE id = ?2", Q(s), names::kObjectsTable));
        set_name.Bind(1, name).Bind(2, row->id).Done();
        int ordinal = 0;
        for (const auto& k : columns) {
            Run mark(connection_,
                     fmt::format("UPDATE {}.{} SET key_ordinal = ?1, key_descending = ?2 WHERE object_id = ?3 "
                                 "AND name = ?4 COLLATE NOCASE",
                                 Q(s), names::kColumnsTable));
            mark.Bind(1, static_cast<std::int64_t>(++ordinal)).Bind(2, static_cast<std::int64_t>(k.descending));
            mark.Bind(3, row->id).Bind(4, k.name).Done();
        }
    });
}

void ObjectCatalog::CreateIndex(std::string_view database, std::string_view table, std::string_view index,
                                const std::vector<tsql::KeyColumn>& columns, bool unique) {
    const std::string db = DatabaseOrThrow(database);
    const std::string s = SqliteConnection::SchemaOf(db);
    const ObjectChange change(connection_, table);
    Atomically(db, [&] {
        std::string table_name, stored;
        if (auto row = ObjectOf(s, table); row && row->xtype == "U") {
            table_name = row->name;
            stored = StoredName(*row);
        } else if (auto plain = PlainTable(s, table)) {
            table_name = stored = *plain;
        }
        if (table_name.empty())
            throw ado::ProviderError(
                fmt::format("Cannot find the object \"{}\" because it does not exist or you do "
                            "not have permissions.",
                            table));
        Run exists(connection_, fmt::format("SELECT 1 FROM {}.sqlite_master WHERE type = 'index' AND name = ?1 COLLATE "
                                            "NOCASE",
                                            Q(s)));
        exists.Bind(1, IndexName(table_name, index));
        if (exists.Step())
            throw ado::ProviderError(
                fmt::format("The operation failed because an index or statistics with name '{}' "
                            "already exists on table '{}'.",
                            index, table_name));
        connection_.Exec(fmt::format("CREATE {}INDEX {}.{} ON {}({})", unique ? "UNIQUE " : "", Q(s),
                                     Q(IndexName(table_name, index)), Q(stored), KeyList(columns)));
    });
}

void ObjectCatalog::CreateView(std::string_view database, std::string_view name, std::string_view definition,
                               std::string_view emitted_select, const std::vector<TableColumn>& columns) {
    const std::string db = DatabaseOrThrow(database);
    const std::string s = SqliteConnection::SchemaOf(db);
    const ObjectChange change(connection_, name);
    ++views_changed_;
    Atomically(std::string(), [&] {
        if (ObjectOf(s, name) || PlainTable(s, name))
            throw ado::ProviderError(fmt::format("There is already an object named '{}' in the database.", name));
        RecordObject(s, std::string(name), "V", {}, definition, emitted_select, columns);
        Materialize(s, std::string(name), std::string(emitted_select));
    });
    views_dirty_ = true;
}

void ObjectCatalog::Drop(std::string_view database, std::string_view name, ObjectKind kind, std::string_view table) {
    const std::string db = DatabaseOrThrow(database);
    const std::string s = SqliteConnection::SchemaOf(db);
    const std::uint64_t clock_before = connection_.ObjectClock();
    // An index is counted as a change of its table.
    const ObjectChange change(connection_, kind == ObjectKind::Index ? table : name);
    if (kind == ObjectKind::View) ++views_changed_;
    const bool own = sqlite3_get_autocommit(connection_.Handle()) != 0;
    StoredTables::Entry removed;  // the catalogue row deleted, if any
    bool stores_current = false;
    Atomically(kind == ObjectKind::View ? std::string() : db, [&] {
        stores_current = own && stored_tables_.Current(connection_, db, clock_before);
        if (kind == ObjectKind::Index) {
            std::string table_name(table);
            if (auto row = ObjectOf(s, table)) table_name = row->name;
            std::string stored;
            {
                Run exists(connection_,
                           fmt::format("SELECT name FROM {}.sqlite_master WHERE type = 'index' AND name = ?1 "
                                       "COLLATE NOCASE",
                                       Q(s)));
                exists.Bind(1, IndexName(table_name, name));
                if (exists.Step()) stored = exists.Text(0);
            }
            if (stored.empty())
                throw ado::ProviderError(
                    fmt::format("Cannot drop the index '{}.{}', because it does not exist or you "
                                "do not have permission.",
                                table, name));
            connection_.Exec(fmt::format("DROP INDEX {}.{}", Q(s), Q(stored)));
            return;
        }
        const char* what = kind == ObjectKind::View ? "view" : "table";
        // The table this connection recorded last, as it left its row, is dropped without reading the row again.
        const bool noted_table = own && kind == ObjectKind::Table && HoldsNotedTable(db, s, name);
        const std::optional<std::pair<ObjectRow, bool>> found =
            noted_table ? std::optional(std::pair{noted_row_->row, true}) : ObjectToDrop(s, name);
        const ObjectRow* row = found ? &found->first : nullptr;
        const bool wanted = row && (row->xtype == "V") == (kind == ObjectKind::View);
        if (!wanted) {
            auto plain = kind == ObjectKind::Table ? PlainTable(s, name) : std::nullopt;
            if (!plain)
                throw ado::ProviderError(
                    fmt::format("Cannot drop the {} '{}', because it does not exist or you do not "
                                "have permission.",
                                what, name));
            connection_.Exec(fmt::format("DROP TABLE {}.{}", Q(s), Q(*plain)));
            return;
        }
        removed = {row->name, row->xtype == "U" ? row->emitted : std::string()};
        const auto forget_row = [&] {
            ForgetColumns(s, row->id);
            Run object(connection_, fmt::format("DELETE FROM {}.{} WHERE id = ?1", Q(s), names::kObjectsTable));
            object.Bind(1, row->id).Done();
        };
        if (kind == ObjectKind::View) {
            forget_row();
            const std::string temp = TempViewName(s, row->name);
            connection_.Exec("DROP VIEW IF EXISTS temp." + Q(temp));
            materialized_.erase(temp);
            return;
        }
        // A table of plain columns (no IDENTITY, no key) is kept emptied for another one to take over, not
        // dropped; its catalogue row stays with it, no object any more. Rows this connection noted stay in the
        // kept storage for the next fill of the same rows.
        const bool keepable = row->key_name.empty() && found->second;
        const std::string stored = StoredName(*row);
        const bool keep_rows = keepable && HoldsNotedRows(db, s, stored);
        if (keepable) view_readings_.Start(own, views_changed_);
        const std::optional<std::string> kept =
            keepable ? KeepEmptiedTable(connection_, schema_listing_, view_readings_, s, stored, keep_rows)
                     : std::nullopt;
        if (kept) {
            // The row noted when the table was recorded is noted again, now kept with its storage.
            KeepRowWith(s, row->id, *kept);
            if (noted_table) {
                noted_row_->kept = *kept;
                noted_row_->check = RowCheck(db);
            } else {
                noted_row_.reset();
            }
        } else {
            forget_row();
            connection_.Exec(fmt::format("DROP TABLE {}.{}", Q(s), Q(stored)));
        }
        auto noted = filled_.extract(Q(s) + "." + Q(stored));
        if (kept && keep_rows && noted) {
            // Kept under another name, the storage is checked by what that name's table now is.
            noted.key() = Q(s) + "." + Q(*kept);
            if (*kept != stored) noted.mapped().check = StorageCheck(db, *kept);
            filled_.insert(std::move(noted));
        }
    });
    if (own) stored_tables_.Changed(connection_, db, stores_current, {}, removed);
    views_dirty_ = true;
}

bool ObjectCatalog::HoldsRowsOfFill(const std::string& sql_name, const KeptRows* rows) {
    if (!to_fill_ || to_fill_->sql_name != sql_name || !to_fill_->rows_left) return false;
    const auto noted = filled_.find(sql_name);
    if (rows && noted != filled_.end() && noted->second.rows.get() == rows &&
        noted->second.check == StorageCheck(to_fill_->database, to_fill_->stored)) {
        to_fill_.reset();
        return true;
    }
    filled_.erase(sql_name);
    if (MayHoldRows(to_fill_->stored)) EmptyKeptTable(connection_, to_fill_->schema, to_fill_->stored);
    to_fill_->rows_left = false;
    return false;
}

void ObjectCatalog::NoteFilled(const std::string& sql_name, std::shared_ptr<const KeptRows> rows) {
    // Rows written inside a transaction may yet be rolled back.
    if (to_fill_ && to_fill_->sql_name == sql_name && sqlite3_get_autocommit(connection_.Handle()) != 0)
        filled_[sql_name] = FilledStorage{std::move(rows), StorageCheck(to_fill_->database, to_fill_->stored)};
    to_fill_.reset();
}

bool ObjectCatalog::HoldsNotedTable(const std::string& database, const std::string& schema, std::string_view name) {
    return noted_row_ && noted_row_->kept.empty() && noted_row_->schema == schema && noted_row_->row.name == name &&
           noted_row_->check == RowCheck(database);
}

std::string ObjectCatalog::RowCheck(const std::string& database) {
    static const std::vector<std::string> catalogue{std::string(names::kObjectsTable),
                                                    std::string(names::kColumnsTable)};
    return std::to_string(connection_.FileDataVersion(database)) + "," +
           std::to_string(connection_.LastTableWrite(catalogue));
}

std::string ObjectCatalog::StorageCheck(const std::string& database, const std::string& stored) {
    return connection_.ObjectsStamp(database, stored) + "," +
           std::to_string(connection_.LastTableWrite(std::span(&stored, 1)));
}

bool ObjectCatalog::HoldsNotedRows(const std::string& database, const std::string& schema, const std::string& stored) {
    const auto noted = filled_.find(Q(schema) + "." + Q(stored));
    return noted != filled_.end() && noted->second.check == StorageCheck(database, stored);
}

void ObjectCatalog::Materialize(const std::string& schema, const std::string& name, const std::string& emitted) {
    // A view stored when the system objects were TEMP views still reads them under those names.
    if (!system_views_made_ && emitted.find("temp.") != std::string::npos) {
        MakeSystemViews();
        system_views_made_ = true;
    }
    const std::string temp = TempViewName(schema, name);
    connection_.Exec("DROP VIEW IF EXISTS temp." + Q(temp));
    connection_.Exec(
        fmt::format("CREATE TEMP VIEW {} AS {}", Q(temp), ListingObjectsOnly(emitted, connection_.Databases())));
    materialized_[temp] = emitted;
}

// Brings this connection's TEMP views in line with the views every attached database stores, when
// another connection changed a database file or this one changed a view since the last look.
void ObjectCatalog::SyncViews() {
    bool changed = views_dirty_;
    for (const std::string& db : connection_.Databases()) {
        const std::string s = SqliteConnection::SchemaOf(db);
        Run version(connection_, fmt::format("PRAGMA {}.data_version", Q(s)));
        version.Step();
        const std::int64_t v = version.Int(0);
        auto& seen = data_versions_[s];
        if (seen != v) changed = true;
        seen = v;
    }
    if (!changed) return;
    views_dirty_ = false;
    std::map<std::string, std::pair<std::string, std::string>> wanted;  // temp name -> (schema, name)
    std::map<std::string, std::string> emitted;
    for (const std::string& db : connection_.Databases()) {
        const std::string s = SqliteConnection::SchemaOf(db);
        Run views(connection_,
                  fmt::format("SELECT name, emitted FROM {}.{} WHERE xtype = 'V'", Q(s), names::kObjectsTable));
        while (views.Step()) {
            const std::string temp = TempViewName(s, views.Text(0));
            wanted[temp] = {s, views.Text(0)};
            emitted[temp] = views.Text(1);
        }
    }
    for (auto it = materialized_.begin(); it != materialized_.end();) {
        if (!wanted.count(it->first) || emitted[it->first] != it->second) {
            connection_.Exec("DROP VIEW IF EXISTS temp." + Q(it->first));
            it = materialized_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [temp, where] : wanted) {
        if (materialized_.count(temp)) continue;
        try {
            Materialize(where.first, where.second, emitted[temp]);
        } catch (const ado::ProviderError&) {
            // A view whose SELECT no longer runs stays unmaterialized; using it reports the failure.
        }
    }
}

void ObjectCatalog::ForgetTemporaryIdentities() {
    std::erase_if(identity_cache_, [](const auto& entry) { return entry.second.temporary; });
}

std::optional<std::int64_t> ObjectCatalog::IdentityIncrement(const std::string& schema, const std::string& table) {
    const std::string key = schema + "\n" + table;
    const std::optional<std::string> database = connection_.KnownDatabase(schema);
    const bool temporary = database == names::kTempDatabase;
    // Checked by one reading of the file's data version, kept across clients of a kept connection.
    if (const auto found = identity_cache_.find(key);
        found != identity_cache_.end() && database && found->second.stamp == connection_.ObjectsStamp(*database, table))
        return found->second.increment;
    // Another connection of the process may have read it from the file as it is now; tempdb's tables are
    // this connection's own. The file's state and the column are read in one read transaction: the file is
    // locked once, and the state read at its start holds for the reading.
    const ReadTransaction read(connection_);
    const std::optional<FileState> state = database ? ObjectsFileState(connection_, *database) : std::nullopt;
    const std::string shared_key = "identity increment\n" + vb::ascii::Lower(table);
    const ObjectReading reading = SharedOrRead(connection_, state, shared_key, [&] {
        const std::optional<std::int64_t> read = ReadIdentityIncrement(schema, table);
        return read ? ObjectReading{{std::to_string(*read)}} : ObjectReading{};
    });
    const std::optional<std::int64_t> increment =
        reading.empty() ? std::nullopt : std::optional<std::int64_t>(std::stoll(reading.front().front()));
    if (!database) {
        identity_cache_.erase(key);
        return increment;
    }
    KeptIncrement& kept = identity_cache_[key];
    kept.increment = increment;
    // The version the reading was made at: read in its transaction, it cannot have moved since.
    kept.stamp = connection_.ObjectsStamp(*database, table);
    kept.temporary = temporary;
    return increment;
}

std::optional<std::int64_t> ObjectCatalog::ReadIdentityIncrement(const std::string& schema, const std::string& table) {
    const auto row = ObjectOf(schema, table);
    if (!row) return std::nullopt;
    Run run(connection_, fmt::format("SELECT increment FROM {}.{} WHERE object_id = ?1 AND identity <> 0", Q(schema),
                                     names::kColumnsTable));
    run.Bind(1, row->id);
    if (!run.Step()) return std::nullopt;
    return run.Int(0);
}

std::string ObjectCatalog::DuplicateKeyMessage(const std::string& schema, const std::string& table) {
    auto row = ObjectOf(schema, table);
    if (row && !row->key_name.empty())
        return fmt::format("Violation of PRIMARY KEY constraint '{}'. Cannot insert duplicate key in object 'dbo.{}'.",
                           row->key_name, tsql::NameInMessages(row->name));
    return fmt::format("Cannot insert duplicate key row in object 'dbo.{}'.", tsql::NameInMessages(table));
}

}  // namespace qv::sqlite
