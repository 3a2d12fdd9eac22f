// The key value of a duplicate key (see duplicate_key_value.h). Connection's thread only.
#include "platform/sqlite/duplicate_key_value.h"

#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/function_support.h"
#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {
namespace {

constexpr std::string_view kNoteFunction = "tsql_note_duplicate_key";
constexpr std::string_view kTrigger = "tsql_duplicate_key";
constexpr std::string_view kUniqueFailed = "UNIQUE constraint failed: ";

// tsql_note_duplicate_key(k1, k2, …): notes the key written as the server writes it, then fails, which stops
// the statement at the row that holds it.
void NoteDuplicateKey(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto& connection = *static_cast<ConnectionContext*>(sqlite3_user_data(context));
    try {
        std::string key;
        for (int i = 0; i < argc; ++i) {
            key += i ? ", " : "";
            key += sqlite3_value_type(argv[i]) == SQLITE_NULL ? "<NULL>" : TextOf(ReadValue(argv[i]));
        }
        connection.duplicate_key = std::move(key);
    } catch (const std::exception&) {
        connection.duplicate_key.clear();
    }
    sqlite3_result_error(context, "duplicate key", -1);
}

// The columns "t.a, t.b" of SQLite's message name.
std::vector<std::string> KeyColumns(std::string_view message) {
    std::vector<std::string> columns;
    if (!message.starts_with(kUniqueFailed)) return columns;
    message.remove_prefix(kUniqueFailed.size());
    while (!message.empty()) {
        const std::size_t comma = message.find(", ");
        std::string_view column = message.substr(0, comma);
        const std::size_t dot = column.rfind('.');
        columns.emplace_back(dot == std::string_view::npos ? column : column.substr(dot + 1));
        if (comma == std::string_view::npos) break;
        message.remove_prefix(comma + 2);
    }
    return columns;
}

}  // namespace

void RegisterDuplicateKeyFunction(sqlite3* db, ConnectionContext* context) {
    if (sqlite3_create_function_v2(db, std::string(kNoteFunction).c_str(), -1, SQLITE_UTF8, context, NoteDuplicateKey,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ado::ProviderError(fmt::format("Cannot register a function: {}", sqlite3_errmsg(db)));
}

std::optional<std::string> DuplicateKeyValue(SqliteConnection& connection, sqlite3_stmt* statement,
                                             const std::string& unique_message, const std::string& schema,
                                             const std::string& table) {
    const std::vector<std::string> columns = KeyColumns(unique_message);
    if (columns.empty()) return std::nullopt;
    const std::string target = fmt::format("{}.{}", QuoteIdentifier(schema), QuoteIdentifier(table));
    std::string same, values;
    for (const std::string& c : columns) {
        same += fmt::format("{}{} = NEW.{}", same.empty() ? "" : " AND ", QuoteIdentifier(c), QuoteIdentifier(c));
        values += fmt::format("{}NEW.{}", values.empty() ? "" : ", ", QuoteIdentifier(c));
    }
    ConnectionContext& context = connection.Context();
    context.duplicate_key.clear();
    try {
        connection.Exec(
            fmt::format("CREATE TEMP TRIGGER {} BEFORE INSERT ON {} WHEN EXISTS (SELECT 1 FROM {} WHERE {}) BEGIN "
                        "SELECT {}({}); END",
                        kTrigger, target, target, same, kNoteFunction, values));
    } catch (const ado::ProviderError&) {
        return std::nullopt;
    }
    sqlite3_reset(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    connection.Exec(fmt::format("DROP TRIGGER temp.{}", kTrigger));
    if (context.duplicate_key.empty()) return std::nullopt;
    return std::exchange(context.duplicate_key, {});
}

}  // namespace qv::sqlite
