// A process's POSIX locks on a file, from /proc/locks (see held_locks.h).
#include "support/held_locks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace qv::testing {

std::vector<std::string> HeldLocks(pid_t process, const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    // The kernel names a file "MAJOR:MINOR:INODE", the device numbers in hexadecimal.
    const std::string identity = fmt::format("{:02x}:{:02x}:{}", major(info.st_dev), minor(info.st_dev), info.st_ino);
    std::vector<std::string> locks;
    std::ifstream in("/proc/locks");
    for (std::string line; std::getline(in, line);) {
        // "1: POSIX  ADVISORY  READ 4711 08:01:1234 128 128"; a waiter has "->" after the number.
        std::istringstream words(line);
        std::string number, kind, mode, type, pid, file_named, start, end;
        words >> number >> kind;
        if (kind == "->") continue;
        words >> mode >> type >> pid >> file_named >> start >> end;
        if (kind == "POSIX" && pid == std::to_string(process) && file_named == identity)
            locks.push_back(fmt::format("{} {} {}", type, start, end));
    }
    return locks;
}

}  // namespace qv::testing
