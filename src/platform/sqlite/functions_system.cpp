// The T-SQL system functions as SQLite functions: OBJECT_ID, OBJECTPROPERTY and COL_LENGTH over the runtime's
// object catalogue, SCOPE_IDENTITY / @@IDENTITY, IDENT_CURRENT / IDENT_SEED / IDENT_INCR, HOST_NAME, APP_NAME, DB_NAME,
// whether a process of the machine runs, and the error of a recursive query past its limit. Connection's thread only.
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/sqlite/connection_marks.h"
#include "platform/sqlite/function_support.h"
#include "platform/sqlite/kept_tables.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/system/processes.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

// "[dbo].[T]", "D06..T", "Northwind.dbo.T" into its parts, brackets and quotes removed.
std::vector<std::string> NameParts(std::string_view text) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || c == '"') {
            const char close = c == '[' ? ']' : '"';
            for (++i; i < text.size(); ++i) {
                if (text[i] == close) {
                    if (i + 1 < text.size() && text[i + 1] == close) {
                        parts.back() += close;
                        ++i;
                    } else {
                        break;
                    }
                } else {
                    parts.back() += text[i];
                }
            }
        } else if (c == '.') {
            parts.emplace_back();
        } else if (c != ' ') {
            parts.back() += c;
        }
    }
    return parts;
}

// Runs `sql` with `parameters` bound to ?1, ?2 … and returns the columns of its first row (none when
// it gives no row).
std::vector<SqlValue> QueryRow(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& parameters) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return {};  // the database is not attached, or has no catalogue (or no counters) yet
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const SqlValue& parameter = parameters[i];
        const int index = static_cast<int>(i) + 1;
        if (parameter.kind == SqlValue::Kind::Integer)
            sqlite3_bind_int64(statement, index, parameter.integer);
        else
            sqlite3_bind_text(statement, index, parameter.text.data(), static_cast<int>(parameter.text.size()),
                              SQLITE_TRANSIENT);
    }
    std::vector<SqlValue> row;
    if (sqlite3_step(statement) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row.push_back(ReadValue(sqlite3_column_value(statement, i)));
    sqlite3_finalize(statement);
    return row;
}

SqlValue QueryOne(sqlite3* db, const std::string& sql, const SqlValue& parameter) {
    std::vector<SqlValue> row = QueryRow(db, sql, {parameter});
    return row.empty() ? SqlValue{} : row[0];
}

// The schema of the database a written table name ("T", "D06..T", "#t") belongs to, and the name itself.
std::pair<std::string, std::string> SchemaAndName(const FunctionCall& call, std::string_view written) {
    const std::vector<std::string> parts = NameParts(written);
    if (parts.size() > 3) return {};
    const std::string schema = parts.back().starts_with('#')            ? std::string(names::kTempDatabase)
                               : parts.size() == 3 && !parts[0].empty() ? vb::ascii::Lower(parts[0])
                                                                        : call.Connection().main_schema;
    return {schema, parts.back()};
}

// The IDENTITY column of a table: its seed, its increment, and the last value it gave (nothing when it
// has given none since it was made or truncated).
struct IdentityFacts {
    std::int64_t seed = 1;
    std::int64_t increment = 1;
    std::optional<std::int64_t> last;
};

std::optional<IdentityFacts> IdentityOf(const FunctionCall& call, const std::string& schema, const std::string& table) {
    if (table.empty()) return std::nullopt;
    sqlite3* db = sqlite3_context_db_handle(call.Raw());
    const std::vector<SqlValue> column =
        QueryRow(db,
                 fmt::format("SELECT c.seed, c.increment, o.name FROM {0}.{1} o JOIN {0}.{2} c ON c.object_id = o.id "
                             "WHERE o.name = ?1 AND c.identity <> 0",
                             QuoteIdentifier(schema), names::kObjectsTable, names::kColumnsTable),
                 {SqlValue::Str(table)});
    if (column.size() != 3) return std::nullopt;
    IdentityFacts facts{column[0].integer, column[1].integer, std::nullopt};
    // The counter starts one increment before the seed; at that value no row has taken one yet.
    const SqlValue counter = QueryOne(
        db, fmt::format("SELECT seq FROM {}.sqlite_sequence WHERE name = ?1", QuoteIdentifier(schema)), column[2]);
    if (counter.kind == SqlValue::Kind::Integer && counter.integer != facts.seed - facts.increment)
        facts.last = counter.integer;
    return facts;
}

std::optional<IdentityFacts> IdentityNamed(const FunctionCall& call) {
    if (call.IsNull(0)) return std::nullopt;
    const auto [schema, table] = SchemaAndName(call, TextOf(call.Arg(0)));
    return IdentityOf(call, schema, table);
}

SqlValue IdentCurrent(const FunctionCall& call) {
    const auto facts = IdentityNamed(call);
    if (!facts) return {};
    return SqlValue::Int(facts->last.value_or(facts->seed));
}
SqlValue IdentSeed(const FunctionCall& call) {
    const auto facts = IdentityNamed(call);
    return facts ? SqlValue::Int(facts->seed) : SqlValue{};
}
SqlValue IdentIncr(const FunctionCall& call) {
    const auto facts = IdentityNamed(call);
    return facts ? SqlValue::Int(facts->increment) : SqlValue{};
}

