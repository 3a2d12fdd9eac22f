// Reading numbers from text the way VB does: the strict reading of CDbl/CCur/IsNumeric (the whole text
// must be a number) and the loose reading of Val (the leading number). Pure; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::vb {

// An exact decimal number: value = (negative ? -1 : 1) * digits * 10^exponent.
struct DecimalNumber {
    bool negative = false;
    std::string digits;  // decimal digits, no leading zeros ("" for zero)
    int exponent = 0;
};

// The whole text as a number, as CDbl reads it: blanks around it, a leading sign, thousands
// separators "," in the whole part, a decimal point, an exponent "E"/"D", or "&H"/"&O" with hex or
// octal digits. Nothing when the text is not such a number.
std::optional<DecimalNumber> ParseNumberText(std::string_view text);

// The nearest double; raises 6 when the number is beyond a double's range.
double ToDouble(const DecimalNumber& number);
// The exact Currency, rounded half to even at the fourth decimal; raises 6 beyond Currency's range.
Currency ToCurrency(const DecimalNumber& number);

}  // namespace qv::vb
