// The key value of a row an INSERT could not write for a duplicate key, as the server names it at the end of
// its message ("The duplicate key value is (1)."). Connection's thread only.
#pragma once

#include <optional>
#include <string>

#include <sqlite3.h>

#include "platform/sqlite/connection_context.h"

namespace qv::sqlite {

class SqliteConnection;

// Registers the function that notes the key of the refused row.
void RegisterDuplicateKeyFunction(sqlite3* db, ConnectionContext* context);

// The key of the first row that the INSERT `statement` (just failed with SQLite's `unique_message`, "UNIQUE
// constraint failed: t.a, t.b") cannot write into `table` of `schema`, written "1" or "14, 25881" as the server
// writes it: the statement runs again up to that row, stopped by a trigger that notes its key and fails, and
// its changes go with the failure. Nothing when the key cannot be told.
std::optional<std::string> DuplicateKeyValue(SqliteConnection& connection, sqlite3_stmt* statement,
                                             const std::string& unique_message, const std::string& schema,
                                             const std::string& table);

}  // namespace qv::sqlite