// (database, table): the value the next row's IDENTITY follows, one increment before it.
SqlValue IdentityBefore(const FunctionCall& call) {
    const auto facts = IdentityOf(call, vb::ascii::Lower(TextOf(call.Arg(0))), TextOf(call.Arg(1)));
    if (!facts) throw std::runtime_error("Invalid object name '" + TextOf(call.Arg(1)) + "'.");
    return SqlValue::Int(facts->last.value_or(facts->seed - facts->increment));
}

SqlValue ObjectId(const FunctionCall& call) {
    if (call.IsNull(0)) return {};
    const auto [schema, name] = SchemaAndName(call, TextOf(call.Arg(0)));
    if (name.empty()) return {};
    return QueryOne(sqlite3_context_db_handle(call.Raw()),
                    fmt::format("SELECT id FROM {}.{} WHERE name = ?1 AND {}", QuoteIdentifier(schema),
                                names::kObjectsTable, IsObjectRow()),
                    SqlValue::Str(name));
}

// COL_LENGTH(table, column): the column's defined length in bytes; NULL when the table or the column is not
// there. Column names compare ignoring case, as the database's collation compares them.
SqlValue ColLength(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const auto [schema, table] = SchemaAndName(call, TextOf(call.Arg(0)));
    if (table.empty()) return {};
    const std::vector<SqlValue> column =
        QueryRow(sqlite3_context_db_handle(call.Raw()),
                 fmt::format("SELECT c.type FROM {0}.{1} o JOIN {0}.{2} c ON c.object_id = o.id "
                             "WHERE o.name = ?1 AND c.name = ?2 COLLATE NOCASE AND {3}",
                             QuoteIdentifier(schema), names::kObjectsTable, names::kColumnsTable, IsObjectRow("o")),
                 {SqlValue::Str(table), SqlValue::Str(TextOf(call.Arg(1)))});
    if (column.empty()) return {};
    const std::optional<tsql::SqlType> type = ParseTypeText(TextOf(column[0]));
    return type ? SqlValue::Int(tsql::DefinedLength(*type)) : SqlValue{};
}

SqlValue ObjectProperty(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const SqlValue id = Convert(call.Arg(0), {tsql::TypeKind::Int}, std::nullopt);
    const std::string property = vb::ascii::Lower(TextOf(call.Arg(1)));
    const SqlValue xtype =
        QueryOne(sqlite3_context_db_handle(call.Raw()),
                 fmt::format("SELECT xtype FROM {}.{} WHERE id = ?1 AND {}",
                             QuoteIdentifier(call.Connection().main_schema), names::kObjectsTable, IsObjectRow()),
                 id);
    if (xtype.IsNull()) return {};
    if (property == "isusertable" || property == "istable") return SqlValue::Int(xtype.text == "U");
    if (property == "isview") return SqlValue::Int(xtype.text == "V");
    return {};
}

SqlValue ScopeIdentity(const FunctionCall& call) {
    const auto& last = call.Connection().last_identity;
    return last ? SqlValue::Int(*last) : SqlValue{};
}

SqlValue HostName(const FunctionCall& call) {
    return SqlValue::Str(call.Connection().host_name);
}
SqlValue AppName(const FunctionCall& call) {
    return SqlValue::Str(call.Connection().program_name);
}
SqlValue DbName(const FunctionCall& call) {
    return SqlValue::Str(call.Connection().main_database);
}

SqlValue ProcessRuns(const FunctionCall& call) {
    return SqlValue::Int(platform::ProcessRuns(call.Int(0)) ? 1 : 0);
}

SqlValue ConnectionOpen(const FunctionCall& call) {
    if (!platform::ProcessRuns(call.Int(1))) return SqlValue::Int(0);
    if (call.IsNull(2) || call.Int(2) == 0) return SqlValue::Int(1);
    const std::string marks = MarksFileOf(sqlite3_context_db_handle(call.Raw()));
    return SqlValue::Int(MarkedInUse(marks, static_cast<int>(call.Int(0))) ? 1 : 0);
}

SqlValue RecursionExhausted(const FunctionCall& call) {
    throw std::runtime_error(fmt::format(
        "The statement terminated. The maximum recursion {} has been exhausted before statement completion.",
        call.Int(0)));
}

constexpr ScalarSpec kSpecs[] = {
    {names::kObjectId, 1, Invoke<ObjectId>, false},
    {names::kObjectId, 2, Invoke<ObjectId>, false},
    {names::kObjectProperty, 2, Invoke<ObjectProperty>, false},
    {names::kColLength, 2, Invoke<ColLength>, false},
    {names::kScopeIdentity, 0, Invoke<ScopeIdentity>, false},
    {names::kIdentCurrent, 1, Invoke<IdentCurrent>, false},
    {names::kIdentSeed, 1, Invoke<IdentSeed>, false},
    {names::kIdentIncr, 1, Invoke<IdentIncr>, false},
    {names::kIdentityBefore, 2, Invoke<IdentityBefore>, false},
    {names::kHostName, 0, Invoke<HostName>, false},
    {names::kAppName, 0, Invoke<AppName>, false},
    {names::kDbName, 0, Invoke<DbName>, false},
    {names::kProcessRuns, 1, Invoke<ProcessRuns>, false},
    {names::kConnectionOpen, 3, Invoke<ConnectionOpen>, false},
    {names::kRecursionExhausted, 1, Invoke<RecursionExhausted>, false},
};

}  // namespace

void RegisterSystemFunctions(sqlite3* db, ConnectionContext* context) {
    RegisterScalars(db, context, kSpecs);
}

}  // namespace qv::sqlite
