// The damaged files of a connection (see damaged_files.h).
#include "platform/sqlite/damaged_files.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {
namespace {

// The schemas of `db` that are files, with their files.
std::vector<std::pair<std::string, std::string>> AttachedFiles(sqlite3* db) {
    std::vector<std::pair<std::string, std::string>> files;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &statement, nullptr) != SQLITE_OK) return files;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* schema = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const auto* file = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        if (schema && file && *file) files.emplace_back(schema, file);
    }
    sqlite3_finalize(statement);
    return files;
}

// Whether the quick check of `schema` finds anything wrong, or cannot run at all.
bool FailsQuickCheck(sqlite3* db, const std::string& schema) {
    const std::string sql = "PRAGMA " + QuoteIdentifier(schema) + ".quick_check(1)";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return true;
    }
    const bool answered = sqlite3_step(statement) == SQLITE_ROW;
    const auto* first = answered ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : nullptr;
    const bool whole = first != nullptr && std::string(first) == "ok";
    sqlite3_finalize(statement);
    return !whole;
}

}  // namespace

std::string DamagedFiles(sqlite3* db) {
    std::string damaged;
    for (const auto& [schema, file] : AttachedFiles(db)) {
        if (!FailsQuickCheck(db, schema)) continue;
        if (!damaged.empty()) damaged += ", ";
        damaged += file;
    }
    return damaged;
}

}  // namespace qv::sqlite
