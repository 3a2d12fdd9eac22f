// The tables and views of the embedded databases as T-SQL declared them: creating, finding and
// dropping them, their keys and IDENTITY columns, views run as TEMP views of each connection (so a
// view may read any database), and the system objects sysobjects and master.dbo.sysprocesses.
// One catalog per engine connection, used from one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/kept_readings.h"
#include "platform/sqlite/kept_tables.h"
#include "platform/sqlite/schema_listing.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/tsql/session.h"

namespace qv::sqlite {

class ObjectCatalog {
public:
    explicit ObjectCatalog(SqliteConnection& connection) : connection_(connection) {}

    // The table or view `name` of `database` (empty: the main database); nothing when absent. `state`, when
    // given, is the state of that database's file as the caller read it just now: a name that a connection of
    // the process found missing from the file's catalogue at that very state is not looked up there again.
    std::optional<tsql::TableSchema> Find(std::string_view database, std::string_view name,
                                          const SqliteConnection::FileState* state = nullptr);
    // See tsql::Session::IndexLeads; read from SQLite's schema, none for a table stored in a kept table.
    std::vector<std::string> IndexLeads(const tsql::TableSchema& table);
    // See tsql::Session::ObjectListTable: the catalogue table of the database whose sysobjects `object` is.
    std::optional<std::string> ObjectListTable(const tsql::TableSchema& object) const;
    // See tsql::Session::MayListName.
    bool MayListName(const std::string& database, std::string_view name);

    // See tsql::Session::CreateTable; with `to_fill`, tsql::Session::CreateTableToFill. Answers the table as
    // Find answers it once made: its sql_name names the kept table that stores it, or its own.
    tsql::TableSchema CreateTable(const tsql::TableSchema& schema, bool to_fill = false);
    // Whether the kept table that stores the table made last to fill (`sql_name` names it) was taken holding
    // exactly `rows`, the rows that fill is about to write, so that it writes nothing; otherwise empties it of
    // any rows it was taken with and answers false.
    bool HoldsRowsOfFill(const std::string& sql_name, const KeptRows* rows);
    // Notes that the table `sql_name` names, made last to fill and stored in a kept table, now holds exactly
    // `rows`, written outside a transaction: dropped, it leaves them in its storage for the next fill of the
    // same rows, for as long as neither this connection nor another writes that storage or its file.
    void NoteFilled(const std::string& sql_name, std::shared_ptr<const KeptRows> rows);
    void AddPrimaryKey(std::string_view database, std::string_view table, std::string_view key_name,
                       const std::vector<tsql::KeyColumn>& columns);
    void CreateIndex(std::string_view database, std::string_view table, std::string_view index,
                     const std::vector<tsql::KeyColumn>& columns, bool unique);
    void CreateView(std::string_view database, std::string_view name, std::string_view definition,
                    std::string_view emitted_select, const std::vector<tsql::TableColumn>& columns);
    void Drop(std::string_view database, std::string_view name, tsql::ObjectKind kind, std::string_view table);
    // See tsql::Session::EmptyTableMadeAs.
    bool EmptyTableMadeAs(const tsql::TableSchema& schema);

