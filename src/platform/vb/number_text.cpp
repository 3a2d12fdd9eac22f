// Numbers written as VB's CStr writes them. Pure; safe on any thread.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "platform/vb/conversions.h"

namespace qv::vb {
namespace {

// The shortest text with at most `digits` significant digits; E-notation ("1E+16", "1.5E-05") when
// the decimal exponent is below -4 or reaches `digits`, as VB does.
std::string ShortestText(double value, int digits) {
    if (std::isnan(value)) return "-1.#IND";
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (value == 0.0) return "0";  // also for -0
    // As printf's "%.*G" writes it (to_chars with a precision is defined so), without its format parsing.
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, written.ptr);
    if (const auto e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
}

}  // namespace

std::string NumberText(double value) {
    return ShortestText(value, 15);
}

std::string SingleText(float value) {
    return ShortestText(static_cast<double>(value), 7);
}

std::string CurrencyText(Currency value) {
    const bool negative = value.scaled < 0;
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value.scaled) : static_cast<unsigned long long>(value.scaled);
    std::string text = fmt::format("{}{}", negative ? "-" : "", magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        std::string decimals = fmt::format("{:04}", fraction);
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    return text;
}

}  // namespace qv::vb
