// The millisecond tick count of the current clock, the wrap-safe distance between two ticks, and the
// plain sleep. Any thread; the tick count follows the calling thread's clock (see clock.h).
#pragma once

#include <cstdint>

namespace qv::platform {

// Milliseconds since an arbitrary start, wrapping at 2^32, from this thread's clock.
std::uint32_t TickCount();

// Milliseconds from `start` to `now`, correct across one wrap of the counter.
constexpr std::uint32_t TicksElapsed(std::uint32_t start, std::uint32_t now) {
    return now - start;
}

// Blocks the calling thread for `milliseconds` through this thread's clock (nothing for zero or less).
void Sleep(std::int64_t milliseconds);

}  // namespace qv::platform
