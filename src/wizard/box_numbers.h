// The whole number a wizard text box stands for (a cap or a count): Val of its text rounded half to
// even and held to the 16-bit range, so a long entry is clamped instead of overflowing. Pure; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::wizard {

std::int16_t BoxInteger(std::string_view text);

}  // namespace qv::wizard
