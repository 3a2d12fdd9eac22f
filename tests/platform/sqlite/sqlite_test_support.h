// Helpers of the embedded-runtime tests: a connection on a fresh temporary database folder and the
// evaluation of one SQL expression as text. One test thread each.
#pragma once

#include <memory>
#include <string>

#include "platform/ado/provider.h"
#include "platform/sqlite/sqlite_connection.h"
#include "support/temp_home.h"

struct sqlite3;

namespace qv::sqlite::testing {

// Options for a connection on `home`'s database folder, whose files (the fixed databases and the initial
// catalog when it is a plain name) are made when missing.
ConnectionOptions OptionsIn(const qv::testing::TempHome& home, std::string initial_catalog = "Northwind");

// "SELECT <expression>" on `connection`: the value as text (NULL for NULL, reals with up to 15
// significant digits), or "error: <message>".
std::string Eval(SqliteConnection& connection, const std::string& expression);

// Every row of `sql` with its values joined by " | " (as Eval writes them), rows joined by "\n".
std::string Rows(SqliteConnection& connection, const std::string& sql);

// The connection string of an embedded provider on `home`'s database folder, for `program` on `host`;
// the folder's database files are made when missing.
ado::ConnectionString ProviderSettings(const qv::testing::TempHome& home, std::string program,
                                       std::string host = "PC01");

// The first value of the first result of `batch` as text: "NULL" for NULL, "(no rows)" when no result
// has a row.
std::string Scalar(ado::Provider& provider, const std::string& batch);

// Runs `sql` on a plain SQLite handle and answers whether every statement ran.
bool ExecOnHandle(sqlite3* db, const std::string& sql);

// The first column of the first row of `sql` on a plain SQLite handle as text, or "(error)" when it gives
// no row.
std::string TextOnHandle(sqlite3* db, const std::string& sql);

}  // namespace qv::sqlite::testing
