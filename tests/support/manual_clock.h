// A clock a test sets by hand, installed on the test's thread for the life of a ScopedClock.
// Used from the one test thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/system/clock.h"

namespace qv::testing {

class ManualClock final : public platform::Clock {
public:
    explicit ManualClock(platform::LocalTime now = {2024, 3, 15, 10, 0, 0, 0}) : now_(now) {}
    platform::LocalTime Now() const override { return now_; }
    std::uint32_t TickCount() const override { return tick_; }

    void Set(platform::LocalTime now) { now_ = now; }
    void SetTick(std::uint32_t tick) { tick_ = tick; }

private:
    platform::LocalTime now_;
    std::uint32_t tick_ = 0;
};

// Installs a ManualClock on this thread; the system clock comes back on destruction.
class ScopedClock {
public:
    explicit ScopedClock(platform::LocalTime now = {2024, 3, 15, 10, 0, 0, 0})
        : clock_(std::make_shared<ManualClock>(now)) {
        platform::SetClock(clock_);
    }
    ~ScopedClock() { platform::SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    ManualClock& operator*() const { return *clock_; }
    ManualClock* operator->() const { return clock_.get(); }

private:
    std::shared_ptr<ManualClock> clock_;
};

}  // namespace qv::testing
