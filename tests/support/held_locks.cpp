// The record locks on a file's bytes, as an open file description sees them (see held_locks.h).
#include "support/held_locks.h"

#include <fcntl.h>

#include <cerrno>

#include <fmt/format.h>

namespace qv::testing {

std::vector<std::string> LocksOnBytes(int descriptor, const std::vector<off_t>& bytes) {
    std::vector<std::string> locks;
    for (const off_t byte : bytes) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = byte;
        probe.l_len = 1;
        int rc;
        while ((rc = ::fcntl(descriptor, F_OFD_GETLK, &probe)) != 0 && errno == EINTR) {
        }
        if (rc != 0 || probe.l_type == F_UNLCK) continue;
        locks.push_back(fmt::format("{} {} by {}", probe.l_type == F_RDLCK ? "READ" : "WRITE", byte,
                                    probe.l_pid > 0 ? std::to_string(probe.l_pid) : std::string("a description")));
    }
    return locks;
}

std::vector<off_t> WalIndexLockBytes() {
    std::vector<off_t> bytes;
    for (off_t byte = 120; byte <= 128; ++byte) bytes.push_back(byte);
    return bytes;
}

std::vector<off_t> DatabaseLockBytes() {
    constexpr off_t kPendingByte = 0x40000000;
    return {kPendingByte, kPendingByte + 1, kPendingByte + 2};
}

std::string SharedIndexLock(pid_t process) {
    return fmt::format("READ 128 by {}", process);
}

}  // namespace qv::testing
