// Emits the scalar functions that came with later versions of the server: IIF, CHOOSE, CONCAT, CONCAT_WS,
// GREATEST, LEAST, TRIM, QUOTENAME, TRY_CAST, TRY_CONVERT, PARSE, TRY_PARSE and XACT_STATE, with DEGREES and
// RADIANS, and refuses the server's other built-ins plainly. One Emitter per statement; not shared between threads.
#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "platform/tsql/decimal.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"
#include "platform/vb/ascii.h"

namespace qv::tsql {
namespace {

// Built-in functions of the server that the engine does not run.
constexpr std::array<std::string_view, 19> kUnsupportedFunctions = {
    "SYSDATETIMEOFFSET",
    "CURRENT_TIMEZONE",
    "SWITCHOFFSET",
    "TODATETIMEOFFSET",
    "STRING_ESCAPE",
    "JSON_VALUE",
    "JSON_QUERY",
    "JSON_MODIFY",
    "ISJSON",
    "NEWID",
    "NEWSEQUENTIALID",
    "CHECKSUM",
    "BINARY_CHECKSUM",
    "HASHBYTES",
    "COMPRESS",
    "DECOMPRESS",
    "SOUNDEX",
    "DIFFERENCE",
    "RAND",
};

// The type DEGREES and RADIANS give: the argument's kind of number, a decimal widened to 38 digits of its
// scale, the integers below bigint as int, either money as money; a float, real, bit, text or value of
// unknown type gives float.
SqlType AngleType(const SqlType& arg) {
    switch (arg.kind) {
        case TypeKind::TinyInt:
        case TypeKind::SmallInt:
        case TypeKind::Int: return SqlType{TypeKind::Int};
        case TypeKind::BigInt: return SqlType{TypeKind::BigInt};
        case TypeKind::SmallMoney:
        case TypeKind::Money: return SqlType{TypeKind::Money};
        case TypeKind::Decimal: return SqlType{TypeKind::Decimal, 0, kMaxDecimalPrecision, arg.scale};
        default: return SqlType{TypeKind::Float};
    }
}

bool IsText(const SqlType& type) {
    return ClassOf(type) == TypeClass::Text;
}

bool IsNational(const SqlType& type) {
    return type.kind == TypeKind::NChar || type.kind == TypeKind::NVarChar || type.kind == TypeKind::NText;
}

// The sum of the lengths of CONCAT's arguments, a value that is not text counted as 30 characters; -1 when
// one is max.
long JoinedLength(const std::vector<Emitted>& args) {
    long length = 0;
    for (const Emitted& a : args) {
        if (IsText(a.type) && a.type.length < 0) return -1;
        length += IsText(a.type) ? a.type.length : 30;
    }
    return length;
}

// The text type CONCAT and CONCAT_WS give: nvarchar when any argument is national, max when any is, else the
// sum of the lengths up to 8,000 bytes (4,000 national characters).
SqlType JoinedType(const std::vector<Emitted>& args) {
    const bool national = std::any_of(args.begin(), args.end(), [](const Emitted& a) { return IsNational(a.type); });
    const SqlType kind{national ? TypeKind::NVarChar : TypeKind::VarChar};
    const long length = JoinedLength(args);
    return SqlType{kind.kind, length < 0 ? -1 : static_cast<int>(std::clamp<long>(length, 1, TextResultLimit(kind)))};
}

void RequireArguments(const Expr& e, std::size_t low, std::size_t high) {
    if (e.args.size() < low || e.args.size() > high) {
        const std::string name = vb::ascii::Lower(e.text);
        if (low == high) Refuse(fmt::format("The {} function requires {} argument(s).", name, low));
        Refuse(fmt::format("The {} function requires {} to {} arguments.", name, low, high));
    }
}

// Whether a date part word names a part of the day (hour … nanosecond) rather than of the calendar.
bool IsTimeOfDayPart(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kTimeParts = {
        "hour", "hh", "minute", "mi", "n", "second", "ss", "s", "millisecond", "ms", "microsecond", "mcs"};
    const std::string lower = vb::ascii::Lower(word);
    return lower == "nanosecond" || lower == "ns" ||
           std::find(kTimeParts.begin(), kTimeParts.end(), lower) != kTimeParts.end();
}

// The parts a DATEFROMPARTS kin takes, the type it makes and where its parts go among year, month, day,
// hour, minute, second and fraction (-1: a fixed value).
struct FromPartsSpec {
    std::string_view name;
    TypeKind kind;
    std::size_t args;  // with the precision of DATETIME2FROMPARTS and TIMEFROMPARTS
    std::array<int, 7> slots;
};
constexpr FromPartsSpec kFromParts[] = {
    {"DATEFROMPARTS", TypeKind::Date, 3, {0, 1, 2, -1, -1, -1, -1}},
    {"DATETIMEFROMPARTS", TypeKind::DateTime, 7, {0, 1, 2, 3, 4, 5, 6}},
    {"SMALLDATETIMEFROMPARTS", TypeKind::SmallDateTime, 5, {0, 1, 2, 3, 4, -1, -1}},
    {"DATETIME2FROMPARTS", TypeKind::DateTime2, 8, {0, 1, 2, 3, 4, 5, 6}},
    {"TIMEFROMPARTS", TypeKind::Time, 5, {-1, -1, -1, 0, 1, 2, 3}},
};

}  // namespace

void CheckDatePartOf(std::string_view function, std::string_view part, const SqlType& type) {
    if (type.kind != TypeKind::Date && type.kind != TypeKind::Time) return;
    if (IsTimeOfDayPart(part) == (type.kind == TypeKind::Time)) return;
    Refuse(fmt::format("The datepart {} is not supported by date function {} for data type {}.", part,
                       vb::ascii::Lower(function), BaseTypeText(type)));
}

void RefuseUnknownFunction(const std::string& upper_name) {
    if (std::find(kUnsupportedFunctions.begin(), kUnsupportedFunctions.end(), upper_name) !=
        kUnsupportedFunctions.end())
        RefuseUnsupported(fmt::format("The function {}", upper_name));
    Refuse(fmt::format("'{}' is not a recognized built-in function name.", upper_name));
}

Emitted Emitter::EmitStringAgg(const Expr& e, const Scope* scope) {
    if (e.clauses && e.clauses->over)
        Refuse("The function 'STRING_AGG' is not a valid windowing function, and cannot be used with the OVER clause.");
    if (e.distinct || e.star) Refuse(fmt::format("Incorrect syntax near '{}'.", e.star ? "*" : "DISTINCT"));
    RequireArguments(e, 2, 2);
    const bool rolled_up = std::exchange(rolled_up_on_, false);  // an aggregate reads the rows themselves
    const Emitted value = Value(*e.args[0], scope);
    const Emitted separator = Value(*e.args[1], scope);
    // A varchar value takes no nvarchar separator.
    if (IsText(value.type) && !IsNational(value.type) && IsNational(separator.type))
        Refuse(fmt::format("Argument data type {} is invalid for argument 2 of string_agg function.",
                           BaseTypeText(separator.type)));
    // Text keeps its kind and max; any other value is written as nvarchar. Past 8,000 bytes a type that is
    // not max raises.
    const bool national = !IsText(value.type) || IsNational(value.type);
    const bool max = IsText(value.type) && value.type.length < 0;
    const SqlType type{national ? TypeKind::NVarChar : TypeKind::VarChar, max ? -1 : national ? 4000 : 8000};
    const SqlType each{type.kind, -1};
    std::string sql = Cat(names::kStringAgg, "(", ConvertTo(value, each), ", ", ConvertTo(separator, each), ", ",
                          std::to_string(max ? 0 : type.length));
    // Each key's order: 1 for descending, plus 2 for a text ordered under an accent-insensitive collation.
    if (e.clauses)
        for (const OrderItem& item : e.clauses->within_group) {
            const Emitted key = CollatedValue(*item.expr, scope);
            const int accents = ClassOf(key.type) == TypeClass::Text && key.collation.ignores_accents ? 2 : 0;
            sql += Cat(", ", key.sql, ", ", std::to_string((item.descending ? 1 : 0) + accents));
        }
    rolled_up_on_ = rolled_up;
    return Emitted{sql + ")", type};
}

std::optional<Emitted> Emitter::EmitLaterFunction(const Expr& e, const Scope* scope) {
    const std::string& name = e.text;
    auto values = [&](std::size_t from) {
        std::vector<Emitted> out;
        for (std::size_t i = from; i < e.args.size(); ++i) out.push_back(Value(*e.args[i], scope));
        return out;
    };
    if (name == "IIF") {
        RequireArguments(e, 3, 3);
        if (e.args[1]->kind == ExprKind::Null && e.args[2]->kind == ExprKind::Null) RefuseAllNullResults();
        const std::string condition = Condition(*e.args[0], scope);
        std::vector<Emitted> v = values(1);
        const SqlType type = Dominant(v[0].type, v[1].type);
        return Emitted{Cat("(CASE WHEN ", condition, " THEN ", Unified(ToMeetingType(v[0], type), type), " ELSE ",
                           Unified(ToMeetingType(v[1], type), type), " END)"),
                       type};
    }
    if (name == "CHOOSE") {
        if (e.args.size() < 2) Refuse("The choose function requires 2 or more arguments.");
        const Emitted index = Value(*e.args[0], scope);
        std::vector<Emitted> v = values(1);
        SqlType type;
        for (const Emitted& a : v) type = Dominant(type, a.type);
        std::string sql = Cat("(CASE ", ConvertTo(index, SqlType{TypeKind::Int}));
        for (std::size_t i = 0; i < v.size(); ++i)
            sql += Cat(" WHEN ", std::to_string(i + 1), " THEN ", Unified(ToMeetingType(v[i], type), type));
        return Emitted{sql + " END)", type};
    }
    if (name == "DEGREES" || name == "RADIANS") {
        RequireArguments(e, 1, 1);
        Emitted angle = Value(*e.args[0], scope);
        const SqlType type = AngleType(angle.type);
        // The angle is turned as a float, then converted to the type the argument's kind of number gives.
        if (type.kind == TypeKind::Float) angle = ToMeetingType(angle, type);
        const Emitted turned{Cat(name == "DEGREES" ? names::kDegrees : names::kRadians, "(", angle.sql, ")"),
                             SqlType{TypeKind::Float}};
        return Emitted{ConvertTo(turned, type), type};
    }
    if (name == "GREATEST" || name == "LEAST") {
        RequireArguments(e, 1, 254);
        std::vector<Emitted> v;
        for (const ExprPtr& arg : e.args) v.push_back(CollatedValue(*arg, scope));
        SqlType type;
        for (const Emitted& a : v) type = Dominant(type, a.type);
        // Texts compare, and the answer returns, under the collation their labels decide, as = would.
        const ExplicitCollation under = SearchedCollation(v, v.size(), name);
        const int order =
            (name == "LEAST" ? 1 : 0) + (ClassOf(type) == TypeClass::Text && under.ignores_accents ? 2 : 0);
        std::string sql = Cat(names::kGreatest, "(", std::to_string(order));
        for (const Emitted& a : v) sql += Cat(", ", Unified(ToMeetingType(a, type), type));
        return Emitted{sql + ")", type, ClassOf(type) == TypeClass::Text ? under : ExplicitCollation{}};
    }
    if (name == "CONCAT" || name == "CONCAT_WS") {
        const bool ws = name == "CONCAT_WS";
        RequireArguments(e, ws ? 3 : 2, 254);
        std::vector<Emitted> v = values(0);
        const SqlType type = JoinedType(v);
        const SqlType each{type.kind, -1};
        // NULL arguments are skipped; CONCAT_WS puts its separator before each other one and drops the first.
        std::string separator = ws ? Cat("coalesce(", ConvertTo(v[0], each), ", '')") : std::string();
        std::string sql;
        for (std::size_t i = ws ? 1 : 0; i < v.size(); ++i) {
            const std::string text = ConvertTo(v[i], each);
            sql += Cat(sql.empty() ? "" : " || ", "coalesce(", ws ? Cat(separator, " || ") : "", text, ", '')");
        }
        if (ws) sql = Cat("substr(", sql, ", length(", separator, ") + 1)");
        return Emitted{CutToLength(Cat("(", sql, ")"), type, JoinedLength(v)), type};
    }
    if (name == "TRIM") {
        RequireArguments(e, 1, 2);
        const std::vector<Emitted> v = values(0);
        SqlType type = IsText(v[0].type) ? v[0].type : SqlType{TypeKind::VarChar, 8000};
        if (v.size() == 1) return Emitted{Call(names::kLtrim, {Call(names::kRtrim, {v[0].sql})}), type};
        return Emitted{Call("trim", {ConvertTo(v[0], type), v[1].sql}), type};
    }
    if (name == "QUOTENAME") {
        RequireArguments(e, 1, 2);
        std::string open = "[", close = "]";
        if (e.args.size() == 2) {
            const Expr& quote = *e.args[1];
            if (quote.kind != ExprKind::String)
                RefuseUnsupported("QUOTENAME with a quote character not written as a constant");
            const std::string& q = quote.text;
            if (q == "[" || q == "]") {
            } else if (q == "\"" || q == "'" || q == "`") {
                open = close = q;
            } else if (q == "(" || q == ")") {
                open = "(", close = ")";
            } else if (q == "<" || q == ">") {
                open = "<", close = ">";
            } else if (q == "{" || q == "}") {
                open = "{", close = "}";
            } else {
                return Emitted{"NULL", SqlType{TypeKind::NVarChar, 258}};
            }
        }
        const Emitted value = Value(*e.args[0], scope);
        const std::string text = ConvertTo(value, SqlType{TypeKind::NVarChar, -1});
        // Names past 128 characters give NULL; the closing character is doubled inside.
        return Emitted{fmt::format("(CASE WHEN length({0}) > 128 THEN NULL ELSE {1} || replace({0}, {2}, {3}) || {2} "
                                   "END)",
                                   text, QuoteText(open), QuoteText(close), QuoteText(close + close)),
                       SqlType{TypeKind::NVarChar, 258}};
    }
    if (name == "PARSE" || name == "TRY_PARSE") {
        // PARSE reads text in a culture; the engine reads it as en-US does, the server's default.
        std::string culture;
        if (e.args.size() > 1) {
            const Expr& written = *e.args[1];
            if (written.kind != ExprKind::String || (UpperAscii(written.text) != "EN-US"))
                RefuseUnsupported(fmt::format("{} with a culture other than en-US", name));
            culture = written.text;
        }
        const Emitted value = Value(*e.args[0], scope);
        return Emitted{Call(names::kParse,
                            {value.sql, QuoteText(TypeText(e.type)), name == "PARSE" ? "1" : "0", QuoteText(culture)}),
                       e.type};
    }
    if (name == "TRY_CAST" || name == "TRY_CONVERT") {
        const Emitted value = Value(*e.args[0], scope);
        const std::string style = e.args.size() > 1 ? Value(*e.args[1], scope).sql : "NULL";
        SqlType type = e.type;
        if (IsText(type) && type.length == 0) type.length = 30;
        return Emitted{Converted(value, type, style, names::kTryConvert), type};
    }
    if (name == "ERROR_NUMBER" || name == "ERROR_MESSAGE" || name == "ERROR_SEVERITY" || name == "ERROR_STATE" ||
        name == "ERROR_LINE" || name == "ERROR_PROCEDURE") {
        RequireArguments(e, 0, 0);
        // The error a CATCH block handles, kept among the batch's values; NULL outside one (and ERROR_PROCEDURE
        // always: the engine runs no procedures).
        auto caught = variables_.find(Cat(name, "()"));
        const bool text = name == "ERROR_MESSAGE" || name == "ERROR_PROCEDURE";
        const SqlType type =
            text ? SqlType{TypeKind::NVarChar, name == "ERROR_MESSAGE" ? 4000 : 128} : SqlType{TypeKind::Int};
        if (caught == variables_.end()) return Emitted{Converted({"NULL", SqlType{}}, type), type};
        return Emitted{Param(caught->second.value), type};
    }
    if (name == "EOMONTH") {
        RequireArguments(e, 1, 2);
        const SqlType date{TypeKind::Date};
        const std::string start = ConvertTo(Value(*e.args[0], scope), date);
        const std::string months = e.args.size() > 1 ? Value(*e.args[1], scope).sql : "0";
        return Emitted{Call(names::kEndOfMonth, {start, months}), date};
    }
    if (name == "FORMAT") {
        RequireArguments(e, 2, 3);
        // The culture decides names and separators: the engine writes en-US (the default) and the invariant one.
        int culture = 0;
        if (e.args.size() > 2) {
            const Expr& written = *e.args[2];
            const std::string upper = written.kind == ExprKind::String ? UpperAscii(written.text) : std::string("?");
            if (upper != "EN-US" && !upper.empty())
                RefuseUnsupported("FORMAT with a culture other than en-US or the invariant culture");
            culture = upper.empty() ? 1 : 0;
        }
        const Emitted value = Value(*e.args[0], scope);
        const SqlType result{TypeKind::NVarChar, 4000};
        if (IsText(value.type) || ClassOf(value.type) == TypeClass::Bytes || value.type.kind == TypeKind::Bit)
            Refuse(fmt::format("Argument data type {} is invalid for argument 1 of format function.",
                               BaseTypeText(value.type)));
        if (value.type.kind == TypeKind::Unknown) return Emitted{"NULL", result};
        const std::string format = ConvertTo(Value(*e.args[1], scope), SqlType{TypeKind::NVarChar, 4000});
        return Emitted{Call(names::kFormat, {value.sql, format, culture ? "1" : "0", QuoteText(TypeText(value.type))}),
                       result};
    }
    if (name == "SYSDATETIME" || name == "SYSUTCDATETIME") {
        RequireArguments(e, 0, 0);
        const SqlType type{TypeKind::DateTime2, 0, 0, 7};
        const std::string_view now = name == "SYSDATETIME" ? names::kGetDate : names::kGetUtcDate;
        return Emitted{Converted({Call(now, {}), SqlType{TypeKind::DateTime}}, type), type};
    }
    for (const FromPartsSpec& spec : kFromParts) {
        if (name != spec.name) continue;
        RequireArguments(e, spec.args, spec.args);
        SqlType type{spec.kind};
        if (spec.kind == TypeKind::DateTime2 || spec.kind == TypeKind::Time) {
            // The precision is a constant: it decides the result's type.
            const Expr& precision = *e.args.back();
            if (precision.kind != ExprKind::Integer || precision.text.size() > 2 || std::stoi(precision.text) > 7)
                Refuse(
                    fmt::format("The {} function requires a constant precision from 0 to 7.", vb::ascii::Lower(name)));
            type.scale = std::stoi(precision.text);
        }
        std::string sql = Cat(names::kFromParts, "(", QuoteText(TypeText(type)));
        const std::array<std::string_view, 7> fixed = {"1900", "1", "1", "0", "0", "0", "0"};
        for (std::size_t i = 0; i < spec.slots.size(); ++i)
            sql += Cat(", ", spec.slots[i] < 0 ? std::string(fixed[i]) : Value(*e.args[spec.slots[i]], scope).sql);
        return Emitted{sql + ")", type};
    }
    if (name == "IDENTITY") {
        if (!identity_function_)
            Refuse("The IDENTITY function can only be used when the SELECT statement has an INTO clause.");
        return Emitted{Converted({"NULL", SqlType{}}, e.type), e.type};
    }
    if (name == "XACT_STATE") {
        RequireArguments(e, 0, 0);
        const int state = !session_.InTransaction() ? 0 : session_.uncommittable ? -1 : 1;
        return Emitted{Param(vb::Variant(std::int16_t(state))), SqlType{TypeKind::SmallInt}};
    }
    return std::nullopt;
}

}  // namespace qv::tsql
