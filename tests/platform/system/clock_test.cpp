#include "platform/system/clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv::platform
