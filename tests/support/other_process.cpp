// SQL run from a forked process (see other_process.h).
#include "support/other_process.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qv::testing {
namespace {

// Binary comparison under the collation name the engine's columns are declared with.
int CompareBytes(void*, int a_size, const void* a, int b_size, const void* b) {
    const int common = std::memcmp(a, b, static_cast<std::size_t>(std::min(a_size, b_size)));
    return common != 0 ? common : a_size - b_size;
}

}  // namespace

bool RunInOtherProcess(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        bool done = false;
        try {
            done = work();
        } catch (...) {
            done = false;
        }
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunSqlOnPlainHandle(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* handle = nullptr;
    bool ran = sqlite3_open(file.c_str(), &handle) == SQLITE_OK;
    ran = ran && sqlite3_create_collation(handle, "tsql_ci", SQLITE_UTF8, nullptr, CompareBytes) == SQLITE_OK;
    ran = ran && sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ran;
}

bool RunSqlInOtherProcess(const std::filesystem::path& file, const std::string& sql) {
    return RunInOtherProcess([&] { return RunSqlOnPlainHandle(file, sql); });
}

bool MakeChange(const std::filesystem::path& file, const std::string& change, bool other_process,
                const std::function<void(const std::string&)>& run) {
    if (other_process) return RunSqlInOtherProcess(file, change);
    if (!change.empty()) run(change);
    return true;
}

}  // namespace qv::testing