    // The increment of the IDENTITY column of `table` of SQLite schema `schema`; nothing when it has none.
    std::optional<std::int64_t> IdentityIncrement(const std::string& schema, const std::string& table);
    bool HasIdentity(const std::string& schema, const std::string& table) {
        return IdentityIncrement(schema, table).has_value();
    }
    // Reads the IDENTITY columns again from the next use on.
    void ForgetIdentities() { identity_cache_.clear(); }
    // Reads those of tempdb's tables again from the next use on: the connection's tempdb starts empty.
    void ForgetTemporaryIdentities();
    // The IDENTITY counters of every attached database, by (schema, table): the last value given.
    using IdentityCounters = std::map<std::pair<std::string, std::string>, std::int64_t>;
    IdentityCounters ReadIdentityCounters();
    // Moves each counter of a table that still exists on to at least its value in `kept` (down to at most
    // it for a falling IDENTITY), so a value taken by a transaction that rolled back is never given again.
    void KeepIdentityCounters(const IdentityCounters& kept);
    // The IDENTITY value that follows `after` (nothing: the last value given) in `table` of SQLite schema
    // `schema`, one increment on.
    std::int64_t NextIdentity(const std::string& schema, const std::string& table, std::optional<std::int64_t> after);
    // The IDENTITY column of `table` gives `seed` next.
    void ResetIdentity(std::string_view database, std::string_view table, std::int64_t seed, std::int64_t increment);
    // The server's wording for a duplicate key in `table` of `schema` (names its PRIMARY KEY).
    std::string DuplicateKeyMessage(const std::string& schema, const std::string& table);

    // The SQLite storage word of a T-SQL type (INTEGER, REAL, TEXT).
    static std::string_view StorageOf(const tsql::SqlType& type);

private:
    // The increment of the IDENTITY column of `table`, read from the file's catalogue.
    std::optional<std::int64_t> ReadIdentityIncrement(const std::string& schema, const std::string& table);
    // Makes the TEMP views "<schema>.sysobjects" of every attached database and "master.sysprocesses", which
    // views stored before the system objects were read in place name.
    void MakeSystemViews();
    bool system_views_made_ = false;
    struct ObjectRow {
        std::int64_t id = 0;
        std::string name;
        std::string xtype;
        std::string key_name;
        std::string definition;
        std::string emitted;  // views: their SELECT as emitted; tables: the table they are stored in, if not their own
    };
    // The SQLite table a table's row is stored in.
    static const std::string& StoredName(const ObjectRow& row) { return row.emitted.empty() ? row.name : row.emitted; }

    std::string DatabaseOrThrow(std::string_view database) const;
    std::optional<ObjectRow> ObjectOf(const std::string& schema, std::string_view name);
    // The object `name` of `schema` as a drop reads it, in one statement: its row, and whether its columns are
    // all plain (none an IDENTITY or a key column); nothing when absent.
    std::optional<std::pair<ObjectRow, bool>> ObjectToDrop(const std::string& schema, std::string_view name);
    std::vector<tsql::TableColumn> ColumnsOf(const std::string& schema, std::int64_t object_id);
    // The object `name` of `schema` with its columns in order; nothing when absent.
    std::optional<std::pair<ObjectRow, std::vector<tsql::TableColumn>>> ObjectWithColumns(const std::string& schema,
                                                                                          std::string_view name);
    // The catalogue row `name` of `schema` that passes `test` (a condition on the row as "o"), with its columns
    // in order; nothing when absent.
    std::optional<std::pair<ObjectRow, std::vector<tsql::TableColumn>>> RowWithColumns(const std::string& schema,
                                                                                       std::string_view name,
                                                                                       const std::string& test);
    std::optional<std::string> PlainTable(const std::string& schema, std::string_view name);
    std::vector<tsql::TableColumn> PlainColumns(const std::string& schema, const std::string& table);
    std::optional<tsql::TableSchema> SystemObject(const std::string& database, std::string_view name);
    void RecordObject(const std::string& schema, const std::string& name, std::string_view xtype,
                      std::string_view key_name, std::string_view definition, std::string_view emitted,
                      const std::vector<tsql::TableColumn>& columns);
    // Records table `name` of `schema` (database `database`), stored in kept table `kept`, in the row kept with
    // that table when it has one (its columns written again only where they differ), else in a row of its own.
    // `own`: the change is a transaction of its own.
    void RecordStoredIn(const std::string& database, const std::string& schema, const std::string& name,
                        const std::string& kept, const std::vector<tsql::TableColumn>& columns, bool own);
    // Makes the row `id` of `schema`, a table's whose storage is kept as `kept`, the row kept with that table.
    void KeepRowWith(const std::string& schema, std::int64_t id, const std::string& kept);
    // Deletes the columns of the catalogue row `id` of `schema`.
    void ForgetColumns(const std::string& schema, std::int64_t id);
    // Writes `columns` as those of the catalogue row `id` of `schema`.
    void RecordColumns(const std::string& schema, std::int64_t id, const std::vector<tsql::TableColumn>& columns);
    void SyncViews();
    void Materialize(const std::string& schema, const std::string& name, const std::string& emitted);
    // Runs `work` all or nothing, holding the write lock of `database`'s file (of every file when empty) from
    // its first look at the catalogue to its end. A view takes them all: what it reads in other files must not
    // change under the check that makes it.
    template <typename Work>
    void Atomically(const std::string& database, Work&& work);

