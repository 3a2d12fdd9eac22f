// Reading the specified number of days of a cycle.
#include "wizard/cycle_day_step.h"

#include <algorithm>
#include <cmath>

#include "platform/vb/conversions.h"

namespace qv::wizard {

std::int16_t SpecifiedDays(std::string_view text) {
    // Clamped before rounding, so a huge or negative entry never overflows the 16-bit step.
    const double days = std::clamp(vb::Val(text), 1.0, 32767.0);
    return static_cast<std::int16_t>(std::nearbyint(days));
}

}  // namespace qv::wizard
