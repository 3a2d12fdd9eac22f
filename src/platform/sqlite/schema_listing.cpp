// A file's schema table read once per schema version (see schema_listing.h). The connection's thread.
#include "platform/sqlite/schema_listing.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace {

// The prefixes of the engine's and SQLite's own tables, each compared as LIKE compares (ASCII letters in either
// case), as the prefixes of kept tables are.
constexpr std::string_view kEnginePrefix = "tsql_";
constexpr std::string_view kSqlitePrefix = "sqlite_";

// The schema version of `schema`.
std::int64_t SchemaVersion(SqliteConnection& connection, const std::string& schema) {
    const StatementUse use(connection, fmt::format("PRAGMA {}.schema_version", QuoteIdentifier(schema)));
    if (sqlite3_step(use.Statement()) != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
    return sqlite3_column_int64(use.Statement(), 0);
}

std::string TextAt(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

}  // namespace

void SchemaListing::Listing::Add(const Entry& entry) {
    if (entry.type == "index" || entry.type == "trigger") indexed_or_triggered.insert(vb::ascii::Lower(entry.table));
    if (entry.type != "table") return;
    if (vb::ascii::StartsWithNoCase(entry.name, kEmptiedTablePrefix) ||
        vb::ascii::StartsWithNoCase(entry.name, kRowsTablePrefix))
        kept_tables[entry.declared].push_back(entry.name);
    if (!vb::ascii::StartsWithNoCase(entry.name, kEnginePrefix) &&
        !vb::ascii::StartsWithNoCase(entry.name, kSqlitePrefix))
        plain_tables.emplace(vb::ascii::Lower(entry.name), entry.name);
}

const SchemaListing::Listing& SchemaListing::ListingOf(SqliteConnection& connection, const std::string& schema) {
    const char* file = sqlite3_db_filename(connection.Handle(), schema.c_str());
    const bool on_file = file != nullptr && *file != '\0';
    const std::int64_t version = SchemaVersion(connection, schema);
    if (on_file)
        if (const auto found = kept_.find(schema); found != kept_.end() && found->second.version == version)
            return found->second;
    Listing listing{version, {}, {}, {}};
    {
        // A kept table's columns as declared: its CREATE TABLE from the first parenthesis on (a kept name
        // holds none).
        const StatementUse use(
            connection,
            fmt::format("SELECT type, name, tbl_name, CASE WHEN type = 'table' AND (name LIKE 'tsql\\_table.%' "
                        "ESCAPE '\\' OR name LIKE 'tsql\\_rows.%' ESCAPE '\\') THEN substr(sql, instr(sql, '(')) END "
                        "FROM {}.sqlite_master",
                        QuoteIdentifier(schema)));
        for (;;) {
            const int rc = sqlite3_step(use.Statement());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
            listing.Add({TextAt(use.Statement(), 0), TextAt(use.Statement(), 1), TextAt(use.Statement(), 2),
                         TextAt(use.Statement(), 3)});
        }
    }
    // Kept only when it lists a committed version: read outside a write transaction of the file, with no
    // change between the version read and the rows read.
    if (on_file && sqlite3_txn_state(connection.Handle(), schema.c_str()) != SQLITE_TXN_WRITE &&
        SchemaVersion(connection, schema) == version)
        return kept_[schema] = std::move(listing);
    unkept_ = std::move(listing);
    return unkept_;
}

std::optional<std::string> SchemaListing::PlainTable(SqliteConnection& connection, const std::string& schema,
                                                     std::string_view name) {
    // Names compare as NOCASE compares them, as their lower-case ASCII letters do.
    const Listing& listing = ListingOf(connection, schema);
    const auto found = listing.plain_tables.find(vb::ascii::Lower(name));
    if (found == listing.plain_tables.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> SchemaListing::KeptTablesDeclaredAs(SqliteConnection& connection, const std::string& schema,
                                                             const std::string& columns) {
    const Listing& listing = ListingOf(connection, schema);
    const auto found = listing.kept_tables.find(columns);
    return found == listing.kept_tables.end() ? std::vector<std::string>() : found->second;
}

bool SchemaListing::HasIndexOrTrigger(SqliteConnection& connection, const std::string& schema, std::string_view table) {
    return ListingOf(connection, schema).indexed_or_triggered.contains(vb::ascii::Lower(table));
}

}  // namespace qv::sqlite
