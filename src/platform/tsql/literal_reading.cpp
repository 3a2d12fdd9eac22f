#include "platform/tsql/literal_reading.h"

#include <cstdlib>
#include <string>

namespace qv::tsql {

vb::Variant LiteralValue(LiteralReading reading, std::string_view text) {
    const bool negated = reading == LiteralReading::NegatedNumber || reading == LiteralReading::NegatedWhole;
    const std::string digits = (negated ? "-" : "") + std::string(text);
    switch (reading) {
        case LiteralReading::SharedText:
        case LiteralReading::OwnText: return vb::Variant(std::string(text));
        case LiteralReading::Number:
        case LiteralReading::NegatedNumber: return vb::Variant(std::strtod(digits.c_str(), nullptr));
        case LiteralReading::Whole:
        case LiteralReading::NegatedWhole:
            return vb::Variant(static_cast<std::int32_t>(std::strtol(digits.c_str(), nullptr, 10)));
    }
    return vb::Variant(std::string(text));
}

}  // namespace qv::tsql
