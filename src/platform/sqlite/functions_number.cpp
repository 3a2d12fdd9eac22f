// The T-SQL numeric functions as SQLite functions: an integer or exact argument keeps its type where
// the server keeps it (ROUND, ABS, POWER; FLOOR, CEILING and SIGN drop a decimal's scale); NULL
// propagates. Connection's thread only.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/sqlite/culture_texts.h"
#include "platform/sqlite/function_support.h"
#include "platform/sqlite/utf8_text.h"
#include "platform/tsql/decimal.h"
#include "platform/tsql/float_statistics.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

using Kind = SqlValue::Kind;

SqlValue Number(const FunctionCall& call, int i) {
    SqlValue v = call.Arg(i);
    if (v.kind == Kind::Text) v = Convert(v, {tsql::TypeKind::Float}, std::nullopt);
    return v;
}

[[noreturn]] void InvalidFloat() {
    throw ConversionError("An invalid floating point operation occurred.");
}

constexpr char kFloatOverflow[] = "Arithmetic overflow error converting expression to data type float.";
constexpr char kRealOverflow[] = "Arithmetic overflow error converting expression to data type real.";

// A float result past the float's range.
double FitFloat(double r) {
    if (std::isinf(r)) throw ConversionError(kFloatOverflow);
    return r;
}

SqlValue Round(const FunctionCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) return {};
    const SqlValue x = Number(call, 0);
    const int digits = static_cast<int>(Convert(call.Arg(1), {tsql::TypeKind::Int}, std::nullopt).integer);
    const bool truncate = call.Count() > 2 && !call.IsNull(2) && call.Int(2) != 0;
    if (x.kind == Kind::Exact) return SqlValue::Exact(tsql::RoundExact(x.exact, digits, truncate));
    if (x.kind == Kind::Integer) {
        if (digits >= 0) return x;
        if (digits < -18) return SqlValue::Int(0);
        std::int64_t unit = 1;
        for (int i = 0; i < -digits; ++i) unit *= 10;
        std::int64_t whole = x.integer / unit * unit;
        const std::int64_t rest = x.integer - whole;
        if (!truncate && rest != 0 && (rest < 0 ? -rest : rest) * 2 >= unit &&
            __builtin_add_overflow(whole, rest < 0 ? -unit : unit, &whole))
            throw ConversionError("Arithmetic overflow error converting expression to data type bigint.");
        return SqlValue::Int(whole);
    }
    return SqlValue::Dbl(tsql::RoundFloat(x.real, digits, truncate));
}

SqlValue Abs(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const SqlValue x = Number(call, 0);
    if (x.kind == Kind::Integer) {
        if (x.integer == INT64_MIN)
            throw ConversionError("Arithmetic overflow error converting expression to data type bigint.");
        return SqlValue::Int(x.integer < 0 ? -x.integer : x.integer);
    }
    if (x.kind == Kind::Exact) return SqlValue::Exact(x.exact.units < 0 ? tsql::Negated(x.exact) : x.exact);
    return SqlValue::Dbl(std::fabs(x.real));
}

SqlValue Sqrt(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const double x = Number(call, 0).AsDouble();
    if (x < 0) InvalidFloat();
    return SqlValue::Dbl(std::sqrt(x));
}

SqlValue Square(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const double x = Number(call, 0).AsDouble();
    return SqlValue::Dbl(FitFloat(x * x));
}

SqlValue Power(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const SqlValue x = Number(call, 0);
    const double y = Number(call, 1).AsDouble();
    const double r = std::pow(x.AsDouble(), y);
    if (std::isnan(r)) InvalidFloat();
    if (x.kind == Kind::Real) return SqlValue::Dbl(FitFloat(r));
    if (std::isinf(r)) InvalidFloat();
    if (x.kind == Kind::Integer) {
        if (std::fabs(r) >= 9.2e18)
            throw ConversionError("Arithmetic overflow error converting expression to data type bigint.");
        return SqlValue::Int(static_cast<std::int64_t>(std::trunc(r)));
    }
    if (x.kind == Kind::Exact) {  // decimal(p,s) gives decimal(38,s); money stays money
        tsql::SqlType type = x.exact.type;
        if (type.kind == tsql::TypeKind::Decimal) type.precision = tsql::kMaxDecimalPrecision;
        return SqlValue::Exact(tsql::ExactFromDouble(r, type));
    }
    return SqlValue::Dbl(r);
}

