// What a database file's schema table lists (its tables, indexes and triggers, and the declared columns of the
// emptied tables kept for reuse), read once per schema version of the file instead of on every question. SQLite
// moves a file's schema version with every change of its schema, and a listing is kept only when read outside
// a write transaction of the file, so it lists what was committed at that version and a later listing of the
// same version lists the same; a change made inside a transaction moves the version past every committed one.
// In-memory databases (which may be attached anew) are read every time. The connection's thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {

// What the names of the tables kept for reuse start with: emptied ones, and ones kept holding the rows of a
// repeated fill (see kept_tables.h).
inline constexpr std::string_view kEmptiedTablePrefix = "tsql_table.";
inline constexpr std::string_view kRowsTablePrefix = "tsql_rows.";

class SchemaListing {
public:
    // The name of the table `name` (compared as NOCASE compares) of SQLite schema `schema` that is neither the
    // engine's ("tsql_") nor SQLite's ("sqlite_"); nothing when there is none.
    std::optional<std::string> PlainTable(SqliteConnection& connection, const std::string& schema,
                                          std::string_view name);
    // The kept tables (kEmptiedTablePrefix and kRowsTablePrefix names) of `schema` whose columns are declared exactly
    // as `columns` (the text of their CREATE TABLE from its first parenthesis on), in the order of the schema table.
    std::vector<std::string> KeptTablesDeclaredAs(SqliteConnection& connection, const std::string& schema,
                                                  const std::string& columns);
    // Whether table `table` of `schema` (compared as NOCASE compares) has an index or a trigger.
    bool HasIndexOrTrigger(SqliteConnection& connection, const std::string& schema, std::string_view table);

private:
    // A row of the schema table.
    struct Entry {
        std::string type;
        std::string name;
        std::string table;     // tbl_name
        std::string declared;  // a kept table's columns as declared; empty for others
    };
    // What the questions ask of a file's schema table, at one schema version.
    struct Listing {
        std::int64_t version = 0;
        // The first plain table (see PlainTable) of each name, by its name in lower case.
        std::unordered_map<std::string, std::string> plain_tables;
        // The tables that have an index or a trigger, by their names in lower case.
        std::unordered_set<std::string> indexed_or_triggered;
        // The kept tables by their columns as declared, each in the order of the schema table.
        std::unordered_map<std::string, std::vector<std::string>> kept_tables;
        // Files the next row of the schema table where the questions look it up.
        void Add(const Entry& entry);
    };
    // The listing of `schema` as the file lists it now.
    const Listing& ListingOf(SqliteConnection& connection, const std::string& schema);

    std::map<std::string, Listing> kept_;  // schema -> its listing at a committed version
    Listing unkept_;                       // the last listing that could not be kept
};

}  // namespace qv::sqlite
