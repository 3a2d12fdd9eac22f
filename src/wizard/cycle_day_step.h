// The step of a cycle counted in a given number of trading days, read from its text box: Val of the
// text rounded to the nearest integer (half to even), at least 1 and at most 32767.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::wizard {

std::int16_t SpecifiedDays(std::string_view text);

}  // namespace qv::wizard
