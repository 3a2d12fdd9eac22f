// VB's Decimal numbers. Pure; safe on any thread.
#include "platform/vb/decimal.h"

#include <algorithm>

#include "platform/vb/conversions.h"
#include "platform/vb/number_parse.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

constexpr std::size_t kMaxDigits = 29;
constexpr unsigned __int128 kUnitsLimit = static_cast<unsigned __int128>(1) << 96;

unsigned __int128 Magnitude(__int128 units) {
    return units < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(units)
                     : static_cast<unsigned __int128>(units);
}

std::string Digits(unsigned __int128 value) {
    std::string digits;
    for (; value != 0; value /= 10) digits.push_back(static_cast<char>('0' + value % 10));
    std::reverse(digits.begin(), digits.end());
    return digits;
}

unsigned __int128 DigitsValue(std::string_view digits) {
    unsigned __int128 value = 0;
    for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

// The whole digits of `digits` after dropping its last `drop` digits, rounded half to even.
unsigned __int128 RoundedHead(const std::string& digits, std::size_t drop) {
    if (drop == 0) return DigitsValue(digits);
    if (drop > digits.size()) return 0;  // below half of the last kept unit
    const std::string_view head = std::string_view(digits).substr(0, digits.size() - drop);
    const std::string_view tail = std::string_view(digits).substr(digits.size() - drop);
    unsigned __int128 value = DigitsValue(head);
    const bool above_half = tail[0] > '5' || (tail[0] == '5' && tail.find_first_not_of('0', 1) != std::string::npos);
    const bool half = tail[0] == '5' && !above_half;
    if (above_half || (half && value % 2 == 1)) ++value;
    return value;
}

Decimal Signed(unsigned __int128 magnitude, int scale, bool negative) {
    const auto units = static_cast<__int128>(magnitude);
    return Decimal{negative ? -units : units, scale};
}

// digits × 10^exponent as a Decimal, rounded as CDec rounds; nothing when the whole part does not fit.
std::optional<Decimal> FromNumber(const DecimalNumber& number) {
    if (number.digits.empty()) return Decimal{};
    if (number.exponent >= 0) {
        if (number.digits.size() + static_cast<std::size_t>(number.exponent) > kMaxDigits) return std::nullopt;
        const unsigned __int128 units =
            DigitsValue(number.digits + std::string(static_cast<std::size_t>(number.exponent), '0'));
        if (units >= kUnitsLimit) return std::nullopt;
        return Signed(units, 0, number.negative);
    }
    // value = digits / 10^scale: drop digits from the end until the scale and the units fit.
    const long long scale = -static_cast<long long>(number.exponent);
    long long drop = std::max<long long>(
        scale - kMaxDecimalScale, static_cast<long long>(number.digits.size()) - static_cast<long long>(kMaxDigits));
    drop = std::max<long long>(drop, 0);
    for (;; ++drop) {
        if (drop > scale) return std::nullopt;
        const unsigned __int128 units = RoundedHead(number.digits, static_cast<std::size_t>(drop));
        if (units < kUnitsLimit) return Signed(units, static_cast<int>(scale - drop), number.negative && units != 0);
    }
}

DecimalNumber NumberOf(const Decimal& value) {
    DecimalNumber number;
    number.negative = value.units < 0;
    number.digits = Digits(Magnitude(value.units));
    number.exponent = -value.scale;
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
        ++number.exponent;
    }
    if (number.digits.empty()) number = DecimalNumber{};
    return number;
}

}  // namespace

bool operator==(const Decimal& a, const Decimal& b) {
    return CompareDecimal(a, b) == 0;
}

Decimal DecimalFromText(std::string_view text) {
    const std::optional<DecimalNumber> number = ParseNumberText(text);
    if (!number) Raise(13);
    const std::optional<Decimal> value = FromNumber(*number);
    if (!value) Raise(6);
    return *value;
}

Decimal CDec(const Variant& value) {
    switch (value.Type()) {
        case VarType::Empty: return Decimal{};
        case VarType::Null: Raise(94);
        case VarType::Boolean: return Decimal{value.Bool() ? -1 : 0, 0};
        case VarType::Integer: return Decimal{value.Integer(), 0};
        case VarType::Long: return Decimal{value.Long(), 0};
        case VarType::Single: return DecimalFromText(SingleText(value.Single()));
        case VarType::Double:
        case VarType::Date: return DecimalFromText(NumberText(value.Double()));
        case VarType::Currency: return Decimal{value.Cur().scaled, 4};
        case VarType::Decimal: return value.Dec();
        case VarType::String: return DecimalFromText(value.Str());
        case VarType::Object: break;
    }
    Raise(13);
}

Decimal RoundedDecimal(const Decimal& value, int scale) {
    if (value.scale <= scale) return value;
    const unsigned __int128 units =
        RoundedHead(Digits(Magnitude(value.units)), static_cast<std::size_t>(value.scale - scale));
    return Signed(units, scale, value.units < 0 && units != 0);
}

std::optional<Decimal> DecimalFromUnits(__int128 units, int scale) {
    if (Magnitude(units) < kUnitsLimit && scale >= 0 && scale <= kMaxDecimalScale) return Decimal{units, scale};
    return FromNumber(NumberOf(Decimal{units, scale}));
}

std::string DecimalText(const Decimal& value) {
    const DecimalNumber number = NumberOf(value);
    if (number.digits.empty()) return "0";
    std::string digits = number.digits;
    if (number.exponent >= 0) {
        digits.append(static_cast<std::size_t>(number.exponent), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-number.exponent);
        if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return number.negative ? "-" + digits : digits;
}

double DecimalToDouble(const Decimal& value) {
    return ToDouble(NumberOf(value));
}

int CompareDecimal(const Decimal& a, const Decimal& b) {
    const int sign_a = a.units < 0 ? -1 : (a.units > 0 ? 1 : 0);
    const int sign_b = b.units < 0 ? -1 : (b.units > 0 ? 1 : 0);
    if (sign_a != sign_b || sign_a == 0) return sign_a < sign_b ? -1 : (sign_a > sign_b ? 1 : 0);
    // Same sign: order the magnitudes by the place of the leading digit, then digit by digit.
    const DecimalNumber x = NumberOf(a);
    const DecimalNumber y = NumberOf(b);
    const long long lead_x = static_cast<long long>(x.digits.size()) + x.exponent;
    const long long lead_y = static_cast<long long>(y.digits.size()) + y.exponent;
    int order = lead_x < lead_y ? -1 : (lead_x > lead_y ? 1 : 0);
    if (order == 0) {
        const int digits = x.digits.compare(y.digits);  // trailing zeros are gone, so a prefix is smaller
        order = digits < 0 ? -1 : (digits > 0 ? 1 : 0);
    }
    return sign_a * order;
}

Currency DecimalToCurrency(const Decimal& value) {
    return ToCurrency(NumberOf(value));
}

}  // namespace qv::vb
