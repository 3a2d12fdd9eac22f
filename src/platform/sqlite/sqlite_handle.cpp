// Opening an SQLite handle for the engine. Any thread.
#include "platform/sqlite/sqlite_handle.h"

#include <sqlite3.h>

#include <mutex>

namespace qv::sqlite {

int OpenSqliteHandle(const char* file, sqlite3** db, int flags) {
    {
        // SQLite takes its settings only before it starts, and from one thread at a time; once started it
        // refuses them (SQLITE_MISUSE) and keeps the ones it started with.
        static std::mutex setting;
        const std::lock_guard lock(setting);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    }
    return sqlite3_open_v2(file, db, flags, nullptr);
}

}  // namespace qv::sqlite
