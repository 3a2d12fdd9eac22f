// Empty tables kept in a database file for reuse. A table the catalogue drops whose storage can serve another
// table (plain columns: no key, IDENTITY, index or trigger, and no view reads it) is emptied and kept under an
// engine name ("tsql_table." and a random number) instead of dropped, and a table made later with exactly the
// same columns takes it over (its catalogue row names the table it is stored in). Taking one over and giving it
// back leave the file's schema as it is, so the statements SQLite compiled against the file stay valid and no
// connection reads the schema again; the first keeping renames the table once. A few are kept per file.
// Every function runs inside the catalogue's write transaction; the connection's thread.
#pragma once

#include <optional>
#include <string>

#include "platform/sqlite/schema_listing.h"
#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {

// The name of a kept table of SQLite schema `schema` whose columns are declared exactly as `columns` (the text
// of a CREATE TABLE from its opening parenthesis on) and that no catalogue row stores a table in, the first the
// file's `listing` names; nothing when none is. Recording a table stored under that name takes it.
std::optional<std::string> KeptTableOfColumns(SqliteConnection& connection, SchemaListing& listing,
                                              const std::string& schema, const std::string& columns);

// Keeps `stored`, a table of `schema` with plain columns that no catalogue row names any more, emptied for reuse
// and answers true; answers false, changing nothing, when it has an index or a trigger (as the file's `listing`
// names them) or a view reads it. Past the number kept, another kept table of the file is dropped.
bool KeepEmptiedTable(SqliteConnection& connection, SchemaListing& listing, const std::string& schema,
                      const std::string& stored);

// Whether a view of any attached database reads table `stored` of `schema`.
bool ViewReadsTable(SqliteConnection& connection, const std::string& schema, const std::string& stored);

}  // namespace qv::sqlite
