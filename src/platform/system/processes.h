// Whether a process of this machine still runs. Any thread.
#pragma once

#include <cstdint>

namespace qv::platform {

// Whether process `pid` of this machine still runs (one of another user counts too).
bool ProcessRuns(std::int64_t pid);

}  // namespace qv::platform