    SqliteConnection& connection_;
    std::map<std::string, std::string> materialized_;    // TEMP view name -> the SELECT it runs
    std::map<std::string, std::int64_t> data_versions_;  // schema -> data_version at the last sync
    bool views_dirty_ = true;
    // The increment of a table's IDENTITY column as read (nothing when it has none), with what tells that it
    // still holds: no other connection or process committed to the table's file and this connection changed
    // no object of the table's name (see SqliteConnection::ObjectsStamp); a rollback forgets them all.
    // tempdb's tables are the connection's own, forgotten when it is emptied.
    struct KeptIncrement {
        std::optional<std::int64_t> increment;
        std::string stamp;
        bool temporary = false;
    };
    std::map<std::string, KeptIncrement> identity_cache_;  // by "schema\ntable"
    SchemaListing schema_listing_;     // the files' schema tables, read again when their schema moved
    std::uint64_t views_changed_ = 0;  // views this connection made or dropped, in any database
    ViewReadings view_readings_;       // which tables the views read
    StoredTables stored_tables_;       // the tables catalogue rows store tables in

    // What tells that a kept table still holds what this connection wrote there: its file's data version and
    // this connection's last statement that may write it.
    std::string StorageCheck(const std::string& database, const std::string& stored);
    // Whether kept table `stored` of `schema` (database `database`) holds rows noted by NoteFilled that are
    // still there.
    bool HoldsNotedRows(const std::string& database, const std::string& schema, const std::string& stored);
    // Kept tables written with the rows of a repeated fill, by their sql_name, with their StorageCheck then.
    struct FilledStorage {
        std::shared_ptr<const KeptRows> rows;
        std::string check;
    };
    std::map<std::string, FilledStorage> filled_;
    // The kept table that stores the table made last to fill, and whether it was taken holding rows.
    struct StorageToFill {
        std::string sql_name, database, schema, stored;
        bool rows_left = false;
    };
    std::optional<StorageToFill> to_fill_;
    // The catalogue row this connection last recorded a table in that is stored in a kept table, as it left it:
    // the row as recorded and its columns, and the kept table's name once the table was dropped and the row
    // kept with it (empty while the row holds the table). The drop of that table, and the next table to take
    // that kept table over, take the row as noted rather than read, while RowCheck is as it was after the last
    // write: a make and drop repeated call after call read the row and its columns back each time. Noted for
    // changes that are transactions of their own only; forgotten when one is rolled back.
    struct NotedRow {
        std::string schema;
        ObjectRow row;
        std::string kept;
        std::vector<tsql::TableColumn> columns;
        std::string check;
    };
    std::optional<NotedRow> noted_row_;
    // Whether the noted row holds the table `name` (as written when recorded) of `schema` (database
    // `database`) as this connection left it.
    bool HoldsNotedTable(const std::string& database, const std::string& schema, std::string_view name);
    // What tells that the catalogue rows of `database` are as this connection left them: its file's data version
    // (moved by any other connection's commit) and this connection's last statement that may write the
    // catalogue tables.
    std::string RowCheck(const std::string& database);
};

}  // namespace qv::sqlite
