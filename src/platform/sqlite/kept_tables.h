// Tables kept in a database file for reuse. A table the catalogue drops whose storage can serve another
// table (plain columns: no key, IDENTITY, index or trigger, and no view reads it) is kept under an engine name
// instead of dropped, and a table made later with exactly the same columns takes it over (its catalogue row
// names the table it is stored in). Taking one over and giving it back leave the file's schema as it is, so the
// statements SQLite compiled against the file stay valid and no connection reads the schema again; the first
// keeping moves the table once (an emptied one made anew under the engine's name and the old one dropped, which
// makes SQLite read that one declaration, not the whole schema as a rename does). A few are kept per file.
// The dropped table's catalogue row and columns stay with the kept table (no object any more), and the next table
// stored there takes them over: making and dropping a table of the same columns again changes one catalogue row, not a
// row and each of its columns. A kept table is emptied when it is kept, except by a connection that knows its rows to
// be those of a repeated fill (see ObjectCatalog). Tables are kept under names of "tsql_rows." and a random number,
// which connections that take a kept table over as empty pass by (they keep theirs under "tsql_table." names, always
// emptied); whoever takes a "tsql_rows." table over empties it first unless it fills it with the same rows.
// Every function but EmptyKeptTable runs inside the catalogue's write transaction; the connection's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/sqlite/schema_listing.h"
#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {

// The tables that the catalogue's rows of tables are stored in (their stored names, where not their own), and
// the names of the catalogue's objects, for each attached file of a connection. A file's names are read once
// and kept with what they were read under: the file's data version (any other connection's or process's
// commit moves it) and the connection's ObjectClock (every change of an object this connection makes, and
// every write of the catalogue outside one, moves it). A change of the catalogue's own that ends in a commit
// of the catalogue's own transaction brings them up to date instead of leaving them to be read again; any
// other change leaves them to be read again. One per connection; its thread.
class StoredTables {
public:
    // A catalogue row as the names kept know it: the object's name and the table it is stored in when that is
    // a kept table (empty: its own). An empty name stands for no row.
    struct Entry {
        std::string name;
        std::string stored;
    };

    // Whether a catalogue row of `database` (SQLite schema `schema`) stores a table in `stored`, asked inside a
    // write transaction of the catalogue: `own` when the catalogue began it itself, `clock` the connection's
    // ObjectClock before the change that asks counted itself. Names read inside a caller's transaction are
    // not kept: its rollback may take back what they hold.
    bool Stores(SqliteConnection& connection, const std::string& database, const std::string& schema,
                const std::string& stored, bool own, std::uint64_t clock);
    // Whether the catalogue of `database` may hold a row named `name`: false only when the names kept for it
    // are current under `clock` (the connection's ObjectClock as the caller last saw its own changes) and the
    // file's data version now, and hold no name equal to it as the catalogue compares names (NOCASE, which
    // folds ASCII letters only). Reads nothing but the data version: names not kept answer true.
    bool MayList(SqliteConnection& connection, const std::string& database, std::string_view name, std::uint64_t clock);
    // Whether the catalogue of `database` may hold a row whose name the engine's collation finds equal to
    // `name`: false only when MayList is, and `name` and every name kept for it are plain names
    // (ComparedAsPlainName), among which the collation's equality is NOCASE's.
    bool MayListEqual(SqliteConnection& connection, const std::string& database, std::string_view name,
                      std::uint64_t clock);
    // Whether the names kept for `database` are those of its file as a change of the catalogue finds it, asked
    // inside the catalogue's own write transaction of that change: `clock_before` is the connection's
    // ObjectClock before the change counted itself.
    bool Current(SqliteConnection& connection, const std::string& database, std::uint64_t clock_before);
    // Notes that a change of the catalogue of `database` was committed, whose Current answered `current`: the
    // row `added` was recorded and the row `removed` deleted. The names kept are brought up to date under the
    // connection's ObjectClock now, or read again from the next use on when they were not current.
    void Changed(SqliteConnection& connection, const std::string& database, bool current, const Entry& added,
                 const Entry& removed);

private:
    struct FileNames {
        std::int64_t data_version = 0;
        std::uint64_t clock = 0;
        std::set<std::string> stored;             // the kept tables rows store tables in
        std::unordered_set<std::string> objects;  // every row's name, ASCII letters in lower case
        std::size_t unplain = 0;                  // how many of them are no plain names (ComparedAsPlainName)

