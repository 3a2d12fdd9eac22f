// The process-wide settings of the library's SQLite (see engine_start.h).
#include "platform/sqlite/engine_start.h"

#include <sqlite3.h>

#include "platform/sqlite/joined_log_writes.h"

namespace qv::sqlite {

void StartEngine() {
    static const bool started = [] {
        // SQLite keeps no count of the memory it holds: nothing here reads that count or sets a heap limit,
        // and keeping it took a process-wide lock around every allocation and release of every connection.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (sqlite3_initialize() != SQLITE_OK) return false;
        JoinLogWrites();
        return true;
    }();
    (void)started;
}

}  // namespace qv::sqlite
