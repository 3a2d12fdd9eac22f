#include "platform/system/file_times.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv::platform {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMs;

// A change time counts as settled once more than its file system's step (told by the digits the time keeps)
// and two clock ticks of 10 ms have passed.
TEST(FileTimes, AChangeTimeSettlesAfterItsFileSystemsStepAndTwoClockTicks) {
    const std::int64_t day = 1'734'000'000 * kSecond;
    const struct {
        std::int64_t changed;
        std::int64_t not_yet;  // the time passed that is not enough
        std::int64_t enough;   // the time passed that is
    } cases[] = {
        {day + 123'456'789, 20 * kMs, 21 * kMs},                // nanoseconds: ext4, XFS, btrfs, tmpfs
        {day + 123'456'700, 20 * kMs, 21 * kMs},                // 100 ns: NTFS, SMB
        {day + 120 * kMs, 30 * kMs, 31 * kMs},                  // 10 ms: exFAT
        {day + 500 * kMs, 120 * kMs, 121 * kMs},                // a tenth of a second
        {day, 2 * kSecond + 20 * kMs, 2 * kSecond + 21 * kMs},  // whole seconds: ext3, HFS+, or every other: FAT
        {-1, 20 * kMs, 21 * kMs},                               // before the epoch
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ChangeTimeSettled(c.changed, c.changed + c.not_yet)) << c.changed;
        EXPECT_TRUE(ChangeTimeSettled(c.changed, c.changed + c.enough)) << c.changed;
        EXPECT_FALSE(ChangeTimeSettled(c.changed, c.changed - kSecond)) << "a change time ahead of now";
    }
}

}  // namespace
}  // namespace qv::platform
