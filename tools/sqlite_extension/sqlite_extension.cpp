// The entry point SQLite calls when a connection loads libqvlink_sqlite.so: registers the engine's
// collations and the runtime functions its emitted SQL calls on that connection, which then reads the
// engine's database files as the engine does, its main database taken for Northwind. Connection's thread.
#include <sqlite3ext.h>

#include <exception>
#include <memory>

#include "platform/sqlite/connection_context.h"
#include "platform/sqlite/functions.h"

SQLITE_EXTENSION_INIT1

namespace {

void ForgetContext(void* context) {
    auto* owned = static_cast<qv::sqlite::ConnectionContext*>(context);
    qv::sqlite::CloseCollators(*owned);
    delete owned;
}

void NoValue(sqlite3_context* call, int, sqlite3_value**) {
    sqlite3_result_null(call);
}

}  // namespace

extern "C" int sqlite3_qvlinksqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    auto context = std::make_unique<qv::sqlite::ConnectionContext>();
    // The collator is opened by the first comparison that needs it, as on the engine's own connections, so
    // the shell loads ICU only when the engine would.
    context->main_schema = "main";
    context->main_database = "Northwind";
    try {
        qv::sqlite::RegisterRuntime(db, context.get());
    } catch (const std::exception& e) {
        *error = sqlite3_mprintf("%s", e.what());
        ForgetContext(context.release());
        return SQLITE_ERROR;
    }
    // The context lives as long as the connection: SQLite lets it go with this function (at once when the
    // function cannot be made).
    return sqlite3_create_function_v2(db, "qvlink_extension", 0, SQLITE_UTF8, context.release(), NoValue, nullptr,
                                      nullptr, ForgetContext);
}

extern "C" int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    return sqlite3_qvlinksqlite_init(db, error, api);
}