// A whole number made from an exact value: decimal(p,s) becomes decimal(p,0), money stays money.
SqlValue WholeExact(const tsql::Decimal& x, tsql::Int128 whole_units) {
    tsql::SqlType type = x.type;
    if (type.kind == tsql::TypeKind::Decimal) {
        type.scale = 0;
        return SqlValue::Exact(tsql::Decimal{whole_units, type});
    }
    tsql::Int128 unit = 1;
    for (int i = 0; i < type.scale; ++i) unit *= 10;
    return SqlValue::Exact(tsql::Decimal{whole_units * unit, type});
}

// The whole part of an exact value rounded down (`up` false) or up.
tsql::Int128 WholeUnits(const tsql::Decimal& x, bool up) {
    tsql::Int128 unit = 1;
    for (int i = 0; i < x.type.scale; ++i) unit *= 10;
    tsql::Int128 whole = x.units / unit;
    const tsql::Int128 rest = x.units % unit;
    if (rest < 0 && !up) --whole;
    if (rest > 0 && up) ++whole;
    return whole;
}

SqlValue Floor(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const SqlValue x = Number(call, 0);
    if (x.kind == Kind::Exact) return WholeExact(x.exact, WholeUnits(x.exact, false));
    return x.kind == Kind::Integer ? x : SqlValue::Dbl(std::floor(x.real));
}

SqlValue Ceiling(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const SqlValue x = Number(call, 0);
    if (x.kind == Kind::Exact) return WholeExact(x.exact, WholeUnits(x.exact, true));
    return x.kind == Kind::Integer ? x : SqlValue::Dbl(std::ceil(x.real));
}

SqlValue SignOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const SqlValue x = Number(call, 0);
    if (x.kind == Kind::Integer) return SqlValue::Int(x.integer < 0 ? -1 : x.integer > 0 ? 1 : 0);
    if (x.kind == Kind::Exact) {
        // -1, 0 or 1 in the argument's own type and scale: decimal(5,2) gives -1.00.
        tsql::Int128 unit = 1;
        for (int i = 0; i < x.exact.type.scale; ++i) unit *= 10;
        const int sign = x.exact.units < 0 ? -1 : x.exact.units > 0 ? 1 : 0;
        return SqlValue::Exact(tsql::Decimal{sign * unit, x.exact.type});
    }
    return SqlValue::Dbl(x.real < 0 ? -1.0 : x.real > 0 ? 1.0 : 0.0);
}

template <double (*F)(double)>
SqlValue Logarithm(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const double x = Number(call, 0).AsDouble();
    if (x <= 0) InvalidFloat();
    return SqlValue::Dbl(F(x));
}

double NaturalLog(double x) {
    return std::log(x);
}
double DecimalLog(double x) {
    return std::log10(x);
}

// LOG(x, base): the logarithm of x in `base`; a base of 1, or one not above zero, has none.
SqlValue LogarithmInBase(const FunctionCall& call) {
    const SqlValue natural = Logarithm<NaturalLog>(call);
    if (natural.IsNull()) return natural;
    const double base = Number(call, 1).AsDouble();
    if (base <= 0 || base == 1) InvalidFloat();
    return SqlValue::Dbl(natural.real / std::log(base));
}

// SIN, COS, TAN, COT, ASIN, ACOS and ATAN: a value outside the function's domain (ASIN(2)) is a domain
// error; an infinite result (COT(0)) an invalid operation.
template <double (*F)(double)>
SqlValue Trigonometric(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const double r = F(Number(call, 0).AsDouble());
    if (std::isnan(r)) throw ConversionError("A domain error occurred.");
    if (std::isinf(r)) InvalidFloat();
    return SqlValue::Dbl(r);
}

double Sine(double x) {
    return std::sin(x);
}
double Cosine(double x) {
    return std::cos(x);
}
double Tangent(double x) {
    return std::tan(x);
}
double Cotangent(double x) {
    return 1.0 / std::tan(x);
}
double ArcSine(double x) {
    return std::asin(x);
}
double ArcCosine(double x) {
    return std::acos(x);
}
double ArcTangent(double x) {
    return std::atan(x);
}

// ATN2(y, x): the angle of the point (x, y).
SqlValue ArcTangentOfPoint(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    return SqlValue::Dbl(std::atan2(Number(call, 0).AsDouble(), Number(call, 1).AsDouble()));
}

constexpr double kPi = 3.14159265358979323846;

SqlValue Pi(const FunctionCall&) {
    return SqlValue::Dbl(kPi);
}

double ToDegrees(double radians) {
    return radians * (180.0 / kPi);
}
double ToRadians(double degrees) {
    return degrees * (kPi / 180.0);
}

