// When a file's time of change tells every later change apart: file systems stamp changes in steps of their
// own (a nanosecond, ten milliseconds, a second, two seconds) from a kernel clock that moves once a tick, so a
// change made soon after a look may carry the time the look saw. Pure; any thread.
#pragma once

#include <cstdint>

namespace qv::platform {

// Whether a change time `changed_ns` (nanoseconds since any whole-second epoch) lies far enough behind
// `now_ns` (the same epoch) that any change made from now on carries a later time: more than the file
// system's step and a clock tick. The step is told by the digits the time keeps: a time to the whole second
// may come from a file system that keeps every other second (FAT), one with fraction digits from a file system
// whose step divides them.
bool ChangeTimeSettled(std::int64_t changed_ns, std::int64_t now_ns);

// ChangeTimeSettled for a change time since the Unix epoch, against the system's real-time clock now.
bool ChangeTimeSettledNow(std::int64_t changed_ns);

}  // namespace qv::platform
