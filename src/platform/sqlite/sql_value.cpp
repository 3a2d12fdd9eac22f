// The server's conversion rules between NULL, integers, reals, text and datetime text.
// Pure; safe on any thread.
#include "platform/sqlite/sql_value.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "platform/sqlite/sql_date_types.h"
#include "platform/sqlite/sql_datetime.h"
#include "platform/sqlite/utf8_text.h"
#include "platform/tsql/types.h"
#include "platform/vb/ascii.h"
#include "platform/vb/utf8.h"

namespace qv::sqlite {

using tsql::SqlType;
using tsql::TypeKind;

std::string_view HeldText(sqlite3_value* value) {
    // Text first, then its length: SQLite counts the bytes of the text it made.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

std::optional<tsql::Decimal> HeldExact(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_BLOB) return std::nullopt;
    return tsql::LoadDecimal(sqlite3_value_blob(value), static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

SqlValue ReadValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return SqlValue::Int(sqlite3_value_int64(value));
        case SQLITE_FLOAT: return SqlValue::Dbl(sqlite3_value_double(value));
        case SQLITE_BLOB:
            if (auto exact = HeldExact(value)) return SqlValue::Exact(*exact);
            [[fallthrough]];
        default: return SqlValue::Str(std::string(HeldText(value)));
    }
}

void ResultValue(sqlite3_context* context, const SqlValue& value) {
    switch (value.kind) {
        case SqlValue::Kind::Null: sqlite3_result_null(context); break;
        case SqlValue::Kind::Integer: sqlite3_result_int64(context, value.integer); break;
        case SqlValue::Kind::Real: sqlite3_result_double(context, value.real); break;
        case SqlValue::Kind::Text:
            sqlite3_result_text(context, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
            break;
        case SqlValue::Kind::Exact: {
            const tsql::StoredDecimal bytes = tsql::StoreDecimal(value.exact);
            sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

namespace {

struct TypeName {
    std::string_view name;
    TypeKind kind;
};
constexpr TypeName kTypeNames[] = {
    {"bit", TypeKind::Bit},
    {"tinyint", TypeKind::TinyInt},
    {"smallint", TypeKind::SmallInt},
    {"int", TypeKind::Int},
    {"integer", TypeKind::Int},
    {"bigint", TypeKind::BigInt},
    {"real", TypeKind::Real},
    {"float", TypeKind::Float},
    {"smallmoney", TypeKind::SmallMoney},
    {"money", TypeKind::Money},
    {"decimal", TypeKind::Decimal},
    {"numeric", TypeKind::Decimal},
    {"char", TypeKind::Char},
    {"varchar", TypeKind::VarChar},
    {"text", TypeKind::Text},
    {"nchar", TypeKind::NChar},
    {"nvarchar", TypeKind::NVarChar},
    {"ntext", TypeKind::NText},
    {"smalldatetime", TypeKind::SmallDateTime},
    {"datetime", TypeKind::DateTime},
    {"date", TypeKind::Date},
    {"time", TypeKind::Time},
    {"datetime2", TypeKind::DateTime2},
    {"binary", TypeKind::Binary},
    {"varbinary", TypeKind::VarBinary},
    {"image", TypeKind::Image},
};

std::string_view NameOf(TypeKind kind) {
    for (const auto& t : kTypeNames)
        if (t.kind == kind) return t.name;
    return "sql_variant";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int64_t> ParseWhole(std::string_view text, bool* overflow) {
    std::string_view t = Trim(text);
    if (t.empty()) return 0;  // the server reads '' as 0
    std::string buffer(t);
    const char* begin = buffer.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || !(std::isdigit(static_cast<unsigned char>(buffer.back())))) return std::nullopt;
    if (errno == ERANGE) {
        *overflow = true;
        return std::nullopt;
    }
    return v;
}

std::optional<double> ParseReal(std::string_view text) {
    std::string_view t = Trim(text);
    if (t.empty()) return 0.0;
    for (char c : t) {  // no hex, inf or nan: digits, sign, point and exponent only
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return std::nullopt;
    }
    std::string buffer(t);
    char* end = nullptr;
    double v = std::strtod(buffer.c_str(), &end);
    if (end == buffer.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The name of a text value's type in the server's messages: its own when known, else nvarchar (the type
// of a client's parameters).
std::string_view TextTypeName(const SqlType* source) {
    return source && IsTextType(source->kind) ? NameOf(source->kind) : "nvarchar";
}

[[noreturn]] void FailTextConversion(std::string_view text, TypeKind target, const SqlType* source) {
    throw ConversionError(fmt::format("Conversion failed when converting the {} value '{}' to data type {}.",
                                      TextTypeName(source), text, NameOf(target)));
}

[[noreturn]] void FailOverflow(TypeKind target) {
    throw ConversionError(
        fmt::format("Arithmetic overflow error converting expression to data type {}.", NameOf(target)));
}

bool IsBinaryType(TypeKind kind) {
    return kind == TypeKind::Binary || kind == TypeKind::VarBinary;
}

// The number of bytes an integer type is stored in; a bit takes one.
std::size_t IntegerWidth(TypeKind kind) {
    switch (kind) {
        case TypeKind::Bit:
        case TypeKind::TinyInt: return 1;
        case TypeKind::SmallInt: return 2;
        case TypeKind::Int: return 4;
        default: return 8;
    }
}

// Binary data read as the integer type `target`: its last bytes, as many as the type is stored in, high byte
// first; fewer bytes are padded with zeros on the left. Only tinyint has no sign.
std::int64_t WholeFromBytes(std::string_view bytes, TypeKind target) {
    const std::size_t width = IntegerWidth(target);
    if (bytes.size() > width) bytes.remove_prefix(bytes.size() - width);
    std::uint64_t units = 0;
    for (const char c : bytes) units = (units << 8) | static_cast<unsigned char>(c);
    const bool negative = target != TypeKind::TinyInt && bytes.size() == width && (units >> (8 * width - 1)) != 0;
    if (negative && width < 8) units |= ~std::uint64_t{0} << (8 * width);
    return static_cast<std::int64_t>(units);
}

// An integer of type `from` as binary data of `type`: the bytes it is stored in, high byte first, cut or (for
// binary(n)) padded with zeros on the left to the type's length.
std::string BytesOfWhole(std::int64_t value, TypeKind from, const SqlType& type) {
    const std::size_t width = IsIntegerType(from) || from == TypeKind::Bit ? IntegerWidth(from)
                              : value >= INT32_MIN && value <= INT32_MAX   ? 4
                                                                           : 8;
    std::string bytes(width, '\0');
    for (std::size_t i = 0; i < width; ++i)
        bytes[width - 1 - i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    if (type.length < 0) return bytes;
    const std::size_t length = type.length == 0 ? 30 : static_cast<std::size_t>(type.length);
    if (bytes.size() > length) bytes.erase(0, bytes.size() - length);
    if (type.kind == TypeKind::Binary && bytes.size() < length) bytes.insert(0, length - bytes.size(), '\0');
    return bytes;
}

SqlValue ToWhole(const SqlValue& v, TypeKind target, const SqlType* source) {
    if (v.kind == SqlValue::Kind::Text && source && IsBinaryType(source->kind))
        return SqlValue::Int(WholeFromBytes(v.text, target));
    std::int64_t low = INT64_MIN, high = INT64_MAX;
    switch (target) {
        case TypeKind::TinyInt: low = 0, high = 255; break;
        case TypeKind::SmallInt: low = -32768, high = 32767; break;
        case TypeKind::Int: low = INT32_MIN, high = INT32_MAX; break;
        default: break;
    }
    std::int64_t whole = 0;
    if (v.kind == SqlValue::Kind::Integer) {
        whole = v.integer;
    } else if (v.kind == SqlValue::Kind::Exact) {
        const tsql::Int128 w = tsql::WholePart(v.exact);
        if (w < low || w > high) FailOverflow(target);
        whole = static_cast<std::int64_t>(w);
    } else if (v.kind == SqlValue::Kind::Real) {
        const double t = std::trunc(v.real);
        if (!(t >= -9.2233720368547758e18 && t < 9.2233720368547758e18)) FailOverflow(target);
        whole = static_cast<std::int64_t>(t);
    } else {
        bool overflow = false;
        auto parsed = ParseWhole(v.text, &overflow);
        if (overflow)
            throw ConversionError(fmt::format("The conversion of the {} value '{}' overflowed an {} column.",
                                              TextTypeName(source), v.text, NameOf(target)));
        if (!parsed) FailTextConversion(v.text, target, source);
        whole = *parsed;
        if (whole < low || whole > high)
            throw ConversionError(fmt::format("The conversion of the {} value '{}' overflowed an {} column.",
                                              TextTypeName(source), v.text, NameOf(target)));
    }
    if (whole < low || whole > high) FailOverflow(target);
    return SqlValue::Int(whole);
}

double ToReal(const SqlValue& v, TypeKind target, const SqlType* source) {
    if (v.kind != SqlValue::Kind::Text) return v.AsDouble();
    auto parsed = ParseReal(v.text);
    if (!parsed) {
        if (target == TypeKind::Float || target == TypeKind::Real)
            throw ConversionError(
                fmt::format("Error converting data type {} to {}.", TextTypeName(source), NameOf(target)));
        FailTextConversion(v.text, target, source);
    }
    return *parsed;
}

// The name of a value's type in an overflow message.
std::string_view SourceName(const SqlValue& v, const SqlType* source) {
    switch (v.kind) {
        case SqlValue::Kind::Integer: return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? "int" : "bigint";
        case SqlValue::Kind::Real: return "float";
        case SqlValue::Kind::Exact:
            return NameOf(v.exact.type.kind) == "decimal" ? "numeric" : NameOf(v.exact.type.kind);
        default: return TextTypeName(source);
    }
}

// A value as the exact type `type` (decimal(p,s), money, smallmoney); text that is no plain decimal
// number ('' and '1e2' included) does not convert.
tsql::Decimal ToExact(const SqlValue& v, SqlType type, const SqlType* source) {
    if (type.kind == TypeKind::Decimal && type.precision <= 0) type.precision = 18;
    if (type.kind != TypeKind::Decimal) type = tsql::ExactTypeOf(type);
    switch (v.kind) {
        case SqlValue::Kind::Integer: return tsql::ExactFromInteger(v.integer, type);
        case SqlValue::Kind::Real: return tsql::ExactFromDouble(v.real, type);
        case SqlValue::Kind::Exact: return tsql::ConvertExact(v.exact, type, SourceName(v, source));
        default: break;
    }
    if (type.kind == TypeKind::Decimal) {
        if (auto exact = tsql::ExactFromText(v.text, type)) return *exact;
        throw ConversionError(fmt::format("Error converting data type {} to numeric.", TextTypeName(source)));
    }
    if (auto digits = MoneyDigits(Trim(v.text)))
        if (auto exact = tsql::ExactFromText(*digits, type)) return *exact;
    throw ConversionError("Cannot convert a char value to money. The char value has incorrect syntax.");
}

SqlValue ToBit(const SqlValue& v, const SqlType* source) {
    // Binary data is a nonzero value, and so 1, when any of its bytes is.
    if (v.kind == SqlValue::Kind::Text && source && IsBinaryType(source->kind))
        return SqlValue::Int(v.text.find_first_not_of('\0') != std::string::npos);
    if (v.kind == SqlValue::Kind::Text) {
        std::string_view t = Trim(v.text);
        if (vb::ascii::EqualsNoCase(t, "true")) return SqlValue::Int(1);
        if (vb::ascii::EqualsNoCase(t, "false")) return SqlValue::Int(0);
        auto number = ParseReal(t);
        if (!number) FailTextConversion(v.text, TypeKind::Bit, source);
        return SqlValue::Int(*number != 0.0);
    }
    if (v.kind == SqlValue::Kind::Exact) return SqlValue::Int(v.exact.units != 0);
    return SqlValue::Int(v.AsDouble() != 0.0);
}

SqlValue ToDateTime(const SqlValue& v, TypeKind target, std::optional<int> style, const SqlType* source) {
    SqlDateTime moment;
    if (v.kind == SqlValue::Kind::Text) {
        // Blank text is day 0, 1900-01-01.
        const bool blank = Trim(v.text).empty();
        const DateTextReading reading =
            blank ? DateTextReading{DateTextReading::Outcome::Read, {}}
                  : ReadDateTimeText(v.text, style ? DateOrderOfStyle(*style) : DateOrder::MonthDayYear);
        if (reading.outcome == DateTextReading::Outcome::Malformed)
            throw ConversionError("Conversion failed when converting date and/or time from character string.");
        if (reading.outcome == DateTextReading::Outcome::OutOfRange)
            throw ConversionError(
                fmt::format("The conversion of a {} data type to a {} data type resulted in an out-of-range value.",
                            source && tsql::IsNewDateKind(source->kind) ? NameOf(source->kind) : TextTypeName(source),
                            NameOf(target)));
        moment = reading.moment;
    } else {
        // Days since 1900-01-01 within the datetime range (1753-01-01 to 9999-12-31).
        const double days = v.AsDouble();
        if (!InDatetimeRange(days))
            throw ConversionError("Arithmetic overflow error converting expression to data type datetime.");
        moment = FromDayNumber(days);
    }
    if (target == TypeKind::SmallDateTime) {  // to the nearest minute
        const std::int64_t minutes = (moment.ms + 30'000) / 60'000;
        moment = FromDayNumber(static_cast<double>(moment.day));
        moment.ms = minutes * 60'000;
        if (moment.ms >= 86'400'000) moment = {moment.day + 1, 0};
        // smalldatetime holds 1900-01-01 through 2079-06-06.
        if (moment.day < 0 || moment.day > FromCivil({2079, 6, 6}).day) {
            if (v.kind != SqlValue::Kind::Text) FailOverflow(target);
            const bool from_datetime =
                source && (source->kind == TypeKind::DateTime || tsql::IsNewDateKind(source->kind));
            throw ConversionError(
                fmt::format("The conversion of a {} data type to a {} data type resulted in an out-of-range value.",
                            from_datetime ? NameOf(source->kind) : TextTypeName(source), NameOf(target)));
        }
    }
    return SqlValue::Str(StoredText(moment));
}

// A datetime as a number: days since 1900-01-01 with the time of day as the fraction; to a whole
// number it rounds. Anything but a datetime text stays as it is.
SqlValue DayNumberOf(const SqlValue& v, TypeKind target) {
    const auto moment = v.kind == SqlValue::Kind::Text ? ParseDateTime(v.text) : std::nullopt;
    if (!moment) return v;
    const double days = static_cast<double>(moment->day) + static_cast<double>(moment->ms) / 86'400'000.0;
    return SqlValue::Dbl(IsIntegerType(target) ? std::round(days) : days);
}

// An exact value as the server writes it: decimal with its scale; money with 2 decimals, 4 in styles 2 and
// 126, thousands separators in style 1.
std::string ExactText(const tsql::Decimal& value, std::optional<int> style) {
    if (value.type.kind == TypeKind::Decimal) return tsql::DecimalText(value);
    const int s = style.value_or(0);
    const bool four = s == 2 || s == 126;
    std::string text = tsql::DecimalText(four ? value : tsql::RoundExact(value, 2, false));
    if (!four) text.resize(text.size() - 2);  // the two decimals rounded away
    if (s == 1) {
        const auto point = text.find('.');
        const std::size_t digits_start = text[0] == '-' ? 1 : 0;
        for (std::size_t i = point; i > digits_start + 3; i -= 3) text.insert(i - 3, 1, ',');
    }
    return text;
}

// How the server names a number's type in an overflow message.
std::string_view NumberTypeName(TypeKind from, const SqlValue& v) {
    if (from == TypeKind::Float || from == TypeKind::Real ||
        (from == TypeKind::Unknown && v.kind == SqlValue::Kind::Real))
        return "float";
    if (from == TypeKind::Unknown && v.kind == SqlValue::Kind::Exact) from = v.exact.type.kind;
    if (from == TypeKind::Money || from == TypeKind::SmallMoney) return "money";
    return "numeric";
}

// `text` as printf writes a number in scientific notation ("1e+06") with the three exponent digits the
// server writes ("1e+006").
std::string WithThreeExponentDigits(std::string text) {
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    const std::size_t digits = text.size() - (e + 2);  // after the 'e' and its sign
    if (digits < 3) text.insert(e + 2, 3 - digits, '0');
    return text;
}

// Whether CONVERT's `style` writes a float in scientific notation with a fixed number of digits: 1 (8 digits),
// 2 (16) and 3 (17, the lossless one, which is refused).
bool IsFloatDigitsStyle(std::optional<int> style) {
    return style == 1 || style == 2 || style == 3;
}

// A float as CONVERT writes it in style 1 or 2: always in scientific notation, with 8 or 16 digits.
std::string FloatTextInStyle(double value, int style) {
    if (style == 3)
        throw ConversionError("CONVERT of a float to text in style 3 is not supported by the embedded database.");
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, style == 1 ? "%.7e" : "%.15e", value);
    return WithThreeExponentDigits(buffer);
}

SqlValue ToText(const SqlValue& v, const SqlType& type, std::optional<int> style, const SqlType* source) {
    const TypeKind from = source ? source->kind : TypeKind::Unknown;
    if (v.kind == SqlValue::Kind::Integer && IsBinaryType(type.kind))
        return SqlValue::Str(BytesOfWhole(v.integer, from, type));
    const bool date_source = from == TypeKind::DateTime || from == TypeKind::SmallDateTime;
    if (date_source && !style) style = 0;  // a datetime written without a style takes style 0
    std::string text;
    if (v.kind == SqlValue::Kind::Exact) {
        text = ExactText(v.exact, style);
    } else if (v.IsNumber() && tsql::IsExactKind(from)) {  // a number kept before values were exact
        text = ExactText(ToExact(v, *source, nullptr), style);
    } else if (v.kind == SqlValue::Kind::Integer) {
        text = std::to_string(v.integer);
    } else if (v.kind == SqlValue::Kind::Real) {
        text = IsFloatDigitsStyle(style) ? FloatTextInStyle(v.real, *style) : FloatText(v.real);
    } else if (style && tsql::IsNewDateKind(from)) {
        auto styled = StyledExactDate(v.text, *source, *style);
        if (!styled)
            throw ConversionError(fmt::format(
                "{} is not a valid style number when converting from {} to a character string.", *style, NameOf(from)));
        text = std::move(*styled);
    } else if (style && IsStoredDateTime(v.text)) {
        auto styled = StyledText(*ParseDateTime(v.text), *style);
        if (!styled)
            throw ConversionError(
                fmt::format("{} is not a valid style number when converting from datetime to a "
                            "character string.",
                            *style));
        text = std::move(*styled);
    } else {
        text = v.text;
    }
    int length = type.length;
    if (type.kind == TypeKind::Text || type.kind == TypeKind::NText) length = -1;
    if (length == 0) length = 30;
    if (length > 0 && v.IsNumber() && CharCount(text) > static_cast<std::size_t>(length)) {
        // A number never loses digits: a whole number too long for char/varchar shows "*", anything
        // else raises.
        const bool whole = from == TypeKind::Unknown ? v.kind == SqlValue::Kind::Integer : IsIntegerType(from);
        const bool national = type.kind == TypeKind::NChar || type.kind == TypeKind::NVarChar;
        if (whole && !national) return SqlValue::Str("*");
        throw ConversionError(fmt::format("Arithmetic overflow error converting {} to data type {}.",
                                          whole ? "expression" : NumberTypeName(from, v), NameOf(type.kind)));
    }
    if (length > 0) {
        text = std::string(FirstChars(text, static_cast<std::size_t>(length)));
        if (type.kind == TypeKind::Char || type.kind == TypeKind::NChar) {
            const std::size_t have = CharCount(text);
            if (have < static_cast<std::size_t>(length)) text.append(static_cast<std::size_t>(length) - have, ' ');
        }
    }
    return SqlValue::Str(std::move(text));
}

}  // namespace

std::optional<SqlType> ParseTypeText(std::string_view text) {
    std::string_view t = Trim(text);
    const auto open = t.find('(');
    std::string name = vb::ascii::Lower(Trim(t.substr(0, open)));
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    SqlType type;
    bool found = false;
    for (const auto& n : kTypeNames) {
        if (n.name == name) {
            type.kind = n.kind;
            found = true;
            break;
        }
    }
    if (!found) {
        if (name == "double precision")
            type.kind = TypeKind::Float;
        else
            return std::nullopt;
    }
    if (open != std::string_view::npos) {
        const auto close = t.find(')', open);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view args = t.substr(open + 1, close - open - 1);
        const auto comma = args.find(',');
        std::string first = vb::ascii::Lower(Trim(args.substr(0, comma)));
        int a = first == "max" ? -1 : std::atoi(first.c_str());
        int b = comma == std::string_view::npos ? 0 : std::atoi(std::string(Trim(args.substr(comma + 1))).c_str());
        if (type.kind == TypeKind::Decimal) {
            type.precision = a, type.scale = b;
        } else if (tsql::IsNewDateKind(type.kind)) {
            type.scale = a;
        } else if (type.kind == TypeKind::Float) {
            if (a >= 1 && a <= 24) type.kind = TypeKind::Real;
        } else {
            type.length = a;
        }
    } else if (type.kind == TypeKind::Decimal) {
        type.precision = 18, type.scale = 0;
    } else if (type.kind == TypeKind::Time || type.kind == TypeKind::DateTime2) {
        type.scale = 7;
    }
    return type;
}

std::string TypeText(const SqlType& type) {
    const std::string_view name = NameOf(type.kind);
    if (type.kind == TypeKind::Decimal) return fmt::format("{}({},{})", name, type.precision, type.scale);
    if (type.kind == TypeKind::Time || type.kind == TypeKind::DateTime2) return fmt::format("{}({})", name, type.scale);
    if ((type.kind == TypeKind::Char || type.kind == TypeKind::VarChar || type.kind == TypeKind::NChar ||
         type.kind == TypeKind::NVarChar || type.kind == TypeKind::Binary || type.kind == TypeKind::VarBinary) &&
        type.length != 0) {
        if (type.length < 0) return fmt::format("{}(max)", name);
        return fmt::format("{}({})", name, type.length);
    }
    return std::string(name);
}

std::string_view BaseTypeName(TypeKind kind) {
    return NameOf(kind);
}

bool IsTextType(TypeKind kind) {
    return kind == TypeKind::Char || kind == TypeKind::VarChar || kind == TypeKind::Text || kind == TypeKind::NChar ||
           kind == TypeKind::NVarChar || kind == TypeKind::NText;
}

bool IsIntegerType(TypeKind kind) {
    return kind == TypeKind::TinyInt || kind == TypeKind::SmallInt || kind == TypeKind::Int || kind == TypeKind::BigInt;
}

SqlValue Convert(const SqlValue& given, const SqlType& type, std::optional<int> style, const SqlType* source) {
    if (given.IsNull()) return {};
    const bool date_source = source && (source->kind == TypeKind::DateTime || source->kind == TypeKind::SmallDateTime);
    const bool to_number = type.kind != TypeKind::Unknown && !IsTextType(type.kind) &&
                           type.kind != TypeKind::DateTime && type.kind != TypeKind::SmallDateTime &&
                           !tsql::IsNewDateKind(type.kind);
    // date, time and datetime2 never become numbers.
    if (to_number && source && tsql::IsNewDateKind(source->kind))
        throw ConversionError(fmt::format("Explicit conversion from data type {} to {} is not allowed.",
                                          NameOf(source->kind), NameOf(type.kind)));
    const SqlValue value = date_source && to_number ? DayNumberOf(given, type.kind) : given;
    switch (type.kind) {
        case TypeKind::Unknown: return value;
        case TypeKind::Bit: return ToBit(value, source);
        case TypeKind::TinyInt:
        case TypeKind::SmallInt:
        case TypeKind::Int:
        case TypeKind::BigInt: return ToWhole(value, type.kind, source);
        case TypeKind::Real: {
            // A float past real's range overflows, as the server's conversion does, rather than turning infinite.
            const double real = ToReal(value, type.kind, source);
            const float narrowed = static_cast<float>(real);
            if (std::isinf(narrowed) && !std::isinf(real))
                throw ConversionError("Arithmetic overflow error converting expression to data type real.");
            return SqlValue::Dbl(static_cast<double>(narrowed));
        }
        case TypeKind::Float: return SqlValue::Dbl(ToReal(value, type.kind, source));
        case TypeKind::SmallMoney:
        case TypeKind::Money:
        case TypeKind::Decimal: return SqlValue::Exact(ToExact(value, type, source));
        case TypeKind::SmallDateTime:
        case TypeKind::DateTime: return ToDateTime(value, type.kind, style, source);
        case TypeKind::Date:
        case TypeKind::Time:
        case TypeKind::DateTime2: return ToExactDate(value, type, style, source);
        default: return ToText(value, type, style, source);
    }
}

std::optional<std::string> MoneyDigits(std::string_view text) {
    const std::u32string t = vb::utf8::DecodeAll(TrimLeadingBlanks(TrimTrailingBlanks(text)));
    if (t.empty()) return std::nullopt;
    std::string digits;
    std::size_t i = 0;
    bool sign = false, currency = false;
    for (; i < t.size(); ++i) {
        const char32_t c = t[i];
        if ((c == U'+' || c == U'-') && !sign) {
            sign = true;
            if (c == U'-') digits += '-';
        } else if ((c == U'$' || c == U'£' || c == U'¥' || c == U'€') && !currency) {
            currency = true;
        } else {
            break;
        }
    }
    bool point = false, any_digit = false;
    for (; i < t.size(); ++i) {
        const char32_t c = t[i];
        if (c == U'.' && !point) {
            point = true;
            digits += '.';
        } else if (c >= U'0' && c <= U'9') {
            any_digit = true;
            digits += static_cast<char>(c);
        } else if (c != U',' || point) {
            return std::nullopt;
        }
    }
    if (!any_digit) return "0";
    return digits;
}

std::string FloatText(double value) {
    if (value == 0.0) return "0";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return WithThreeExponentDigits(buffer);
}

SqlValue NumberForOperator(const SqlValue& text, SqlValue::Kind other) {
    if (other == SqlValue::Kind::Real) return SqlValue::Dbl(ToReal(text, TypeKind::Float, nullptr));
    if (other == SqlValue::Kind::Exact) {
        if (auto exact = tsql::ParseDecimal(text.text)) return SqlValue::Exact(*exact);
        throw ConversionError("Error converting data type nvarchar to numeric.");
    }
    return ToWhole(text, TypeKind::Int, nullptr);
}

tsql::Decimal ExactOf(const SqlValue& number) {
    if (number.kind == SqlValue::Kind::Exact) return number.exact;
    const bool is_int = number.integer >= INT32_MIN && number.integer <= INT32_MAX;
    return tsql::ExactFromInteger(number.integer,
                                  tsql::ExactTypeOf(SqlType{is_int ? TypeKind::Int : TypeKind::BigInt}));
}

}  // namespace qv::sqlite
