// T-SQL literals for write-back statements.
#include "platform/ado/sql_literal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/ado/ado_errors.h"
#include "platform/ado/field_values.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/decimal.h"
#include "platform/vb/padded_digits.h"

namespace qv::ado {
namespace {

// Doubles each quote, so O'Brien becomes N'O''Brien'. The 3 extra bytes are for the N and the two
// outer quotes.
std::string QuoteText(std::string_view text) {
    std::string out = "N'";
    out.reserve(text.size() + 3);
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

std::string NumberLiteral(double number) {
    // Infinity and NaN have no T-SQL literal.
    if (!std::isfinite(number)) Raise(kErrMultipleStep);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string SingleLiteral(float number) {
    if (!std::isfinite(number)) Raise(kErrMultipleStep);
    char buffer[64];
    // Kept as a float so that the shortest text is the float's own: 0.1 gives "0.1", while widened
    // to double it would give "0.10000000149011612".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string CurrencyLiteral(vb::Currency value) {
    // Negated as an unsigned number, because the most negative value has no positive counterpart
    // in the signed type.
    std::uint64_t magnitude =
        value.scaled < 0 ? std::uint64_t(0) - std::uint64_t(value.scaled) : std::uint64_t(value.scaled);
    // The sign is written apart from the digits: for -5 the whole part is 0 and would lose it, and
    // the result must be -0.0005.
    return fmt::format("{}{}.{:04}", value.scaled < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
}

std::string HexLiteral(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "0x";
    // Read as unsigned: a negative char would give an index before the start of the digits.
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace

std::string QuoteName(std::string_view name) {
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    out += ']';
    return out;
}

std::string DateTimeText(double serial) {
    // The whole part counts days from 1899-12-30; the fraction is the time of day, also for dates before
    // that day (-1.25 is 1899-12-29 06:00).
    double whole = std::trunc(serial);
    std::int64_t milliseconds = std::llround(std::fabs(serial - whole) * 86400000.0);
    std::int64_t days = std::int64_t(whole);
    // Rounding can reach a full day: the time of 1.9999999999 rounds to 86400000 ms, which becomes
    // day 2 at 00:00:00.000. Negative serials carry away from zero, so -1.9999999999 becomes day
    // -2.
    if (milliseconds >= 86400000) {
        milliseconds -= 86400000;
        days += serial < 0 ? -1 : 1;
    }
    const vb::DateParts date = vb::PartsFromSerial(double(days));
    const int time = static_cast<int>(milliseconds);
    char text[vb::kDateTimeTextRoom];
    char* at = vb::PutDayAndTimeText(text, date.year, date.month, date.day, time / 3600000, time / 60000 % 60,
                                     time / 1000 % 60);
    *at++ = '.';
    return std::string(text, vb::PutZeroPadded(at, time % 1000, 3));
}

std::string SqlLiteral(const vb::Variant& value, int type) {
    using vb::VarType;
    switch (value.Type()) {
        case VarType::Empty:
        case VarType::Null: return "NULL";
        case VarType::Boolean: return value.Bool() ? "1" : "0";
        case VarType::Integer: return std::to_string(value.Integer());
        case VarType::Long: return std::to_string(value.Long());
        case VarType::Single: return SingleLiteral(value.Single());
        case VarType::Double: return NumberLiteral(value.Double());
        case VarType::Currency: return CurrencyLiteral(value.Cur());
        case VarType::Decimal: return vb::DecimalText(value.Dec());
        case VarType::Date: return "CAST('" + DateTimeText(value.Double()) + "' AS datetime)";
        // Binary data is held in strings too, so the field's type alone tells bytes from text; for
        // other values the type plays no part.
        case VarType::String: return IsBinaryType(type) ? HexLiteral(value.Str()) : QuoteText(value.Str());
        case VarType::Object: break;
    }
    Raise(kErrMultipleStep);
}

}  // namespace qv::ado