// DEGREES and RADIANS as floats; a result past the float's range overflows.
template <double (*F)(double)>
SqlValue Angle(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    return SqlValue::Dbl(FitFloat(F(Number(call, 0).AsDouble())));
}

SqlValue Exp(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const double r = std::exp(Number(call, 0).AsDouble());
    if (std::isinf(r)) InvalidFloat();
    return SqlValue::Dbl(r);
}

SqlValue FitInt(const FunctionCall& call) {
    SqlValue x = call.Arg(0);
    if (x.kind == Kind::Integer && (x.integer < INT32_MIN || x.integer > INT32_MAX))
        throw ConversionError("Arithmetic overflow error converting expression to data type int.");
    return x;
}

// tsql_fit_float(x) and tsql_fit_real(x): x, unless a native sum, difference or product left the range of
// the type `Range` (double or float). Written on SQLite's values directly: it runs once for each such
// operation of a row. The type, not its largest value, is the template's argument: a floating-point
// template argument is not taken by every compiler the project builds with (clang 14).
template <typename Range, const char* kOverflow>
void FitRange(sqlite3_context* context, int, sqlite3_value** argv) {
    constexpr double kLargest = std::numeric_limits<Range>::max();
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    // A float in range is given back as the value of its type: a real result is rounded to the 32-bit float
    // the server computes, a float one is the double it holds.
    const double x = sqlite3_value_double(argv[0]);
    if (!(std::fabs(x) <= kLargest)) {
        sqlite3_result_error(context, kOverflow, -1);
        return;
    }
    sqlite3_result_double(context, static_cast<double>(static_cast<Range>(x)));
}

// The type texts of a thread's statements, each parsed once: the few a program uses (a stored value's
// type is named in every row it writes), at most kTypeTextsKept of them.
constexpr std::size_t kTypeTextsKept = 512;

struct TypeTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using KeptTypes = std::unordered_map<std::string, tsql::SqlType, TypeTextHash, std::equal_to<>>;

// The type named by argument `i`; a text not kept is parsed into `parsed`. A statement names the same type
// in the same place on every row, so the text kept for that place last is compared first, before hashing.
const tsql::SqlType& TypeArg(const FunctionCall& call, int i, std::optional<tsql::SqlType>& parsed) {
    thread_local KeptTypes kept;  // never loses an entry, so pointers to them stay valid
    thread_local std::array<const KeptTypes::value_type*, 4> last_at{};
    const KeptTypes::value_type** last = static_cast<std::size_t>(i) < last_at.size() ? &last_at[i] : nullptr;
    sqlite3_value* value = call.RawArg(i);
    const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
    std::string_view written;
    if (text) {
        written = HeldText(value);
        if (last && *last && (*last)->first == written) return (*last)->second;
        if (const auto found = kept.find(written); found != kept.end()) {
            if (last) *last = &*found;
            return found->second;
        }
    }
    parsed = ParseTypeText(TextOf(call.Arg(i)));
    if (!parsed) throw ConversionError("Type " + TextOf(call.Arg(i)) + " is not a defined system type.");
    if (!text || kept.size() >= kTypeTextsKept) return *parsed;
    const KeptTypes::value_type& entry = *kept.emplace(std::string(written), *parsed).first;
    if (last) *last = &entry;
    return entry.second;
}

SqlValue ConvertTo(const FunctionCall& call) {
    if (call.IsNull(1)) return {};
    std::optional<tsql::SqlType> target_parsed, source_parsed;
    const tsql::SqlType& target = TypeArg(call, 1, target_parsed);
    std::optional<int> style;
    if (call.Count() > 2 && !call.IsNull(2)) style = static_cast<int>(call.Int(2));
    const tsql::SqlType* source = nullptr;
    if (call.Count() > 3 && !call.IsNull(3)) source = &TypeArg(call, 3, source_parsed);
    return Convert(call.Arg(0), target, style, source);
}

SqlValue Store(const FunctionCall& call) {
    SqlValue stored = ConvertTo(call);
    std::optional<tsql::SqlType> parsed;
    const tsql::SqlType& target = TypeArg(call, 1, parsed);
    if (call.IsNull(0) || !IsTextType(target.kind) || target.length <= 0) return stored;
    tsql::SqlType whole = target;
    whole.kind = tsql::TypeKind::NVarChar;
    whole.length = -1;
    std::optional<int> style;
    if (call.Count() > 2 && !call.IsNull(2)) style = static_cast<int>(call.Int(2));
    std::optional<tsql::SqlType> source_parsed;
    const tsql::SqlType* source = call.Count() > 3 && !call.IsNull(3) ? &TypeArg(call, 3, source_parsed) : nullptr;
    const SqlValue text = Convert(call.Arg(0), whole, style, source);
    if (CharCount(TrimTrailingBlanks(text.text)) > static_cast<std::size_t>(target.length))
        throw ConversionError("String or binary data would be truncated.");
    return stored;
}

