#include "foundation/local_time.h"

#include <tuple>

#include "platform/system/thread_state.h"
#include "platform/vb/date_serial.h"

namespace qv::foundation {

double SerialOf(const platform::LocalTime& time) {
    return vb::SerialFromParts({time.year, time.month, time.day, time.hour, time.minute, time.second});
}

double NowSerial() {
    // A call reads the clock some fifty times, nearly all within the same second, whose serial is the same.
    const platform::LocalTime now = platform::CurrentClock().Now();
    return LastMadeFor(std::tuple(now.year, now.month, now.day, now.hour, now.minute, now.second),
                       [&](const auto&) { return SerialOf(now); });
}

}  // namespace qv::foundation
