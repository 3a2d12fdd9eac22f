// GREATEST and LEAST: the largest or the smallest of their arguments that are not NULL, compared in T-SQL's
// order of sort keys (texts under the engine's collation). Connection's thread only.
#include <exception>

#include "platform/sqlite/function_support.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

// tsql_greatest(order, v1, v2, …): order 1 for the smallest, plus 2 for texts compared ignoring accents. The
// first of equal values is the answer; NULL when every value is NULL.
void Greatest(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        auto& connection = *static_cast<ConnectionContext*>(sqlite3_user_data(context));
        const int order = sqlite3_value_int(argv[0]);
        const bool least = (order & 1) != 0, ignore_accents = (order & 2) != 0;
        sqlite3_value* best = nullptr;
        for (int i = 1; i < argc; ++i) {
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
            if (!best) {
                best = argv[i];
                continue;
            }
            const int c = CompareSortKeys(connection, argv[i], best, ignore_accents);
            if (least ? c < 0 : c > 0) best = argv[i];
        }
        if (!best) return sqlite3_result_null(context);
        sqlite3_result_value(context, best);
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

constexpr ScalarSpec kSpecs[] = {
    {names::kGreatest, -1, Greatest},
};

}  // namespace

void RegisterGreatestFunctions(sqlite3* db, ConnectionContext* context) {
    RegisterScalars(db, context, kSpecs);
}

}  // namespace qv::sqlite
