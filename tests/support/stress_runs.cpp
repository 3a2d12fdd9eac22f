// The stress tests' count of calls and integrity check (see stress_runs.h).
#include "support/stress_runs.h"

#include <sqlite3.h>

#include <cstdlib>

namespace qv::testing {

int StressCalls(int usual) {
    const char* asked = std::getenv("QVLINK_STRESS_CALLS");
    const int calls = asked ? std::atoi(asked) : 0;
    return calls > 0 ? calls : usual;
}

std::string IntegrityOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "(cannot open)";
    sqlite3_stmt* check = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
        result.clear();
        while (sqlite3_step(check) == SQLITE_ROW)
            result += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result;
}

}  // namespace qv::testing
