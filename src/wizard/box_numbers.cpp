// Reading a text box as a 16-bit whole number.
#include "wizard/box_numbers.h"

#include <algorithm>
#include <cmath>

#include "platform/vb/conversions.h"

namespace qv::wizard {

std::int16_t BoxInteger(std::string_view text) {
    const double value = std::clamp(vb::Val(text), -32768.0, 32767.0);
    return static_cast<std::int16_t>(std::nearbyint(value));
}

}  // namespace qv::wizard
