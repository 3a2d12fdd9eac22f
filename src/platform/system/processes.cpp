// Processes of this machine (see processes.h).
#include "platform/system/processes.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qv::platform {
namespace {

std::atomic<std::int64_t> process_id{0};

void ReadProcessId() {
    process_id.store(::getpid(), std::memory_order_relaxed);
}

}  // namespace

std::int64_t ThisProcessId() {
    static const bool watched = [] {
        ReadProcessId();
        // A child of fork() gets its own id before any of its code runs.
        ::pthread_atfork(nullptr, nullptr, ReadProcessId);
        return true;
    }();
    (void)watched;
    return process_id.load(std::memory_order_relaxed);
}

bool ProcessRuns(std::int64_t pid) {
    // This process runs without asking the kernel: a listing of open connections meets it every call.
    return pid > 0 && (pid == ThisProcessId() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace qv::platform
