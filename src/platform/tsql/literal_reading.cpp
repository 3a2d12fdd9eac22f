#include "platform/tsql/literal_reading.h"

#include <cstdlib>
#include <string>

namespace qv::tsql {

namespace {

// The text of a number literal with its sign, for the C library's readers.
std::string SignedDigits(LiteralReading reading, std::string_view text) {
    const bool negated = reading == LiteralReading::NegatedNumber || reading == LiteralReading::NegatedWhole;
    return (negated ? "-" : "") + std::string(text);
}

}  // namespace

vb::Variant LiteralValue(LiteralReading reading, std::string_view text) {
    switch (reading) {
        case LiteralReading::SharedText:
        case LiteralReading::OwnText: return vb::Variant(std::string(text));
        case LiteralReading::Number:
        case LiteralReading::NegatedNumber:
            return vb::Variant(std::strtod(SignedDigits(reading, text).c_str(), nullptr));
        case LiteralReading::Whole:
        case LiteralReading::NegatedWhole:
            return vb::Variant(
                static_cast<std::int32_t>(std::strtol(SignedDigits(reading, text).c_str(), nullptr, 10)));
    }
    return vb::Variant(std::string(text));
}

}  // namespace qv::tsql
