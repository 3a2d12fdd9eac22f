// What the registered T-SQL functions and the collation of one SQLite connection need to know about
// that connection. Owned by the connection's Database; read and written on its thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UCollator;
struct sqlite3;

namespace qv::sqlite {

struct ConnectionContext {
    sqlite3* db = nullptr;          // the connection
    UCollator* collator = nullptr;  // the stroke-order, case-insensitive collator, once a comparison needed it
    UCollator* accentless_collator = nullptr;  // the same, accent-insensitive too, once a comparison needed it
    std::string collation_failure;             // why the collator could not be opened; the statement was stopped
    std::string main_schema;                   // schema of the Initial Catalog in emitted SQL ("northwind")
    std::string main_database;                 // its name as the connection string gives it ("Northwind")
    std::string host_name;
    std::string program_name;
    std::optional<std::int64_t> last_identity;  // @@IDENTITY / SCOPE_IDENTITY()
    // The registered functions whose answer may differ between two calls with the same arguments (the
    // clock, the connection's state), in lower case.
    std::vector<std::string> varying_functions;
    // The key of the row an INSERT could not write for a duplicate key, as DuplicateKeyValue noted it.
    std::string duplicate_key;
};

}  // namespace qv::sqlite