        // Keeps `name` among the objects' names.
        void Add(std::string_view name);
    };
    std::map<std::string, FileNames> files_;  // by database
};

// The name of a kept table of SQLite schema `schema` (of `database`) whose columns are declared exactly as
// `columns` (the text of a CREATE TABLE from its opening parenthesis on) and that no catalogue row stores a
// table in (as `stored` tells, with `own` and `clock` as StoredTables::Stores takes them): of them the first
// the file's `listing` names among those `rank` ranks highest; nothing when none is. Recording a table
// stored under that name takes it.
std::optional<std::string> KeptTableOfColumns(SqliteConnection& connection, SchemaListing& listing,
                                              StoredTables& stored, const std::string& database,
                                              const std::string& schema, const std::string& columns, bool own,
                                              std::uint64_t clock,
                                              const std::function<int(const std::string&)>& rank = {});

// Which tables the views of a connection's attached databases read. The views' texts of each file are kept with
// what they were read under: the file's data version (any other connection's or process's commit moves it,
// whatever program made it) and the connection's own count of the views it made or dropped. Only texts read
// under a write transaction the catalogue began itself are kept, so no rollback of a longer transaction can
// take back a view after its text was kept. One per connection; its thread.
class ViewReadings {
public:
    // Starts the look-ups of one catalogue change, inside its write transaction: `own` when the catalogue began
    // that transaction itself, `views_changed` the connection's count of views made or dropped. Texts kept
    // under another count are read again.
    void Start(bool own, std::uint64_t views_changed);
    // Whether a view of any attached database reads table `stored` of `schema`.
    bool Reads(SqliteConnection& connection, const std::string& schema, const std::string& stored);

private:
    // The views of one file as read, with the file's data version then (none for tempdb, whose views only
    // this connection makes).
    struct FileViews {
        bool kept = false;  // read under the current count of views, and may serve again
        std::optional<std::int64_t> data_version;
        std::vector<std::string> texts;  // the emitted SELECT of each view
    };
    // The views of `database`, read again unless kept under its data version now.
    const std::vector<std::string>& TextsOf(SqliteConnection& connection, const std::string& database);

    bool keeping_ = false;                    // the current change may keep and reuse the texts
    std::uint64_t views_changed_ = 0;         // the count the kept texts were read under
    std::map<std::string, FileViews> files_;  // by database
};

// Whether kept table `stored` may hold rows: it is kept under a name of the tables kept with such rows.
bool MayHoldRows(const std::string& stored);

// Keeps `stored`, a table of `schema` with plain columns that no catalogue row names any more, for reuse and
// answers the name it is kept under, emptied unless `keep_rows` (its rows are left for the connection that
// knows them, under a name of such tables); answers nothing, changing nothing, when it has an index or a
// trigger (as the file's `listing` names them) or a view reads it (as `views` tells). Past the number kept,
// another kept table of the file is dropped.
std::optional<std::string> KeepEmptiedTable(SqliteConnection& connection, SchemaListing& listing, ViewReadings& views,
                                            const std::string& schema, const std::string& stored,
                                            bool keep_rows = false);

// Deletes the rows of the kept table `stored` of `schema`, when it holds any.
void EmptyKeptTable(SqliteConnection& connection, const std::string& schema, const std::string& stored);

// The condition that a catalogue row (`row`: its alias, or none) is an object's: the rows kept with kept tables
// (tsql::names::kKeptRowType) are none.
std::string IsObjectRow(std::string_view row = {});

// Deletes the catalogue row kept with kept table `kept` of `schema`, and its columns, when there is one.
void ForgetKeptRow(SqliteConnection& connection, const std::string& schema, const std::string& kept);

}  // namespace qv::sqlite
