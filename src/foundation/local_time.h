// Readings of the injectable clock in the forms the foundation works with: a VB date serial of now,
// to the second or to the millisecond. Reads the calling thread's clock.
#pragma once

#include "platform/system/clock.h"

namespace qv::foundation {

// The serial of a clock reading, to the whole second.
double SerialOf(const platform::LocalTime& time);
// Now, as a serial to the whole second.
double NowSerial();

}  // namespace qv::foundation
