// The glue between SQLite's function callbacks and the T-SQL function bodies: reading arguments as
// SqlValues, turning ConversionError into a statement error, registration tables.
// Used on the connection's thread only.
#pragma once

#include <sqlite3.h>

#include <new>
#include <span>
#include <string_view>

#include "platform/sqlite/connection_context.h"
#include "platform/sqlite/sql_value.h"

namespace qv::sqlite {

// One call of a scalar function.
class FunctionCall {
public:
    FunctionCall(sqlite3_context* context, int argc, sqlite3_value** argv)
        : context_(context), argc_(argc), argv_(argv) {}
    int Count() const { return argc_; }
    SqlValue Arg(int i) const { return ReadValue(argv_[i]); }
    bool IsNull(int i) const { return sqlite3_value_type(argv_[i]) == SQLITE_NULL; }
    bool AnyNull() const {
        for (int i = 0; i < argc_; ++i)
            if (IsNull(i)) return true;
        return false;
    }
    std::int64_t Int(int i) const { return sqlite3_value_int64(argv_[i]); }
    ConnectionContext& Connection() const { return *static_cast<ConnectionContext*>(sqlite3_user_data(context_)); }
    sqlite3_context* Raw() const { return context_; }
    sqlite3_value* RawArg(int i) const { return argv_[i]; }

private:
    sqlite3_context* context_;
    int argc_;
    sqlite3_value** argv_;
};

using FunctionBody = SqlValue (*)(const FunctionCall&);

// Answers the exception being handled as the function's result: out of memory as SQLite's own no-memory
// result, any other failure as an error with its text. Call only from inside a catch block.
inline void ResultFailure(sqlite3_context* context) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

template <FunctionBody Body>
void Invoke(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        ResultValue(context, Body(FunctionCall(context, argc, argv)));
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

struct ScalarSpec {
    std::string_view name;
    int args;  // -1: any number
    void (*function)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic = true;
};

// Registers `specs` with `context` as user data; throws ado::ProviderError on a refusal.
void RegisterScalars(sqlite3* db, ConnectionContext* context, std::span<const ScalarSpec> specs);

// Text of a value as T-SQL string functions read it: numbers written as the server writes them.
std::string TextOf(const SqlValue& value);

// T-SQL's order of two sort keys: NULL first, then numbers, texts under the engine's collation (or its
// accent-insensitive one), bytes; negative, zero or positive.
int CompareSortKeys(ConnectionContext& connection, sqlite3_value* a, sqlite3_value* b, bool ignore_accents);

// Registration of each family (defined in the functions_*.cpp files).
void RegisterOperatorFunctions(sqlite3* db, ConnectionContext* context);
void RegisterTextFunctions(sqlite3* db, ConnectionContext* context);
void RegisterNumberFunctions(sqlite3* db, ConnectionContext* context);
void RegisterDateFunctions(sqlite3* db, ConnectionContext* context);
void RegisterAggregateFunctions(sqlite3* db, ConnectionContext* context);
void RegisterPercentileFunctions(sqlite3* db, ConnectionContext* context);
void RegisterStringSplit(sqlite3* db);  // string_split_table.cpp
void RegisterGreatestFunctions(sqlite3* db, ConnectionContext* context);
void RegisterSystemFunctions(sqlite3* db, ConnectionContext* context);
void RegisterRowFunctions(sqlite3* db, ConnectionContext* context);

}  // namespace qv::sqlite
