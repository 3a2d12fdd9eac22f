#include "platform/system/ticks.h"

#include <chrono>
#include <thread>

#include "platform/system/clock.h"

namespace qv::platform {

std::uint32_t TickCount() {
    return CurrentClock().TickCount();
}

void Clock::Sleep(std::int64_t milliseconds) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Sleep(std::int64_t milliseconds) {
    if (milliseconds > 0) CurrentClock().Sleep(milliseconds);
}

}  // namespace qv::platform
