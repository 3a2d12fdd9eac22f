#include "platform/system/clock.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace qv::platform {
namespace {

class SystemClock final : public Clock {
public:
    LocalTime Now() const override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t seconds = system_clock::to_time_t(now);
        // A call reads the time dozens of times within one second: each thread converts a second to local
        // time once, and the next reading of the same second takes that conversion.
        thread_local std::optional<std::time_t> converted;
        thread_local std::tm parts{};
        if (converted != seconds) {
            localtime_r(&seconds, &parts);
            converted = seconds;
        }
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,       parts.tm_hour,
                parts.tm_min,         parts.tm_sec,     static_cast<int>(ms)};
    }
    std::uint32_t TickCount() const override {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<std::uint32_t>(ms);
    }
};

std::shared_ptr<const Clock>& ThreadClock() {
    thread_local std::shared_ptr<const Clock> clock;
    return clock;
}

}  // namespace

const Clock& CurrentClock() {
    static const SystemClock system_clock;
    const auto& installed = ThreadClock();
    return installed ? *installed : system_clock;
}

void SetClock(std::shared_ptr<const Clock> clock) {
    ThreadClock() = std::move(clock);
}

}  // namespace qv::platform
