// Helpers of the embedded-runtime tests. One test thread each.
#include "sqlite_test_support.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/database_files.h"
#include "platform/vb/conversions.h"

namespace qv::sqlite::testing {
namespace {

std::string ValueText(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT: return fmt::format("{:.15g}", sqlite3_column_double(statement, column));
        default: return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    }
}

}  // namespace

ConnectionOptions OptionsIn(const qv::testing::TempHome& home, std::string initial_catalog) {
    ConnectionOptions options;
    options.folder = home.path() / "database";
    std::vector<std::string> databases = FixedDatabases();
    if (PlainDatabaseName(initial_catalog)) databases.push_back(initial_catalog);
    CreateDatabaseFiles(options.folder, databases);
    options.initial_catalog = std::move(initial_catalog);
    options.host_name = "PC01";
    options.program_name = "QvExcel";
    return options;
}

std::string Rows(SqliteConnection& connection, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.Handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return "error: " + connection.LastError();
    }
    std::string out;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!out.empty()) out += "\n";
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            if (i) out += " | ";
            out += ValueText(statement, i);
        }
    }
    if (rc != SQLITE_DONE) out = "error: " + connection.LastError();
    sqlite3_finalize(statement);
    return out;
}

std::string Eval(SqliteConnection& connection, const std::string& expression) {
    return Rows(connection, "SELECT " + expression);
}

ado::ConnectionString ProviderSettings(const qv::testing::TempHome& home, std::string program, std::string host) {
    CreateDatabaseFiles(home.path() / "database");
    ado::ConnectionString settings;
    settings.items = {{"Data Source", std::string(ado::kEmbeddedServer)},
                      {"Initial Catalog", "Northwind"},
                      {"Application Name", std::move(program)},
                      {"Workstation ID", std::move(host)},
                      {"Database Folder", (home.path() / "database").string()}};
    return settings;
}

std::string Scalar(ado::Provider& provider, const std::string& batch) {
    for (const auto& r : provider.Execute(batch))
        if (r.has_rows && !r.rows.empty()) return r.rows[0][0].IsNull() ? "NULL" : vb::CStr(r.rows[0][0]);
    return "(no rows)";
}

bool ExecOnHandle(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string TextOnHandle(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value = "(error)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

}  // namespace qv::sqlite::testing
