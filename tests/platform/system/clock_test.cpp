#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace qv::platform {
namespace {

class FixedClock final : public Clock {
public:
    LocalTime Now() const override { return {2024, 2, 29, 23, 59, 59, 999}; }
    std::uint32_t TickCount() const override { return 42; }
};

TEST(Clock, InstalledClockAnswersOnItsThreadUntilRemoved) {
    SetClock(std::make_shared<FixedClock>());
    EXPECT_EQ(CurrentClock().Now().day, 29);
    EXPECT_EQ(CurrentClock().TickCount(), 42u);
    SetClock(nullptr);
    EXPECT_GE(CurrentClock().Now().year, 2024);
}

// The system clock's reading, broken down as localtime_r breaks down its second, with the milliseconds.
bool ReadsAsLocalTime(const LocalTime& read, std::time_t second, int millisecond) {
    std::tm parts{};
    localtime_r(&second, &parts);
    return read.year == parts.tm_year + 1900 && read.month == parts.tm_mon + 1 && read.day == parts.tm_mday &&
           read.hour == parts.tm_hour && read.minute == parts.tm_min && read.second == parts.tm_sec &&
           read.millisecond == millisecond;
}

// Readings within one second and across the next ones each give the local time of their own moment.
TEST(Clock, SystemClockGivesTheLocalTimeOfEachReadingAcrossSeconds) {
    using namespace std::chrono;
    const auto until = steady_clock::now() + seconds(5);
    int seconds_seen = 0;
    std::time_t last_second = 0;
    while (seconds_seen < 2 && steady_clock::now() < until) {
        const auto before = system_clock::now();
        const LocalTime read = CurrentClock().Now();
        const auto after = system_clock::now();
        const std::time_t second = system_clock::to_time_t(before);
        // Read again when a second or a millisecond turned meanwhile.
        if (second != system_clock::to_time_t(after) || duration_cast<milliseconds>(before.time_since_epoch()) !=
                                                            duration_cast<milliseconds>(after.time_since_epoch()))
            continue;
        const int millisecond = static_cast<int>(duration_cast<milliseconds>(before.time_since_epoch()).count() % 1000);
        ASSERT_TRUE(ReadsAsLocalTime(read, second, millisecond)) << second << " " << millisecond;
        if (second != last_second) ++seconds_seen;
        last_second = second;
        std::this_thread::sleep_for(milliseconds(3));
    }
    EXPECT_EQ(seconds_seen, 2);
}

}  // namespace
}  // namespace qv::platform
