// SQLite's own verdict on the database files of a folder, read through an engine connection, which knows the
// collations the files' indexes are ordered by. Header only (the support library links no database module);
// any thread.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/sqlite/sqlite_connection.h"

namespace qv::testing {

// What SQLite's integrity check says of the database `schema` ("northwind", "d06", "master") in `folder`:
// "ok" for a whole file.
inline std::string IntegrityOf(const std::filesystem::path& folder, const std::string& schema) {
    sqlite::ConnectionOptions options;
    options.folder = folder;
    sqlite::SqliteConnection connection(options);
    std::string verdict;
    const std::string check = "PRAGMA \"" + schema + "\".integrity_check";
    char* error = nullptr;
    sqlite3_exec(
        connection.Handle(), check.c_str(),
        [](void* text, int, char** values, char**) {
            *static_cast<std::string*>(text) += values[0] ? values[0] : "NULL";
            return 0;
        },
        &verdict, &error);
    if (error) verdict += std::string("error: ") + error;
    sqlite3_free(error);
    return verdict;
}

}  // namespace qv::testing
