// What the engine connections of this process read from a database file's catalogue, shared among them: the
// tables looked up (with their columns) and the readings of a file's object lists. Each is kept with the
// state of its file when it was read (see FileState in table_changes.h), so that a connection opened later
// takes it while the file's objects are as they were, without reading the catalogue again. Only what a file
// holds committed is stored: the caller stores a reading only while its FileState is still current. Any
// thread (one mutex).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite/table_changes.h"
#include "platform/tsql/session.h"

namespace qv::sqlite {

// The table `key` names in the file of `state` (the database and the name as asked), as stored with that
// very state; nothing otherwise.
std::optional<tsql::TableSchema> SharedTable(const FileState& state, const std::string& key);
void ShareTable(const FileState& state, const std::string& key, const tsql::TableSchema& table);

// The rows of the reading `key` (its SQL) of the file of `state`, as stored with that very state.
using ObjectReading = std::vector<std::vector<std::string>>;
std::optional<ObjectReading> SharedReading(const FileState& state, const std::string& key);
void ShareReading(const FileState& state, const std::string& key, const ObjectReading& rows);

// The reading `key` of the file of `state` as another connection of the process stored it with that very
// state; else what `read()` answers, stored for the others while `connection` still reads the file as it was
// in `state`. Without a state, `read()` alone.
template <class Read>
ObjectReading SharedOrRead(SqliteConnection& connection, const std::optional<FileState>& state, const std::string& key,
                           Read read) {
    if (!state) return read();
    if (std::optional<ObjectReading> shared = SharedReading(*state, key)) return std::move(*shared);
    ObjectReading rows = read();
    if (StillCurrent(connection, *state)) ShareReading(*state, key, rows);
    return rows;
}

}  // namespace qv::sqlite
