// Processes of this machine (see processes.h).
#include "platform/system/processes.h"

#include <signal.h>

#include <cerrno>

namespace qv::platform {

bool ProcessRuns(std::int64_t pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace qv::platform
