// The change counters of watched tables in each database file (see table_changes.h). The connection's
// thread.
#include "platform/sqlite/table_changes.h"

#include <sqlite3.h>

#include <map>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

constexpr const char* kChangesTable = "tsql_changes";
constexpr const char* kTriggerEvents[] = {"INSERT", "UPDATE", "DELETE"};

// The names as one SQL list of text literals, lower case (the counters' keys); '' when there are none.
std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += ", ";
        list += tsql::QuoteText(vb::ascii::Lower(name));
    }
    return list.empty() ? "''" : list;
}

// Runs `sql` and answers its rows of two text columns.
std::vector<std::pair<std::string, std::string>> Pairs(SqliteConnection& connection, const std::string& sql) {
    const StatementUse use(connection, sql);
    std::vector<std::pair<std::string, std::string>> rows;
    const auto text = [&](int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(use.Statement(), column));
        return std::string(value ? value : "");
    };
    for (;;) {
        const int rc = sqlite3_step(use.Statement());
        if (rc == SQLITE_DONE) return rows;
        if (rc != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
        rows.emplace_back(text(0), text(1));
    }
}

// Gives `table` of `schema` the triggers that count its rows, and moves its counter, in one transaction.
void Watch(SqliteConnection& connection, const std::string& schema, const std::string& table) {
    const std::string s = QuoteIdentifier(schema);
    const std::string key = tsql::QuoteText(vb::ascii::Lower(table));
    // A counter moves by one per row a statement touches; the upsert keeps one row per table.
    const std::string count = fmt::format(
        "INSERT INTO {} (name, changes) VALUES ({}, 1) ON CONFLICT(name) DO UPDATE SET changes = changes + 1;",
        kChangesTable, key);
    std::string ddl = fmt::format(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS {0}.{1}(name TEXT PRIMARY KEY, changes INTEGER NOT NULL);"
        // The file's token: a file made anew starts with another one.
        "INSERT OR IGNORE INTO {0}.{1} (name, changes) VALUES ('', random());",
        s, kChangesTable);
    for (const char* event : kTriggerEvents)
        ddl += fmt::format("CREATE TRIGGER IF NOT EXISTS {}.{} AFTER {} ON {} BEGIN {} END;", s,
                           QuoteIdentifier(std::string(kChangesTable) + "." + table + "." + event), event,
                           QuoteIdentifier(table), count);
    // The table may have been written while nothing counted.
    ddl += fmt::format(
        "INSERT INTO {0}.{1} (name, changes) VALUES ({2}, 1) ON CONFLICT(name) DO UPDATE SET changes = changes + 1;"
        "COMMIT;",
        s, kChangesTable, key);
    try {
        connection.Exec(ddl);
    } catch (const ado::ProviderError&) {
        if (!sqlite3_get_autocommit(connection.Handle())) connection.Exec("ROLLBACK");
        throw;
    }
}

}  // namespace

std::optional<std::string> TableChangeStamp(SqliteConnection& connection, const std::vector<std::string>& tables,
                                            const std::vector<std::string>& objects) {
    const std::string watched = NameList(tables);
    const std::string named = NameList(objects);
    std::string stamp;
    for (const std::string& database : connection.Databases()) {
        const std::string schema = SqliteConnection::SchemaOf(database);
        const std::string s = QuoteIdentifier(schema);
        // In one reading of the file: the watched tables it holds ("w"), their counting triggers ("t"),
        // watched names that are views ("v") and the named objects it holds ("o").
        const std::string look = fmt::format(
            "SELECT 'w', lower(name) FROM {0}.sqlite_master WHERE type = 'table' AND lower(name) IN ({1}) "
            "UNION ALL SELECT 't', lower(tbl_name) FROM {0}.sqlite_master WHERE type = 'trigger' AND "
            "lower(tbl_name) IN ({1}) AND name LIKE 'tsql\\_changes.%' ESCAPE '\\' "
            "UNION ALL SELECT 'v', lower(name) FROM {0}.{2} WHERE xtype = 'V' AND name IN ({1}) "
            "UNION ALL SELECT 'o', lower(name) FROM {0}.{2} WHERE name IN ({3}) "
            "UNION ALL SELECT 'o', lower(name) FROM {0}.sqlite_master WHERE type = 'table' AND lower(name) IN ({3}) "
            "ORDER BY 1, 2",
            s, watched, names::kObjectsTable, named);
        auto rows = Pairs(connection, look);
        std::map<std::string, int> triggers;  // watched table -> its counting triggers
        for (const auto& [kind, name] : rows)
            if (kind == "t") ++triggers[name];
        bool watched_here = false;
        for (const auto& [kind, name] : rows) {
            if (kind == "v") return std::nullopt;
            if (kind != "w") continue;
            watched_here = true;
            if (triggers[name] == static_cast<int>(std::size(kTriggerEvents))) continue;
            // Triggers made inside a caller's transaction would go with its rollback.
            if (!sqlite3_get_autocommit(connection.Handle())) return std::nullopt;
            try {
                Watch(connection, schema, name);
            } catch (const ado::ProviderError&) {
                return std::nullopt;
            }
        }
        stamp += schema + ":";
        for (const auto& [kind, name] : rows)
            if (kind == "o") stamp += name + ",";
        if (watched_here)
            for (const auto& [name, changes] :
                 Pairs(connection, fmt::format("SELECT name, changes FROM {}.{} WHERE name IN ('', {}) ORDER BY name",
                                               s, kChangesTable, watched)))
                stamp += name + "=" + changes + ",";
        stamp += ";";
    }
    return stamp;
}

}  // namespace qv::sqlite
