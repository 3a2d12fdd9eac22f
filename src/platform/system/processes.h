// This process's id and whether a process of this machine still runs. Any thread.
#pragma once

#include <cstdint>

namespace qv::platform {

// The id of this process, read from the system once and again in a child that fork() makes, so that the
// calls that tag rows and names with it make no system call each time.
std::int64_t ThisProcessId();

// Whether process `pid` of this machine still runs (one of another user counts too).
bool ProcessRuns(std::int64_t pid);

}  // namespace qv::platform
