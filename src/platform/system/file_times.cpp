// When a file's change time tells later changes apart (see file_times.h).
#include "platform/system/file_times.h"

#include <ctime>

namespace qv::platform {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// The kernel's file clock moves once a tick, ten milliseconds at the slowest tick rate: two ticks of margin.
constexpr std::int64_t kClockSteps = 20'000'000;

// The coarsest step of a file system that could have stamped `changed_ns`: the largest power of ten that
// divides its fraction of a second, or two seconds for a time to the whole second.
std::int64_t FileSystemStep(std::int64_t changed_ns) {
    std::int64_t fraction = changed_ns % kSecond;
    if (fraction < 0) fraction += kSecond;
    if (fraction == 0) return 2 * kSecond;
    std::int64_t step = 1;
    while (fraction % (step * 10) == 0) step *= 10;
    return step;
}

}  // namespace

bool ChangeTimeSettled(std::int64_t changed_ns, std::int64_t now_ns) {
    return now_ns - changed_ns > FileSystemStep(changed_ns) + kClockSteps;
}

bool ChangeTimeSettledNow(std::int64_t changed_ns) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return ChangeTimeSettled(changed_ns, std::int64_t(now.tv_sec) * kSecond + now.tv_nsec);
}

}  // namespace qv::platform
