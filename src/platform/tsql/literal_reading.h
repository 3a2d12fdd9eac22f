// How a parameter that stands for a literal of a batch takes its value from the literal's text, so that a
// translation kept for texts of one shape binds what a translation of the text run now would bind.
#pragma once

#include <cstdint>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::tsql {

enum class LiteralReading : std::uint8_t {
    SharedText,     // the text, one parameter for every literal of that value in the statement
    OwnText,        // the text, a parameter of its own
    Number,         // the double nearest the digits
    NegatedNumber,  // the same, of the digits after a minus sign
    Whole,          // the int the digits write
    NegatedWhole,   // the same, of the digits after a minus sign
};

// The value a parameter read as `reading` takes from the literal `text` (the literal's own characters:
// the digits without a minus sign written before them).
vb::Variant LiteralValue(LiteralReading reading, std::string_view text);

}  // namespace qv::tsql
