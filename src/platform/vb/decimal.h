// VB's Decimal numbers (the Variant's Decimal subtype, qvlink/variant.h): reading a text as CDec does,
// writing one as CStr does, and the conversions to double, Currency and from the exact numbers other
// parts hold (a count of units of 10^-scale). Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::vb {

inline constexpr int kMaxDecimalScale = 28;

// Reads a number text as CDec does (the strict reading of CDbl: sign, digits, a decimal point, an
// exponent). Raises 13 when the text is no number and 6 when the value is beyond the decimal range;
// digits past the 28th decimal or the 29th significant digit are rounded half to even (a value too
// small to hold becomes 0).
Decimal DecimalFromText(std::string_view text);

// The exact number units / 10^scale as a Decimal: as it is when it fits, else rounded half to even to
// fewer decimals; nothing when its whole part is beyond the decimal range.
std::optional<Decimal> DecimalFromUnits(__int128 units, int scale);

// VB's CDec: a Decimal as it is; numbers, dates, Booleans and Empty by value (a Single, Double or Date by
// its shortest text, as VB does); text read by DecimalFromText. Null raises 94, an object 13.
Decimal CDec(const Variant& value);
// The value rounded half to even to at most `scale` decimals.
Decimal RoundedDecimal(const Decimal& value, int scale);

// The number as VB writes a decimal: plain digits, a point only before decimals that are not all zero,
// "-" before a value below zero ("-2.5", "1000", "0.0001").
std::string DecimalText(const Decimal& value);
double DecimalToDouble(const Decimal& value);
// -1, 0 or 1 as `a` is below, equal to or above `b`.
int CompareDecimal(const Decimal& a, const Decimal& b);
// The value rounded half to even to four decimals; raises 6 beyond Currency's range.
Currency DecimalToCurrency(const Decimal& value);

}  // namespace qv::vb