// TRY_CAST, TRY_CONVERT: NULL where the value does not convert or does not fit (a decimal or money too large
// included); a conversion the server never allows between the two types still fails.
SqlValue TryConvertTo(const FunctionCall& call) {
    try {
        return ConvertTo(call);
    } catch (const ConversionError& error) {
        if (std::string_view(error.what()).starts_with(kConversionNotAllowed)) throw;
        return {};
    } catch (const tsql::DecimalError&) {
        return {};
    }
}

// PARSE, TRY_PARSE: the text read as the en-US culture writes a value of the type, then converted.
SqlValue ParseTo(const FunctionCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) return {};
    std::optional<tsql::SqlType> parsed;
    const tsql::SqlType& target = TypeArg(call, 1, parsed);
    const std::string written = TextOf(call.Arg(0));
    if (const std::optional<std::string> text = CultureText(written, target.kind)) {
        try {
            return Convert(SqlValue::Str(*text), target, std::nullopt, nullptr);
        } catch (const ConversionError&) {
        } catch (const tsql::DecimalError&) {
        }
    }
    if (call.Int(2) == 0) return {};
    throw ConversionError(fmt::format("Error converting string value '{}' into data type {} using culture '{}'.",
                                      written, BaseTypeName(target.kind), TextOf(call.Arg(3))));
}

constexpr ScalarSpec kSpecs[] = {
    {names::kRound, 2, Invoke<Round>},
    {names::kRound, 3, Invoke<Round>},
    {names::kAbs, 1, Invoke<Abs>},
    {names::kSqrt, 1, Invoke<Sqrt>},
    {names::kSquare, 1, Invoke<Square>},
    {names::kPower, 2, Invoke<Power>},
    {names::kFloor, 1, Invoke<Floor>},
    {names::kCeiling, 1, Invoke<Ceiling>},
    {names::kSign, 1, Invoke<SignOf>},
    {names::kLog, 1, Invoke<Logarithm<NaturalLog>>},
    {names::kLog, 2, Invoke<LogarithmInBase>},
    {names::kLog10, 1, Invoke<Logarithm<DecimalLog>>},
    {names::kExp, 1, Invoke<Exp>},
    {names::kSin, 1, Invoke<Trigonometric<Sine>>},
    {names::kCos, 1, Invoke<Trigonometric<Cosine>>},
    {names::kTan, 1, Invoke<Trigonometric<Tangent>>},
    {names::kCot, 1, Invoke<Trigonometric<Cotangent>>},
    {names::kAsin, 1, Invoke<Trigonometric<ArcSine>>},
    {names::kAcos, 1, Invoke<Trigonometric<ArcCosine>>},
    {names::kAtan, 1, Invoke<Trigonometric<ArcTangent>>},
    {names::kAtn2, 2, Invoke<ArcTangentOfPoint>},
    {names::kPi, 0, Invoke<Pi>},
    {names::kDegrees, 1, Invoke<Angle<ToDegrees>>},
    {names::kRadians, 1, Invoke<Angle<ToRadians>>},
    {names::kFitInt, 1, Invoke<FitInt>},
    {names::kFitFloat, 1, FitRange<double, kFloatOverflow>},
    {names::kFitReal, 1, FitRange<float, kRealOverflow>},
    {names::kConvert, 2, Invoke<ConvertTo>},
    {names::kConvert, 3, Invoke<ConvertTo>},
    {names::kConvert, 4, Invoke<ConvertTo>},
    {names::kParse, 4, Invoke<ParseTo>},
    {names::kTryConvert, 2, Invoke<TryConvertTo>},
    {names::kTryConvert, 3, Invoke<TryConvertTo>},
    {names::kTryConvert, 4, Invoke<TryConvertTo>},
    {names::kStore, 2, Invoke<Store>},
    {names::kStore, 3, Invoke<Store>},
    {names::kStore, 4, Invoke<Store>},
};

}  // namespace

void RegisterNumberFunctions(sqlite3* db, ConnectionContext* context) {
    RegisterScalars(db, context, kSpecs);
}

}  // namespace qv::sqlite
