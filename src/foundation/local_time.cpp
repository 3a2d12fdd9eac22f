#include "foundation/local_time.h"

#include "platform/system/thread_state.h"
#include "platform/vb/date_serial.h"

namespace qv::foundation {
namespace {

// The second this thread last turned into a serial, and that serial: a call reads the clock some fifty
// times, nearly all within the same second, whose serial is the same each time.
struct LastSecondSerial {
    platform::LocalTime time;
    double serial = 0;
    bool known = false;
};

bool SameSecond(const platform::LocalTime& a, const platform::LocalTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day && a.month == b.month &&
           a.year == b.year;
}

}  // namespace

double SerialOf(const platform::LocalTime& time) {
    return vb::SerialFromParts({time.year, time.month, time.day, time.hour, time.minute, time.second});
}

double NowSerial() {
    const platform::LocalTime now = platform::CurrentClock().Now();
    LastSecondSerial& last = ThreadState<LastSecondSerial>();
    if (!last.known || !SameSecond(last.time, now)) last = {now, SerialOf(now), true};
    return last.serial;
}

}  // namespace qv::foundation
