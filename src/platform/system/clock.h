// The one clock every "now" of the system reads: local time and a millisecond tick count; pauses go
// through it too. Tests put a fixed clock in place; the setting is per thread, so parallel test cases
// never see each other's clock.
#pragma once

#include <cstdint>
#include <memory>

namespace qv::platform {

// A moment of local time, broken down.
struct LocalTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() const = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
    virtual std::uint32_t TickCount() const = 0;
    // Blocks the calling thread for `milliseconds` (more than zero); a test's clock may count the pause
    // and move its own time on instead.
    virtual void Sleep(std::int64_t milliseconds) const;
};

// The clock of this thread: the system clock unless a test installed another.
const Clock& CurrentClock();
// Installs `clock` for this thread; an empty pointer restores the system clock.
void SetClock(std::shared_ptr<const Clock> clock);

}  // namespace qv::platform
