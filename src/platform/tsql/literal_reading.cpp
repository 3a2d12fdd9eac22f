#include "platform/tsql/literal_reading.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace qv::tsql {

namespace {

// The text of a number literal with its sign, for the C library's readers.
std::string SignedDigits(LiteralReading reading, std::string_view text) {
    const bool negated = reading == LiteralReading::NegatedNumber || reading == LiteralReading::NegatedWhole;
    return (negated ? "-" : "") + std::string(text);
}

// The number `text` writes when all of it is one (digits, at most one point), as the C library's readers
// give it: std::from_chars rounds to the nearest double as strtod does, without copying the text. Anything
// else (nothing read, a text read only in part, a number out of range) is left to those readers.
template <typename Number>
bool ReadWhole(std::string_view text, Number& number) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end;
}

}  // namespace

vb::Variant LiteralValue(LiteralReading reading, std::string_view text) {
    switch (reading) {
        case LiteralReading::SharedText:
        case LiteralReading::OwnText: return vb::Variant(std::string(text));
        case LiteralReading::Number:
        case LiteralReading::NegatedNumber: {
            // A minus sign turns the nearest double of the digits into its negative: rounding to the nearest is
            // the same on both sides of zero.
            if (double number = 0; ReadWhole(text, number))
                return vb::Variant(reading == LiteralReading::NegatedNumber ? -number : number);
            return vb::Variant(std::strtod(SignedDigits(reading, text).c_str(), nullptr));
        }
        case LiteralReading::Whole:
        case LiteralReading::NegatedWhole: {
            if (long number = 0; ReadWhole(text, number))
                return vb::Variant(
                    static_cast<std::int32_t>(reading == LiteralReading::NegatedWhole ? -number : number));
            return vb::Variant(
                static_cast<std::int32_t>(std::strtol(SignedDigits(reading, text).c_str(), nullptr, 10)));
        }
    }
    return vb::Variant(std::string(text));
}

}  // namespace qv::tsql
