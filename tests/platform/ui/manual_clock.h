// A clock for tests whose tick count moves only when the test advances it, installed on the calling
// thread for the life of the object. Timers of the headless forms fire on this tick count.
#pragma once

#include <atomic>
#include <memory>

#include "platform/system/clock.h"

namespace qv::testing {

class ManualClock {
public:
    ManualClock() : clock_(std::make_shared<Clock>()) { platform::SetClock(clock_); }
    ~ManualClock() { platform::SetClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(std::uint32_t milliseconds) { clock_->ticks += milliseconds; }
    std::uint32_t Ticks() const { return clock_->ticks; }

private:
    struct Clock final : platform::Clock {
        platform::LocalTime Now() const override { return {2026, 12, 14, 9, 0, 0, 0}; }
        std::uint32_t TickCount() const override { return ticks; }
        std::atomic<std::uint32_t> ticks{1000};
    };
    std::shared_ptr<Clock> clock_;
};

}  // namespace qv::testing
