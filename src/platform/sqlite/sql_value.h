// One value as the T-SQL functions see it (NULL, integer, real, text, exact decimal or money) and the server's
// conversions between them: CAST/CONVERT to any declared type, text read as a number, numbers written as text. Failures
// throw ConversionError with the server's wording. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/tsql/ast.h"
#include "platform/tsql/decimal.h"

struct sqlite3_value;
struct sqlite3_context;

namespace qv::sqlite {

// An exact value (decimal, money) is stored as the tagged blob of tsql::StoreDecimal and read back
// as Kind::Exact; any other blob reads as text holding its bytes.
struct SqlValue {
    enum class Kind { Null, Integer, Real, Text, Exact };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;
    tsql::Decimal exact;

    static SqlValue Int(std::int64_t v) { return {Kind::Integer, v, 0.0, {}, {}}; }
    static SqlValue Dbl(double v) { return {Kind::Real, 0, v, {}, {}}; }
    static SqlValue Str(std::string v) { return {Kind::Text, 0, 0.0, std::move(v), {}}; }
    static SqlValue Exact(const tsql::Decimal& v) { return {Kind::Exact, 0, 0.0, {}, v}; }
    bool IsNull() const { return kind == Kind::Null; }
    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Exact; }
    double AsDouble() const {
        return kind == Kind::Integer ? static_cast<double>(integer)
               : kind == Kind::Exact ? tsql::ToDouble(exact)
                                     : real;
    }
};

// A failed conversion or arithmetic, worded as the server words it.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kDivideByZero = "Divide by zero error encountered.";
// How the message of a conversion the server never allows between two types begins (error 529).
inline constexpr std::string_view kConversionNotAllowed = "Explicit conversion from data type ";

SqlValue ReadValue(sqlite3_value* value);
// The text of `value` where SQLite holds it (a value of another type is turned into text first); valid until
// the value changes.
std::string_view HeldText(sqlite3_value* value);
// The stored exact value (decimal, numeric, money) a blob `value` holds, read where SQLite holds it; nothing
// for any other blob or value.
std::optional<tsql::Decimal> HeldExact(sqlite3_value* value);
void ResultValue(sqlite3_context* context, const SqlValue& value);

// "nvarchar(20)", "decimal(18, 4)", "float", "char(19)" … into a type; nothing for an unknown name.
std::optional<tsql::SqlType> ParseTypeText(std::string_view text);
// The T-SQL spelling of a type ("nvarchar(20)", "decimal(18,4)", "nvarchar(max)").
std::string TypeText(const tsql::SqlType& type);
// The server's name of a type without its size ("varchar", "datetime2").
std::string_view BaseTypeName(tsql::TypeKind kind);
bool IsTextType(tsql::TypeKind kind);
bool IsIntegerType(tsql::TypeKind kind);

// CAST(value AS type) when `style` is empty, else CONVERT(type, value, style). A stored datetime text
// converted to text with a style is written in that style. `source`, when known, is the value's T-SQL
// type: to text, money is written with 2 decimals (4 in style 2, thousands separators in style 1),
// decimal(p,s) with s decimals, datetime in style 0 when no style is given.
SqlValue Convert(const SqlValue& value, const tsql::SqlType& type, std::optional<int> style,
                 const tsql::SqlType* source = nullptr);

// The plain number a text written as money stands for: its sign, digits and point, without the currency
// symbol ($ £ ¥ €) and the thousands separators it may hold ("-$1,000" gives "-1000"); "0" where it writes no
// digit ("$", ",", "."). Nothing for text the money type does not read ("1e2", "$1$", "").
std::optional<std::string> MoneyDigits(std::string_view text);

// A float as the server writes it in text: at most 6 significant digits ("100", "3.14159",
// "1.23457e+006").
std::string FloatText(double value);

// Text read as the number an operator needs next to `other` (an integer asks for an integer, a real
// for a real, an exact value for an exact value of the text's own precision and scale), failing as the
// server does.
SqlValue NumberForOperator(const SqlValue& text, SqlValue::Kind other);

// A number as an exact value: integers as decimal(10,0) or decimal(19,0), exact values as they are.
// Only for integers and exact values.
tsql::Decimal ExactOf(const SqlValue& number);

}  // namespace qv::sqlite
