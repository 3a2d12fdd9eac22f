// The seam between the T-SQL interpreter and the runtime that stores data (the SQLite provider): run
// one emitted statement, look up and create objects, transactions, identity values.
// One Session belongs to one connection and is used from one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "qvlink/variant.h"

namespace qv::tsql {

// One column of a table as it was declared.
struct TableColumn {
    std::string name;
    SqlType type;
    bool nullable = true;
    bool identity = false;
    std::int64_t identity_seed = 1;
    std::int64_t identity_increment = 1;
    int key_ordinal = 0;  // 1-based position in the primary key; 0 when not a key column
    bool key_descending = false;
    std::string collation{};    // as declared; empty for the database default
    std::string default_sql{};  // the emitted SQLite expression of a DEFAULT, empty when none
    bool operator==(const TableColumn&) const = default;
};

// A table or view of one database. On lookup the runtime fills every field; on CreateTable the
// interpreter fills database, name, columns and key_name.
struct TableSchema {
    ObjectKind kind = ObjectKind::Table;
    std::string database;  // the database's name as the runtime knows it (e.g. "Northwind")
    std::string name;      // the object's name as stored (its own letter case)
    std::string sql_name;  // how emitted SQLite SQL names it, quoted and schema-qualified
    std::vector<TableColumn> columns;
    std::string key_name;         // the PRIMARY KEY constraint's name, empty when none
    std::string view_definition;  // views: the T-SQL SELECT text as written
    // A table stored in a SQLite table of another name: that name, quoted (a reference that writes no alias
    // is emitted under it, so its emitted SQL does not change with the table's own name); else empty.
    std::string stored_alias;
    bool operator==(const TableSchema&) const = default;
};

// An object FindObject answered, shared rather than copied (its look-ups are kept and asked again often);
// nothing when no object of the name exists.
using FoundObject = std::shared_ptr<const TableSchema>;

// Whether two answers of FindObject tell of the same object alike (or both of none).
inline bool SameObject(const FoundObject& a, const FoundObject& b) {
    return a == b || (a && b && *a == *b);
}

// What a translation looked at besides its text: the databases FindObject and HasDatabase looked in (as
// the runtime names them), the object names FindObject looked up, and what each call answered, by its
// arguments as given (the last answer of each). Asked again on any connection, equal answers mean that a
// translation made there now would read the very objects it read.
struct Lookups {
    std::vector<std::string> databases;
    std::vector<std::string> names;
    std::map<std::pair<std::string, std::string>, FoundObject> objects;  // FindObject's
    std::map<std::string, bool> known_databases;                         // HasDatabase's
};

// SET options that last for the connection, kept by the interpreter.
struct SessionOptions {
    bool nocount = false;       // SET NOCOUNT ON: changes give no closed results
    bool xact_abort = false;    // SET XACT_ABORT ON: an error rolls the open transaction back
    bool ansi_warnings = true;  // SET ANSI_WARNINGS OFF: text too long for its column is cut, not refused
    int datefirst = 7;          // SET DATEFIRST: the first day of the week, 1 (Monday) to 7 (Sunday)
    bool operator==(const SessionOptions&) const = default;
};

// Everything besides a statement's text that its translation into SQLite SQL reads: a statement translated
// twice under equal settings gives the same SQLite statement. Compared whole, so an option added to
// SessionOptions is part of it without more ado.
struct TranslationSettings {
    SessionOptions options;
    std::vector<std::string> identity_insert;  // the tables under SET IDENTITY_INSERT ON
    std::string objects_stamp;                 // moves whenever a name could resolve to another object (ObjectsStamp)
    bool operator==(const TranslationSettings&) const = default;
};

// A condition that only tests whether sysobjects lists a name (EXISTS over sysobjects with a WHERE of name
// equal to a text literal): the database whose sysobjects it reads (Session::MayListName) and the number of
// the parameter (from 1) the name is bound to.
struct ListedNameTest {
    std::string database;
    std::size_t param = 0;
};

// The rows of some tables as a session read them, to be written back after a rollback (Session::HoldRows).
struct HeldRows {
    virtual ~HeldRows() = default;
};

class Session {
public:
    virtual ~Session() = default;

    SessionOptions options;
    // The open transaction can no longer commit: an error under SET XACT_ABORT ON that a CATCH block
    // handles leaves it so (XACT_STATE() -1) until it is rolled back.
    bool uncommittable = false;

    // The connection's main database (its Initial Catalog).
    virtual std::string MainDatabase() const = 0;

