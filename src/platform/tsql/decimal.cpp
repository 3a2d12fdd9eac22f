// Exact decimals and money: arithmetic, conversions, text and stored bytes.
// Pure; safe on any thread.
#include "platform/tsql/decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>
// Boost's cpp_int.hpp includes <iostream> for its stream operators, and with it libstdc++'s static object
// that sets up the standard streams and their locale whenever the library is loaded. Nothing here uses the
// standard streams: the stream classes are included alone and <iostream> is marked as included already.
#include <istream>
#include <ostream>
#define _GLIBCXX_IOSTREAM 1
#include <boost/multiprecision/cpp_int.hpp>

namespace qv::tsql {
namespace {

// Wide enough for a product of two 38-digit values scaled by up to 10^38 more.
using Wide = boost::multiprecision::int512_t;

constexpr unsigned char kMarker = 0xDE;

// Powers of ten are asked for on every conversion and every check of a precision: computed once.
constexpr std::size_t kWidePowers = 155;  // 10^154 is the largest power an int512 holds

Int128 Pow10(int n) {
    static const auto kPowers = [] {
        std::array<Int128, kMaxDecimalPrecision + 1> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    return kPowers.at(static_cast<std::size_t>(n));
}

Wide WideOf(Int128 v) {
    const bool negative = v < 0;
    const unsigned __int128 m = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    Wide w = static_cast<std::uint64_t>(m >> 64);
    w <<= 64;
    w += static_cast<std::uint64_t>(m);
    return negative ? Wide(-w) : w;
}

const Wide& WidePow10(int n) {
    static const auto kPowers = [] {
        std::vector<Wide> p(kWidePowers);
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    return kPowers.at(static_cast<std::size_t>(n));
}

// The value when it has at most 38 digits.
std::optional<Int128> NarrowOf(const Wide& w) {
    static const Wide kLimit = WidePow10(kMaxDecimalPrecision);
    if (w >= kLimit || w <= -kLimit) return std::nullopt;
    const bool negative = w < 0;
    const Wide m = negative ? Wide(-w) : w;
    const auto high = static_cast<std::uint64_t>(m >> 64);
    const auto low = static_cast<std::uint64_t>(m & Wide(UINT64_MAX));
    const Int128 v = static_cast<Int128>((static_cast<unsigned __int128>(high) << 64) | low);
    return negative ? -v : v;
}

// num / den, rounded half away from zero or cut toward zero.
Wide Quotient(const Wide& num, const Wide& den, bool truncate) {
    Wide q = num / den;
    if (truncate) return q;
    const Wide r = num % den;
    if (r != 0 && abs(r) * 2 >= abs(den)) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return q;
}

// `units` at scale `from` moved to scale `to`.
Wide Rescaled(const Wide& units, int from, int to, bool truncate) {
    if (to >= from) return units * WidePow10(to - from);
    return Quotient(units, WidePow10(from - to), truncate);
}

std::string_view TypeName(TypeKind kind) {
    switch (kind) {
        case TypeKind::Money: return "money";
        case TypeKind::SmallMoney: return "smallmoney";
        default: return "numeric";
    }
}

bool FitsNarrow(Int128 units, const SqlType& type) {
    if (type.kind == TypeKind::Money) return units >= INT64_MIN && units <= INT64_MAX;
    if (type.kind == TypeKind::SmallMoney) return units >= INT32_MIN && units <= INT32_MAX;
    return FitsPrecision(units, type.precision);
}

// `units` in 128 bits when they fit `type`.
std::optional<Int128> NarrowFitting(const Wide& units, const SqlType& type) {
    const std::optional<Int128> narrow = NarrowOf(units);
    return narrow && FitsNarrow(*narrow, type) ? narrow : std::nullopt;
}

[[noreturn]] void FailOverflow(std::string_view source, TypeKind target) {
    throw DecimalError(
        fmt::format("Arithmetic overflow error converting {} to data type {}.", source, TypeName(target)));
}

// `units` at scale `from` as a value of `target`, failing as an overflow from `source`.
Decimal Fitted(const Wide& units, int from, const SqlType& target, std::string_view source, bool truncate = false) {
    const Wide moved = Rescaled(units, from, target.scale, truncate);
    const std::optional<Int128> narrow = NarrowFitting(moved, target);
    if (!narrow) FailOverflow(source, target.kind);
    return Decimal{*narrow, target};
}

bool IsMoney(TypeKind kind) {
    return kind == TypeKind::Money || kind == TypeKind::SmallMoney;
}

// The precision and scale of a result past 38 digits: the scale gives way so the whole part fits.
SqlType Capped(int precision, int scale, int whole_digits, bool keeps_six) {
    if (precision <= kMaxDecimalPrecision) return SqlType{TypeKind::Decimal, 0, precision, scale};
    const int room = kMaxDecimalPrecision - whole_digits;
    scale = keeps_six ? std::min(scale, std::max(room, 6)) : std::max(0, std::min(scale, room));
    return SqlType{TypeKind::Decimal, 0, kMaxDecimalPrecision, scale};
}

// Sign, whole digits and fraction digits of a plain decimal text.
struct DigitText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

std::optional<DigitText> SplitDigits(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    DigitText d;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        d.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    d.whole = text.substr(0, point);
    if (point != std::string_view::npos) d.fraction = text.substr(point + 1);
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (d.whole.empty() && d.fraction.empty()) return std::nullopt;
    if (!digits(d.whole) || !digits(d.fraction)) return std::nullopt;
    while (!d.whole.empty() && d.whole[0] == '0') d.whole.remove_prefix(1);
    return d;
}

// The digits as units of 10^-scale, rounded half away from zero at that scale.
template <class Units>
Units UnitsOf(const DigitText& d, int scale) {
    Units units = 0;
    for (char c : d.whole) units = units * 10 + (c - '0');
    for (int i = 0; i < scale; ++i) units = units * 10 + (i < int(d.fraction.size()) ? d.fraction[i] - '0' : 0);
    if (int(d.fraction.size()) > scale && d.fraction[scale] >= '5') units += 1;
    return d.negative ? Units(-units) : units;
}

// The digits as a value of `target`, failing as an overflow from `source`. Up to 38 digits at the
// target's scale (10^38 after rounding up still fits 128 bits) the count is kept in 128 bits.
Decimal FittedDigits(const DigitText& d, const SqlType& target, std::string_view source) {
    if (int(d.whole.size()) + target.scale > kMaxDecimalPrecision)
        return Fitted(UnitsOf<Wide>(d, target.scale), target.scale, target, source);
    const Int128 units = UnitsOf<Int128>(d, target.scale);
    if (!FitsNarrow(units, target)) FailOverflow(source, target.kind);
    return Decimal{units, target};
}

std::string UnsignedText(unsigned __int128 v) {
    if (v == 0) return "0";
    std::string out;
    while (v) {
        out += char('0' + int(v % 10));
        v /= 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

bool FitsPrecision(Int128 units, int precision) {
    const Int128 limit = Pow10(std::clamp(precision, 1, kMaxDecimalPrecision));
    return units < limit && units > -limit;
}

bool IsExactKind(TypeKind kind) {
    return kind == TypeKind::Decimal || IsMoney(kind);
}

SqlType ExactTypeOf(const SqlType& type) {
    auto exact = [](int p, int s) { return SqlType{TypeKind::Decimal, 0, p, s}; };
    switch (type.kind) {
        case TypeKind::Bit: return exact(1, 0);
        case TypeKind::TinyInt: return exact(3, 0);
        case TypeKind::SmallInt: return exact(5, 0);
        case TypeKind::Int: return exact(10, 0);
        case TypeKind::BigInt: return exact(19, 0);
        case TypeKind::SmallMoney: return SqlType{TypeKind::SmallMoney, 0, 10, 4};
        case TypeKind::Money: return SqlType{TypeKind::Money, 0, 19, 4};
        case TypeKind::Decimal: return type;
        default: return exact(18, 0);
    }
}

SqlType ExactResultType(char op, const SqlType& a, const SqlType& b) {
    if (a.kind != TypeKind::Decimal && b.kind != TypeKind::Decimal) {
        // money meets money or a whole number: money, smallmoney only when both are.
        if (a.kind == TypeKind::SmallMoney && (b.kind == TypeKind::SmallMoney || !IsMoney(b.kind)))
            return ExactTypeOf(a);
        if (b.kind == TypeKind::SmallMoney && !IsMoney(a.kind)) return ExactTypeOf(b);
        return ExactTypeOf(SqlType{TypeKind::Money});
    }
    const SqlType x = ExactTypeOf(a), y = ExactTypeOf(b);
    const int p1 = x.precision, s1 = x.scale, p2 = y.precision, s2 = y.scale;
    const int whole = std::max(p1 - s1, p2 - s2);
    switch (op) {
        case '+':
        case '-': {
            const int s = std::max(s1, s2);
            return Capped(s + whole + 1, s, whole, false);
        }
        case '*': return Capped(p1 + p2 + 1, s1 + s2, p1 + p2 + 1 - (s1 + s2), true);
        case '/': {
            const int s = std::max(6, s1 + p2 + 1);
            const int p = p1 - s1 + s2 + s;
            return Capped(p, s, p - s, true);
        }
        case '%': {
            const int s = std::max(s1, s2);
            return SqlType{TypeKind::Decimal, 0, std::min(kMaxDecimalPrecision, std::min(p1 - s1, p2 - s2) + s), s};
        }
        default: {
            const int s = std::max(s1, s2);
            return Capped(s + whole, s, whole, false);
        }
    }
}

Decimal ExactArithmetic(char op, const Decimal& a, const Decimal& b) {
    const SqlType type = ExactResultType(op, a.type, b.type);
    const int s1 = a.type.scale, s2 = b.type.scale;
    if ((op == '+' || op == '-') && s1 == s2 && s1 == type.scale) {  // the common case: no scaling at all
        Int128 r = 0;
        const bool overflow =
            op == '+' ? __builtin_add_overflow(a.units, b.units, &r) : __builtin_sub_overflow(a.units, b.units, &r);
        if (!overflow && FitsNarrow(r, type)) return Decimal{r, type};
    }
    const Wide x = WideOf(a.units), y = WideOf(b.units);
    switch (op) {
        case '+':
        case '-': {
            const int s = std::max(s1, s2);
            const Wide ax = Rescaled(x, s1, s, false), by = Rescaled(y, s2, s, false);
            return Fitted(op == '+' ? ax + by : ax - by, s, type, "expression");
        }
        case '*': return Fitted(x * y, s1 + s2, type, "expression");
        case '/':
        case '%': {
            if (y == 0) throw DecimalError("Divide by zero error encountered.");
            if (op == '%') {
                const int s = std::max(s1, s2);
                return Fitted(Rescaled(x, s1, s, false) % Rescaled(y, s2, s, false), s, type, "expression");
            }
            // (x / 10^s1) / (y / 10^s2) in units of 10^-s: x * 10^(s - s1 + s2) / y, cut.
            const int shift = type.scale - s1 + s2;
            const Wide num = shift >= 0 ? x * WidePow10(shift) : x;
            const Wide den = shift >= 0 ? y : y * WidePow10(-shift);
            return Fitted(Quotient(num, den, true), type.scale, type, "expression");
        }
    }
    throw DecimalError(fmt::format("Invalid operator '{}' for numeric values.", op));
}

Decimal Negated(const Decimal& value) {
    if (value.type.kind == TypeKind::Money && value.units == INT64_MIN) FailOverflow("expression", TypeKind::Money);
    return Decimal{-value.units, value.type};
}

int CompareExact(const Decimal& a, const Decimal& b) {
    if (a.type.scale == b.type.scale) return a.units < b.units ? -1 : a.units > b.units ? 1 : 0;
    const int s = std::max(a.type.scale, b.type.scale);
    const Wide x = Rescaled(WideOf(a.units), a.type.scale, s, false);
    const Wide y = Rescaled(WideOf(b.units), b.type.scale, s, false);
    return x < y ? -1 : x > y ? 1 : 0;
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
    const auto d = SplitDigits(text);
    if (!d) return std::nullopt;
    const int scale = int(d->fraction.size());
    const int precision = std::max<int>(1, int(d->whole.size()) + scale);
    if (precision > kMaxDecimalPrecision) return std::nullopt;
    return Decimal{UnitsOf<Int128>(*d, scale), SqlType{TypeKind::Decimal, 0, precision, scale}};
}

std::optional<Decimal> ExactFromText(std::string_view text, const SqlType& target) {
    const auto d = SplitDigits(text);
    if (!d) return std::nullopt;
    if (int(d->whole.size()) > 2 * kMaxDecimalPrecision) FailOverflow("varchar", target.kind);
    return FittedDigits(*d, target, "varchar");
}

std::string DecimalText(const Decimal& value) {
    const bool negative = value.units < 0;
    const auto magnitude =
        negative ? -static_cast<unsigned __int128>(value.units) : static_cast<unsigned __int128>(value.units);
    std::string digits = UnsignedText(magnitude);
    const auto scale = static_cast<std::size_t>(value.type.scale);
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0) digits.insert(digits.end() - static_cast<std::ptrdiff_t>(scale), '.');
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

Decimal ConvertExact(const Decimal& value, const SqlType& target, std::string_view source_name) {
    if (value.type == target) return value;
    if (value.type.scale == target.scale && FitsNarrow(value.units, target)) return Decimal{value.units, target};
    return Fitted(WideOf(value.units), value.type.scale, target, source_name);
}

Decimal ExactFromInteger(std::int64_t value, const SqlType& target) {
    const bool is_int = value >= INT32_MIN && value <= INT32_MAX;
    return Fitted(Wide(value), 0, target, is_int ? "int" : "bigint");
}

namespace {

// 10^0 through 10^22, every one a double exactly.
constexpr std::array<double, 23> kExactDoublePowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The units of `value` at `scale` read without writing its text, when that gives the units its shortest text
// gives: the value scaled is below 2^48 and further from a half than the text and the product can be apart
// (the text lies within half a unit of the double's last place, the product within half of its own; both
// together less than two of the product's last places). Nothing otherwise: a half, or too near one to tell.
std::optional<Int128> UnitsFarFromAHalf(double value, int scale) {
    if (scale < 0 || static_cast<std::size_t>(scale) >= kExactDoublePowers.size()) return std::nullopt;
    const double scaled = std::fabs(value) * kExactDoublePowers[static_cast<std::size_t>(scale)];
    if (!(scaled < 0x1p48)) return std::nullopt;
    const double whole = std::floor(scaled);
    const double part = scaled - whole;                // exact: both are below 2^48
    const double margin = scaled * 0x1p-48 + 0x1p-60;  // many times the product's last place
    if (std::fabs(part - 0.5) <= margin) return std::nullopt;
    const auto units = static_cast<Int128>(static_cast<std::int64_t>(whole) + (part > 0.5 ? 1 : 0));
    return value < 0 ? -units : units;
}

}  // namespace

Decimal ExactFromDouble(double value, const SqlType& target) {
    if (!std::isfinite(value)) FailOverflow("float", target.kind);
    if (const std::optional<Int128> units = UnitsFarFromAHalf(value, target.scale); units && FitsNarrow(*units, target))
        return Decimal{*units, target};
    // The shortest text that reads back as the same double: the number as it was written.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) FailOverflow("float", target.kind);
    const auto d = SplitDigits(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    if (int(d->whole.size()) > 2 * kMaxDecimalPrecision) FailOverflow("float", target.kind);
    return FittedDigits(*d, target, "float");
}

Decimal RoundExact(const Decimal& value, int digits, bool truncate) {
    const int scale = value.type.scale;
    if (digits >= scale) return value;
    const int drop = scale - digits;
    if (drop > kMaxDecimalPrecision) return Decimal{0, value.type};
    const Wide unit = WidePow10(drop);
    const Wide rounded = Quotient(WideOf(value.units), unit, truncate) * unit;
    const std::optional<Int128> narrow = NarrowFitting(rounded, value.type);
    if (!narrow) FailOverflow("expression", value.type.kind);
    return Decimal{*narrow, value.type};
}

double ToDouble(const Decimal& value) {
    const Int128 magnitude = value.units < 0 ? -value.units : value.units;
    const auto scale = static_cast<std::size_t>(value.type.scale);
    // Both exact: the one division rounds once, to the double nearest the value.
    if (magnitude < (Int128(1) << 53) && scale < kExactDoublePowers.size())
        return static_cast<double>(static_cast<std::int64_t>(value.units)) / kExactDoublePowers[scale];
    return std::strtod(DecimalText(value).c_str(), nullptr);
}

Int128 WholePart(const Decimal& value) {
    const Int128 unit = Pow10(value.type.scale);
    Int128 whole = value.units / unit;
    if (IsMoney(value.type.kind)) {
        const Int128 rest = value.units % unit;
        if ((rest < 0 ? -rest : rest) * 2 >= unit) whole += value.units < 0 ? -1 : 1;
    }
    return whole;
}

namespace {

// Eight bytes, most significant first, written at `out` / read from `in`: a stored value's two halves.
void PutBigEndian(std::uint64_t half, unsigned char* out) {
    if constexpr (std::endian::native == std::endian::little) half = __builtin_bswap64(half);
    std::memcpy(out, &half, sizeof half);
}

std::uint64_t GetBigEndian(const unsigned char* in) {
    std::uint64_t half = 0;
    std::memcpy(&half, in, sizeof half);
    if constexpr (std::endian::native == std::endian::little) half = __builtin_bswap64(half);
    return half;
}

}  // namespace

StoredDecimal StoreDecimal(const Decimal& value) {
    StoredDecimal bytes{};
    bytes[0] = kMarker;
    bytes[1] = value.type.kind == TypeKind::Money ? 2 : value.type.kind == TypeKind::SmallMoney ? 3 : 1;
    bytes[2] = static_cast<unsigned char>(value.type.precision);
    bytes[3] = static_cast<unsigned char>(value.type.scale);
    // The units with their sign bit flipped, most significant byte first, so that the bytes sort as the numbers.
    const unsigned __int128 u =
        static_cast<unsigned __int128>(value.units) ^ (static_cast<unsigned __int128>(1) << 127);
    PutBigEndian(static_cast<std::uint64_t>(u >> 64), bytes.data() + 4);
    PutBigEndian(static_cast<std::uint64_t>(u), bytes.data() + 12);
    return bytes;
}

std::optional<Decimal> LoadDecimal(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size != kStoredDecimalSize || bytes[0] != kMarker || bytes[1] < 1 || bytes[1] > 3) return std::nullopt;
    Decimal value;
    value.type.kind = bytes[1] == 2 ? TypeKind::Money : bytes[1] == 3 ? TypeKind::SmallMoney : TypeKind::Decimal;
    value.type.precision = bytes[2];
    value.type.scale = bytes[3];
    const unsigned __int128 u =
        (static_cast<unsigned __int128>(GetBigEndian(bytes + 4)) << 64) | GetBigEndian(bytes + 12);
    value.units = static_cast<Int128>(u ^ (static_cast<unsigned __int128>(1) << 127));
    return value;
}

std::string DecimalBlobLiteral(const Decimal& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const StoredDecimal bytes = StoreDecimal(value);
    std::string out = "X'";
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    out += '\'';
    return out;
}

}  // namespace qv::tsql