    // Whether `database` names a database this connection can use (attaching it when needed).
    virtual bool HasDatabase(std::string_view database) = 0;

    // The table or view `name` of `database` (empty: the main database), names compared ignoring
    // case; system objects (sysobjects, sysprocesses) included. Nothing when it does not exist.
    virtual FoundObject FindObject(std::string_view database, std::string_view name) = 0;

    // The columns that lead an index of `table` (a table FindObject answered) other than a partial one, in no
    // particular order, a text column only where the index orders it as emitted SQL compares it (under the
    // engine's collation); none when the runtime cannot tell. Asked only where emitted SQL may take a form that
    // seeks on such an index: what that SQL answers never rests on the index being there.
    virtual std::vector<std::string> IndexLeads(const TableSchema& table) = 0;

    // When `object` (which FindObject answered) is the system object sysobjects, the table its rows come
    // from, as emitted SQL names it: one row per object, with the object's name in the column `name` under
    // an index that compares names ignoring the case of ASCII letters only. Nothing otherwise.
    virtual std::optional<std::string> ObjectListTable(const TableSchema& /*object*/) { return std::nullopt; }
    // Whether the sysobjects of `database` (a TableSchema's database) may list an object whose name equals
    // `name` under the engine's collation: false only when the runtime knows it lists none, without a query.
    virtual bool MayListName(const std::string& /*database*/, std::string_view /*name*/) { return true; }
    // Whether the sysobjects of `database` lists an object whose name is `name` exactly: true only when the
    // runtime knows it does, without a query (a table it found under that name, unchanged since).
    virtual bool SurelyListsName(const std::string& /*database*/, std::string_view /*name*/) { return false; }

    // Runs one emitted SQLite statement with `params` bound to ?1, ?2 … in order.
    // With `columns` (the result columns the interpreter inferred, one per SQLite result column) the
    // rows are converted to Variants of those ADO types and returned with has_rows = true; without,
    // the statement returns no rows and records_affected carries its count of changed rows.
    // Throws ado::ProviderError with the server's wording (e.g. "Divide by zero error encountered.").
    virtual ado::ResultSet Execute(const std::string& sql, const std::vector<vb::Variant>& params,
                                   const std::vector<ado::ColumnInfo>* columns) = 0;
    // The rows of the reading `sql` with `params` into `columns` as the session kept them from an earlier run,
    // shared instead of copied, while what they were read from is unchanged and the batch runs for a caller
    // that takes its answer so (ado::Provider::ReadKept); nothing otherwise: Execute runs it.
    virtual std::shared_ptr<const ado::ResultSet> KeptAnswer(const std::string& /*sql*/,
                                                             const std::vector<vb::Variant>& /*params*/,
                                                             const std::vector<ado::ColumnInfo>& /*columns*/) {
        return nullptr;
    }

    // Writes the rows of the query `query` (with `params` bound to ?1, ?2 … in order) into the columns
    // `column_list` (quoted, in order) of `table`, which the batch has just made, as "INSERT INTO table
    // (column_list) query" does, and answers how many rows it wrote. Throws ado::ProviderError as Execute
    // does.
    virtual long FillMadeTable(const TableSchema& table, const std::string& column_list, const std::string& query,
                               const std::vector<vb::Variant>& params) = 0;

    // Creates a table of `schema.database` from its declaration; the runtime chooses the storage of
    // each type, keeps identity, key and collation facts, and fills IDENTITY columns that an INSERT
    // leaves out, in the order the rows are inserted.
    virtual void CreateTable(const TableSchema& schema) = 0;
    // Creates a table as CreateTable does, for FillMadeTable to fill next (SELECT … INTO): the runtime may
    // store it where the rows of an earlier fill of the same rows are still in place, which that fill then
    // leaves as they are. Answers the table's name in emitted SQL, the sql_name FindObject gives it now.
    virtual std::string CreateTableToFill(const TableSchema& schema) = 0;
    // Makes `columns` the primary key of an existing table.
    virtual void AddPrimaryKey(std::string_view database, std::string_view table, std::string_view key_name,
                               const std::vector<KeyColumn>& columns) = 0;
    virtual void CreateIndex(std::string_view database, std::string_view table, std::string_view index,
                             const std::vector<KeyColumn>& columns, bool unique) = 0;
    // Stores a view: its T-SQL SELECT text as written, the same query emitted as one SQLite SELECT
    // (table names schema-qualified through sql_name, no parameters), and its result columns as
    // inferred (returned again by FindObject, whose sql_name then names something that runs
    // `emitted_select`).
    virtual void CreateView(std::string_view database, std::string_view name, std::string_view definition,
                            std::string_view emitted_select, const std::vector<TableColumn>& columns) = 0;
    // When the table `schema` names was made exactly as CreateTable(schema) makes it (the same columns, and
    // no key, index or IDENTITY added), deletes its rows, records it as made now and answers true: the
    // schema stays as it is, so statements compiled against it stay valid. Otherwise changes nothing and
    // answers false.
    virtual bool EmptyTableMadeAs(const TableSchema& schema) = 0;
    // Drops a table, view or index (for an index `table` names its table). Throws ProviderError when
    // the object does not exist.
    virtual void DropObject(std::string_view database, std::string_view name, ObjectKind kind,
                            std::string_view table) = 0;

    // SET IDENTITY_INSERT table ON|OFF: explicit values may be written to its IDENTITY column.
    virtual void SetIdentityInsert(std::string_view database, std::string_view table, bool on) = 0;
    // The IDENTITY column of `table`, counting by `increment`, gives `seed` next (TRUNCATE TABLE).
    virtual void ResetIdentity(std::string_view database, std::string_view table, std::int64_t seed,
                               std::int64_t increment) = 0;
    // Whether SET IDENTITY_INSERT is on for `table` of `database`.
    virtual bool IdentityInsert(std::string_view database, std::string_view table) const = 0;
    // The last IDENTITY value this connection inserted (@@IDENTITY), Null when none.
    virtual vb::Variant LastIdentity() = 0;

    // BEGIN TRANSACTION [name]: the outermost transaction keeps its name (nested ones only count).
    virtual void BeginTransaction(std::string_view name = {}) = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    virtual bool InTransaction() const = 0;
    // How many BEGIN TRANSACTIONs the open transaction counts (@@TRANCOUNT): each nested one adds one, each
    // COMMIT takes one off, a ROLLBACK of the whole transaction makes it 0.
    virtual int TransactionCount() const = 0;
    // The rows of the tempdb tables `tables` as they stand now, which RestoreRows writes back after a rollback
    // (making a table again that the rollback took away): a table variable keeps its rows through a rollback.
    virtual std::shared_ptr<const HeldRows> HoldRows(const std::vector<std::string>& tables) = 0;
    virtual void RestoreRows(const HeldRows& held) = 0;
    // SAVE TRANSACTION name: a savepoint in the open transaction.
    virtual void SaveTransaction(std::string_view name) = 0;
    // ROLLBACK TRANSACTION name: the whole transaction when `name` is the outermost transaction's name, else
    // back to the latest savepoint of that name with the transaction still open; the server's error when
    // neither has that name (the transaction stays as it was). Names compare case-sensitively.
    virtual void RollbackTransaction(std::string_view name) = 0;

    // The settings a translation made now would read, its names resolved as `lookups` says (see
    // TakeLookups).
    TranslationSettings TranslationSettingsNow(const Lookups& lookups) {
        return {options, IdentityInsertTables(), ObjectsStamp(lookups)};
    }
    // Every table under SET IDENTITY_INSERT ON, in one order.
    virtual std::vector<std::string> IdentityInsertTables() const = 0;
    // A reading that stays the same while no object of the databases of `lookups` that one of its names
    // could find changed (by this connection or another).
    virtual std::string ObjectsStamp(const Lookups& lookups) = 0;
    // What FindObject and HasDatabase looked at since the last call, and forgets it.
    virtual Lookups TakeLookups() = 0;
    // From BeginSnapshot to EndSnapshot every statement reads the databases as they were at its start (a read
    // transaction); nothing when a transaction is open already. The calls nest: the snapshot ends with the
    // EndSnapshot of the first BeginSnapshot. PauseSnapshot ends the read transaction and keeps the snapshot
    // open: the next reading statement begins a new one (a statement that writes pauses it first, so it
    // holds no write lock beyond itself and the reads after it see what it wrote).
    virtual void BeginSnapshot() = 0;
    virtual void EndSnapshot() = 0;
    virtual void PauseSnapshot() = 0;
    // From BeginLookupsOnly to its EndLookupsOnly (they nest) objects are only looked up, nothing runs: the
    // look-ups may answer as the databases were at the first of them, a change another connection makes in
    // between being seen by the look-ups after EndLookupsOnly.
    virtual void BeginLookupsOnly() = 0;
    virtual void EndLookupsOnly() = 0;
};

}  // namespace qv::tsql
