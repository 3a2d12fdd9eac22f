// Emits T-SQL expressions and conditions as SQLite SQL over the runtime's registered functions,
// choosing native SQLite operators where the operand types make them mean the same.
// One Emitter per statement; not shared between threads.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/tsql/decimal.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"
#include "platform/vb/ascii.h"
#include "platform/vb/conversions.h"

namespace qv::tsql {

std::string Call(std::string_view name, std::initializer_list<std::string_view> args) {
    std::string out(name);
    out += '(';
    bool first = true;
    for (auto a : args) {
        if (!first) out += ", ";
        out += a;
        first = false;
    }
    out += ')';
    return out;
}

int TextResultLimit(const SqlType& type) {
    const bool national =
        type.kind == TypeKind::NChar || type.kind == TypeKind::NVarChar || type.kind == TypeKind::NText;
    return national ? 4000 : 8000;
}

std::string CutToLength(std::string sql, const SqlType& type, long longest) {
    if (type.length < 0 || (longest >= 0 && longest <= type.length)) return sql;
    return Call(names::kConvert, {sql, QuoteText(TypeText(type))});
}

namespace {

std::string CollatedText(const std::string& sql, std::string_view collation = names::kCollation) {
    return Cat(sql, " COLLATE ", collation);
}

// Whether `listed` is a few plain literals (a quoted text, a number, NULL, or the parameter ?N a literal is
// bound to), which bring no affinity or collation of their own into a comparison.
bool IsShortLiteralList(const std::vector<Emitted>& listed) {
    constexpr std::size_t kLongestList = 8;
    if (listed.size() > kLongestList) return false;
    return std::all_of(listed.begin(), listed.end(), [](const Emitted& item) {
        const std::string_view sql = item.sql;
        const auto digits = [](std::string_view text) {
            return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (sql == "NULL" || (sql.starts_with('?') && digits(sql.substr(1)))) return true;
        if (sql.size() >= 2 && sql.front() == '\'' && sql.back() == '\'') {
            const std::string_view inside = sql.substr(1, sql.size() - 2);
            for (std::size_t i = 0; i < inside.size(); ++i)
                if (inside[i] == '\'' && (++i == inside.size() || inside[i] != '\'')) return false;
            return true;
        }
        const std::size_t point = sql.find('.');
        if (point == std::string_view::npos) return digits(sql);
        return digits(sql.substr(0, point)) && digits(sql.substr(point + 1));
    });
}

// `value` IN (`listed`…) as the = comparisons it stands for, one a listed literal, joined by OR (NOT … when
// negated): the same answer, NULL included, under the value's affinity and collation, since a literal has
// neither. SQLite builds a temporary index of a list of more than two constants each time the statement
// runs, which costs more than comparing a few values; `value` reads a stored column, the same each time.
std::string ComparedOneByOne(const std::string& value, const std::vector<Emitted>& listed, bool negated) {
    std::string sql = negated ? "(NOT (" : "((";
    for (std::size_t i = 0; i < listed.size(); ++i) sql += Cat(i > 0 ? " OR " : "", value, " = ", listed[i].sql);
    return sql + "))";
}

// The server's words for the comparison `op` in a collation conflict ("equal to").
std::string_view OperationWords(std::string_view op) {
    if (op == "=") return "equal to";
    if (op == "<>" || op == "!=") return "not equal to";
    if (op == "<") return "less than";
    if (op == ">") return "greater than";
    if (op == "<=") return "less than or equal to";
    if (op == ">=") return "greater than or equal to";
    if (op == "!<") return "not less than";
    if (op == "!>") return "not greater than";
    return op;
}

// How a function's result type follows from its arguments.
enum class Result { SmallInt, Int, BigInt, Float, DateTime, Arg0, Arg0Text, Dominant, Name, Decimal38, Char1, NChar1 };

struct FunctionSpec {
    std::string_view name;     // T-SQL, upper case
    std::string_view runtime;  // SQLite function
    int min_args;
    int max_args;
    Result result;
    bool date_part = false;  // first argument is a date part word
};

constexpr FunctionSpec kFunctions[] = {
    {"ISNULL", names::kIsNull, 2, 2, Result::Arg0},
    {"COALESCE", "coalesce", 2, 64, Result::Dominant},
    {"NULLIF", "nullif", 2, 2, Result::Arg0},
    {"LEFT", names::kLeft, 2, 2, Result::Arg0Text},
    {"RIGHT", names::kRight, 2, 2, Result::Arg0Text},
    {"SUBSTRING", names::kSubstring, 3, 3, Result::Arg0Text},
    {"LEN", names::kLen, 1, 1, Result::Int},
    {"DATALENGTH", names::kDataLength, 1, 1, Result::Int},
    {"LTRIM", names::kLtrim, 1, 1, Result::Arg0Text},
    {"RTRIM", names::kRtrim, 1, 1, Result::Arg0Text},
    {"STR", names::kStr, 1, 3, Result::Arg0Text},
    {"CHARINDEX", names::kCharIndex, 2, 3, Result::Int},
    {"REPLACE", names::kReplace, 3, 3, Result::Arg0Text},
    {"TRANSLATE", names::kTranslate, 3, 3, Result::Arg0Text},
    {"UPPER", names::kUpper, 1, 1, Result::Arg0Text},
    {"LOWER", names::kLower, 1, 1, Result::Arg0Text},
    {"SPACE", names::kSpace, 1, 1, Result::Arg0Text},
    {"REPLICATE", names::kReplicate, 2, 2, Result::Arg0Text},
    {"REVERSE", names::kReverse, 1, 1, Result::Arg0Text},
    {"STUFF", names::kStuff, 4, 4, Result::Arg0Text},
    {"PATINDEX", names::kPatIndex, 2, 2, Result::Int},
    {"CHAR", names::kChar, 1, 1, Result::Char1},
    {"NCHAR", names::kNChar, 1, 1, Result::NChar1},
    {"ASCII", names::kAscii, 1, 1, Result::Int},
    {"UNICODE", names::kUnicode, 1, 1, Result::Int},
    {"ISNUMERIC", names::kIsNumeric, 1, 1, Result::Int},
    {"ISDATE", names::kIsDate, 1, 1, Result::Int},
    {"ROUND", names::kRound, 2, 3, Result::Arg0},
    {"ABS", names::kAbs, 1, 1, Result::Arg0},
    {"SQRT", names::kSqrt, 1, 1, Result::Float},
    {"SQUARE", names::kSquare, 1, 1, Result::Float},
    {"POWER", names::kPower, 2, 2, Result::Arg0},
    {"FLOOR", names::kFloor, 1, 1, Result::Arg0},
    {"CEILING", names::kCeiling, 1, 1, Result::Arg0},
    {"SIGN", names::kSign, 1, 1, Result::Arg0},
    {"LOG", names::kLog, 1, 2, Result::Float},
    {"LOG10", names::kLog10, 1, 1, Result::Float},
    {"EXP", names::kExp, 1, 1, Result::Float},
    {"SIN", names::kSin, 1, 1, Result::Float},
    {"COS", names::kCos, 1, 1, Result::Float},
    {"TAN", names::kTan, 1, 1, Result::Float},
    {"COT", names::kCot, 1, 1, Result::Float},
    {"ASIN", names::kAsin, 1, 1, Result::Float},
    {"ACOS", names::kAcos, 1, 1, Result::Float},
    {"ATAN", names::kAtan, 1, 1, Result::Float},
    {"ATN2", names::kAtn2, 2, 2, Result::Float},
    {"PI", names::kPi, 0, 0, Result::Float},
    {"GETDATE", names::kGetDate, 0, 0, Result::DateTime},
    {"GETUTCDATE", names::kGetUtcDate, 0, 0, Result::DateTime},
    {"DATEADD", names::kDateAdd, 2, 2, Result::DateTime, true},
    {"DATEDIFF", names::kDateDiff, 2, 2, Result::Int, true},
    {"DATEDIFF_BIG", names::kDateDiffBig, 2, 2, Result::BigInt, true},
    {"DATEPART", names::kDatePart, 1, 1, Result::Int, true},
    {"DATENAME", names::kDateName, 1, 1, Result::Name, true},
    {"YEAR", names::kYear, 1, 1, Result::Int},
    {"MONTH", names::kMonth, 1, 1, Result::Int},
    {"DAY", names::kDay, 1, 1, Result::Int},
    {"OBJECT_ID", names::kObjectId, 1, 1, Result::Int},
    {"OBJECTPROPERTY", names::kObjectProperty, 2, 2, Result::Int},
    {"COL_LENGTH", names::kColLength, 2, 2, Result::SmallInt},
    {"SCOPE_IDENTITY", names::kScopeIdentity, 0, 0, Result::Decimal38},
    {"IDENT_CURRENT", names::kIdentCurrent, 1, 1, Result::Decimal38},
    {"IDENT_SEED", names::kIdentSeed, 1, 1, Result::Decimal38},
    {"IDENT_INCR", names::kIdentIncr, 1, 1, Result::Decimal38},
    {"HOST_NAME", names::kHostName, 0, 0, Result::Name},
    {"APP_NAME", names::kAppName, 0, 0, Result::Name},
    {"DB_NAME", names::kDbName, 0, 0, Result::Name},
};

// DATEPART's weekday and week counted from SET DATEFIRST's day (1 Monday … 7 Sunday) instead of Sunday;
// week 1 is the one that holds January 1.
std::string CountedFromFirstDay(const std::string& part, const std::string& from_sunday, const std::string& date,
                                int first) {
    if (part == "DW" || part == "WEEKDAY" || part == "W")
        return fmt::format("((({} + {}) % 7) + 1)", from_sunday, 13 - first);
    if (part == "WK" || part == "WW" || part == "WEEK") {
        const std::string day_of_year = fmt::format("{}('dy', {})", names::kDatePart, date);
        const std::string january_first =
            fmt::format("{}('dw', {}('dy', 1 - {}, {}))", names::kDatePart, names::kDateAdd, day_of_year, date);
        return fmt::format("(({} + (({} + {}) % 7) - 1) / 7 + 1)", day_of_year, january_first, 13 - first);
    }
    return from_sunday;
}

// `test`, the emitted LIKE of the column `name` of a scope that reads sysobjects alone against a text literal
// `pattern`, as two ranges of the catalogue's name index that hold every name it can match (see
// tsql_like_bound), each tested with it; nothing for any other LIKE. `name` is the column as emitted.
std::optional<std::string> ListedNameRanges(Session& session, const Expr& like, const std::string& name,
                                            const std::string& pattern, const std::string& test, const Scope* scope) {
    const Expr& column = *like.args[0];
    if (!scope || scope->sources.size() != 1 || column.kind != ExprKind::Column || column.collate ||
        column.parts.empty() || column.parts.size() > 2 || !SameName(column.parts.back(), "name") ||
        like.args[1]->kind != ExprKind::String || like.args[1]->collate)
        return std::nullopt;
    const Source& source = scope->sources[0];
    if (source.table.empty() || (column.parts.size() == 2 && !SameName(column.parts[0], source.alias)))
        return std::nullopt;
    const FoundObject list = session.FindObject(source.database, source.table);
    if (!list || !session.ObjectListTable(*list)) return std::nullopt;
    // The catalogue's names are indexed under NOCASE: each of the two ranges is read from that index.
    const std::string indexed = Cat("(", name, " COLLATE NOCASE)");
    const auto bound = [&](std::string_view which) { return Call(names::kLikeBound, {pattern, which}); };
    return Cat("((", test, " AND ", indexed, " >= ", bound("0"), " AND ", indexed, " < ", bound("1"), ") OR (", test,
               " AND ", indexed, " >= ", bound("2"), "))");
}

}  // namespace

bool IsAggregateName(std::string_view n) {
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" || n == "STDEV" || n == "STDEVP" ||
           n == "VAR" || n == "VARP" || n == "COUNT_BIG" || n == "STRING_AGG" || n == "APPROX_COUNT_DISTINCT";
}

bool HasAggregate(const Expr& e) {
    const bool windowed = e.clauses && e.clauses->over;  // an aggregate with OVER groups nothing
    if (e.kind == ExprKind::Function && IsAggregateName(e.text) && !windowed) return true;
    for (const auto& a : e.args)
        if (HasAggregate(*a)) return true;
    if (windowed) {
        for (const auto& p : e.clauses->partition_by)
            if (HasAggregate(*p)) return true;
        for (const auto& o : e.clauses->order_by)
            if (HasAggregate(*o.expr)) return true;
    }
    return false;
}

bool HasWindowFunction(const Expr& e) {
    if (e.clauses && e.clauses->over) return true;
    for (const auto& a : e.args)
        if (HasWindowFunction(*a)) return true;
    return false;
}

std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string QuoteText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

namespace {

// tsql_convert of `value` to `type`, naming the value's own type when it is known, so that the runtime
// converts it as that type (a datetime to its days, to text in style 0) and words its errors after it.
// `style` is an emitted expression or "NULL".
// `function` is kConvert, or kStore for a value stored in a column.
}  // namespace

std::string Converted(const Emitted& value, const SqlType& type, std::string_view style, std::string_view function) {
    const std::string target = QuoteText(TypeText(type));
    if (value.type.kind == TypeKind::Unknown)
        return style == "NULL" ? Call(function, {value.sql, target}) : Call(function, {value.sql, target, style});
    return Call(function, {value.sql, target, style, QuoteText(TypeText(value.type))});
}

namespace {

// Whether argument `i` (after any date part word) of the date function `name` is a datetime.
bool TakesDate(std::string_view name, std::size_t i) {
    if (name == "DATEADD") return i == 1;
    if (name == "DATEDIFF" || name == "DATEDIFF_BIG") return i <= 1;
    return i == 0 && (name == "DATEPART" || name == "DATENAME" || name == "YEAR" || name == "MONTH" || name == "DAY");
}

bool IsNarrowText(TypeKind k) {
    return k == TypeKind::Char || k == TypeKind::VarChar || k == TypeKind::Text;
}

// LIKE over char/varchar on both sides ignores the value's trailing blanks; over nchar/nvarchar they
// count.
bool IsNonUnicodeLike(const SqlType& value, const SqlType& pattern) {
    return IsNarrowText(value.kind) && (IsNarrowText(pattern.kind) || pattern.kind == TypeKind::Unknown);
}

}  // namespace

Emitted ToMeetingType(const Emitted& value, const SqlType& type) {
    const TypeClass from = ClassOf(value.type), to = ClassOf(type);
    if (value.sql == "NULL" || (from == to && !DatesDiffer(value.type, type)) || from == TypeClass::Unknown ||
        to == TypeClass::Unknown)
        return value;
    return {Converted(value, type), type};
}

std::string ColumnSql(const Source& source, const TableColumn& column) {
    if (!source.packed) return Cat(source.sql_alias, ".", QuoteName(column.name));
    const auto index = static_cast<std::size_t>(&column - source.columns->data());
    return Cat(names::kUnpackValue, "(", source.sql_alias, ".value, ", std::to_string(index), ")");
}

Emitted ColumnValue(const Source& source, const TableColumn& column) {
    Emitted out{ColumnSql(source, column), column.type};
    out.stored = source.stored_columns;
    const auto index = static_cast<std::size_t>(&column - source.columns->data());
    if (index < source.labels.size()) out.collation = source.labels[index];
    return out;
}

std::string WrittenName(const ObjectName& name) {
    if (!name.database.empty()) return Cat(name.database, ".", name.schema, ".", name.name);
    if (!name.schema.empty()) return Cat(name.schema, ".", name.name);
    return name.name;
}

Emitter::Emitter(Session& session, const Variables& variables) : session_(session), variables_(variables) {}

std::string Emitter::Param(const vb::Variant& value) {
    params_.push_back(value);
    param_literals_.emplace_back();
    param_readings_.push_back(LiteralReading::SharedText);
    return Cat("?", std::to_string(params_.size()));
}

std::string Emitter::OwnLiteralParam(const vb::Variant& value, std::int32_t place, LiteralReading reading) {
    std::string sql = Param(value);
    if (place >= 0) param_literals_.back().push_back(place);
    param_readings_.back() = reading;
    return sql;
}

std::string Emitter::LiteralParam(const Expr& e) {
    auto [found, added] = literal_params_.try_emplace(e.text, 0);
    if (added) {
        Param(vb::Variant(e.text));
        found->second = int(params_.size());
    }
    param_literals_[std::size_t(found->second - 1)].push_back(e.literal);
    return Cat("?", std::to_string(found->second));
}

std::optional<double> Emitter::KnownNumber(const Expr& e) const {
    if (e.kind == ExprKind::Integer || e.kind == ExprKind::Number) return std::strtod(e.text.c_str(), nullptr);
    if (e.kind == ExprKind::Unary && (e.text == "-" || e.text == "+")) {
        auto n = KnownNumber(*e.args[0]);
        if (n && e.text == "-") *n = -*n;
        return n;
    }
    if (e.kind != ExprKind::Variable) return std::nullopt;
    auto found = variables_.find(UpperAscii(e.text));
    if (found == variables_.end() || ClassOf(found->second.type) != TypeClass::Number) return std::nullopt;
    const vb::Variant& value = found->second.value;
    if (value.IsNull() || value.Type() == vb::VarType::Empty) return std::nullopt;
    return vb::CDbl(value);
}

bool Emitter::ReadsVariable(const std::string& name) const {
    return variable_params_.count(UpperAscii(name)) > 0;
}

std::string Emitter::VariableParam(const std::string& name, SqlType* type) {
    std::string key = UpperAscii(name);
    if (key == "@@IDENTITY") {
        *type = SqlType{TypeKind::Decimal, 0, 38, 0};
        return Call(names::kConvert, {Call(names::kScopeIdentity, {}), QuoteText(TypeText(*type))});
    }
    auto found = variables_.find(key);
    if (found == variables_.end()) Refuse(fmt::format("Must declare the scalar variable \"{}\".", name));
    *type = found->second.type;
    auto known = variable_params_.find(key);
    std::string sql;
    if (known != variable_params_.end()) {
        sql = Cat("?", std::to_string(known->second));
    } else {
        sql = Param(found->second.value);
        variable_params_[key] = int(params_.size());
    }
    // A decimal or bigint variable keeps its value as exact text; the statement reads it as its type.
    if (type->kind == TypeKind::Decimal || type->kind == TypeKind::BigInt)
        return Call(names::kConvert, {sql, QuoteText(TypeText(*type))});
    return sql;
}

std::string Emitter::ConvertTo(const Emitted& value, const SqlType& type) {
    if (value.sql == "NULL") return value.sql;
    bool same = value.type.kind == type.kind && value.type.precision == type.precision &&
                value.type.scale == type.scale &&
                (type.length < 0 || (value.type.length >= 0 && value.type.length <= type.length) ||
                 ClassOf(type) != TypeClass::Text);
    if (same && value.type.kind != TypeKind::Unknown) return value.sql;
    // Bytes stay bytes: SQLite keeps a blob as it is in any column.
    if (ClassOf(type) == TypeClass::Bytes && ClassOf(value.type) == TypeClass::Bytes) return value.sql;
    return Converted(value, type);
}

std::string Emitter::StoreAs(const Emitted& value, const SqlType& type) {
    std::string sql = ConvertTo(value, type);
    if (sql == value.sql || !session_.options.ansi_warnings || ClassOf(type) != TypeClass::Text || type.length <= 0)
        return sql;
    return Converted(value, type, "NULL", names::kStore);
}

Emitted Emitter::StoredValue(const Expr& e, const SqlType& type, const Scope* scope) {
    // Each value has its own parameter, so equal values leave the statement as it is.
    if (lift_text_literals_ && e.kind == ExprKind::String && e.literal >= 0)
        return {OwnLiteralParam(vb::Variant(e.text), e.literal, LiteralReading::OwnText),
                SqlType{e.national ? TypeKind::NVarChar : TypeKind::VarChar, -1}};
    Emitted literal = Value(e, scope);  // also refuses what a literal cannot be
    if (!lift_text_literals_) return literal;
    if (e.kind != ExprKind::Integer && e.kind != ExprKind::Number) return literal;
    // A minus sign written before a number is part of the literal node, not of the literal lifted.
    const bool negated = e.text.starts_with('-');
    const std::string_view digits = std::string_view(e.text).substr(negated ? 1 : 0);
    const auto own = [&](LiteralReading reading) {
        return OwnLiteralParam(LiteralValue(reading, digits), e.literal, reading);
    };
    // A whole or decimal literal reads as the nearest double of its digits before a real or float takes
    // it; a literal with an exponent is SQLite's own reading of its text, and stays in the statement.
    if ((type.kind == TypeKind::Real || type.kind == TypeKind::Float) && literal.type.kind != TypeKind::Float)
        return {own(negated ? LiteralReading::NegatedNumber : LiteralReading::Number), SqlType{TypeKind::Float}};
    if (ClassOf(type) == TypeClass::Number && literal.type.kind == TypeKind::Int)
        return {own(negated ? LiteralReading::NegatedWhole : LiteralReading::Whole), literal.type};
    return literal;
}

Emitter::ResolvedColumn Emitter::ResolveColumn(const Expr& e, const Scope* scope) {
    const std::string& column = e.parts.back();
    const std::string* qualifier = e.parts.size() >= 2 ? &e.parts[e.parts.size() - 2] : nullptr;
    bool qualifier_seen = false;
    for (const Scope* s = scope; s; s = s->parent) {
        ResolvedColumn found;
        for (const Source& source : s->sources) {
            if (qualifier && !SameName(source.alias, *qualifier)) continue;
            qualifier_seen = true;
            for (const TableColumn& c : *source.columns) {
                if (!SameName(c.name, column)) continue;
                if (found.column) Refuse(fmt::format("Ambiguous column name '{}'.", column));
                found = ResolvedColumn{&source, &c};
            }
        }
        if (found.column) {
            resolved_in_.push_back(s);
            return found;
        }
    }
    if (qualifier && !qualifier_seen) {
        std::string written;
        for (const auto& p : e.parts) written += (written.empty() ? "" : ".") + p;
        Refuse(fmt::format("The multi-part identifier \"{}\" could not be bound.", written));
    }
    Refuse(fmt::format("Invalid column name '{}'.", column));
}

Emitted Emitter::EmitColumn(const Expr& e, const Scope* scope) {
    ResolvedColumn r = ResolveColumn(e, scope);
    return ColumnValue(*r.source, *r.column);
}

namespace {

// The type a text operand takes next to a number (a number has the higher precedence): int or bigint
// beside an integer, the exact type beside decimal or money, float beside float or real.
SqlType NumberTypeForText(const SqlType& number) {
    if (number.kind == TypeKind::BigInt || IsExactKind(number.kind)) return number;
    if (IsIntegerKind(number.kind)) return SqlType{TypeKind::Int};
    return SqlType{TypeKind::Float};
}

// Whether `a` is text and `b` a number: the text then converts, failing with the server's message.
bool TextMeetsNumber(const Emitted& a, const Emitted& b) {
    return a.sql != "NULL" && ClassOf(a.type) == TypeClass::Text && ClassOf(b.type) == TypeClass::Number;
}

// datetime and smalldatetime: held as days since 1900-01-01, they add to and subtract from each other.
bool IsDayCountedKind(TypeKind kind) {
    return kind == TypeKind::DateTime || kind == TypeKind::SmallDateTime;
}

// A date and a time never meet: neither holds what the other does.
void CheckDatesMeet(const SqlType& a, const SqlType& b) {
    if ((a.kind == TypeKind::Date && b.kind == TypeKind::Time) ||
        (a.kind == TypeKind::Time && b.kind == TypeKind::Date))
        Refuse(fmt::format("Operand type clash: {} is incompatible with {}.", BaseTypeText(a), BaseTypeText(b)));
}

Emitted AsNumberBeside(const Emitted& text, const Emitted& number) {
    const SqlType type = NumberTypeForText(number.type);
    return {Converted(text, type), type};
}

// Whether `a` is binary data and `b` an integer, or a bit where `bit_too` (a comparison): binary ranks below every
// number, so its bytes convert to the integer's type, read as that type is stored.
bool BytesMeetInteger(const Emitted& a, const Emitted& b, bool bit_too = false) {
    return a.sql != "NULL" && ClassOf(a.type) == TypeClass::Bytes && IsIntegerKind(b.type.kind) &&
           (bit_too || b.type.kind != TypeKind::Bit);
}

// `a` as a comparison with `b` reads it: a text beside a number as that number's type, binary data beside an
// integer or a bit as that type; anything else as it is.
Emitted ComparedBeside(const Emitted& a, const Emitted& b) {
    if (TextMeetsNumber(a, b)) return AsNumberBeside(a, b);
    if (BytesMeetInteger(a, b, true)) return ToMeetingType(a, b.type);
    return a;
}

}  // namespace

Emitted Emitter::EmitCompare(const std::string& op, const Emitted& given_a, const Emitted& given_b) {
    const Emitted a = ComparedBeside(given_a, given_b);
    const Emitted b = ComparedBeside(given_b, a);
    if (auto exact = EmitExactCompare(op, a, b)) return *exact;
    TypeClass ca = ClassOf(a.type), cb = ClassOf(b.type);
    if (a.sql != "NULL" && b.sql != "NULL" && DatesDiffer(a.type, b.type)) {
        CheckDatesMeet(a.type, b.type);
        const SqlType common = Dominant(a.type, b.type);
        return {Cat("(", ConvertTo(a, common), " ", op, " ", ConvertTo(b, common), ")"), SqlType{TypeKind::Bit}};
    }
    if (a.sql == "NULL" || b.sql == "NULL" ||
        (ca == cb && (ca == TypeClass::Number || ca == TypeClass::Date || ca == TypeClass::Bytes)))
        return {Cat("(", a.sql, " ", op, " ", b.sql, ")"), SqlType{TypeKind::Bit}};
    // The collation goes on the left operand as a whole: SQLite compares under the left operand's own
    // collation before the right one's, and a COLLATE inside the left one (a CASE's operand, a WHEN's
    // comparison) would otherwise decide.
    if (ca == TypeClass::Text && cb == TypeClass::Text)
        return {Cat("(", CollatedText(a.sql, ComparedCollation(a, b, op)), " ", op, " ", b.sql, ")"),
                SqlType{TypeKind::Bit}};
    // Text beside a date converts to the date's type.
    if (ca == TypeClass::Date && cb == TypeClass::Text)
        return {Cat("(", a.sql, " ", op, " ", Converted(b, a.type), ")"), SqlType{TypeKind::Bit}};
    if (ca == TypeClass::Text && cb == TypeClass::Date)
        return {Cat("(", Converted(a, b.type), " ", op, " ", b.sql, ")"), SqlType{TypeKind::Bit}};
    // The runtime's comparison knows the engine's collation only.
    for (const Emitted* v : {&a, &b})
        if (v->collation.ignores_accents) RefuseCollation(v->collation.name);
    return {Cat("(", Call(names::kCompare, {a.sql, b.sql}), " ", op, " 0)"), SqlType{TypeKind::Bit}};
}

std::string Emitter::EmitQuantifiedCompare(const Expr& e, const Scope* scope) {
    const Emitted v = CollatedValue(*e.args[0], scope);
    const EmittedQuery q = EmitReadQuery(*e.query, scope);
    if (q.types.size() != 1)
        Refuse(
            "Only one expression can be specified in the select list when the subquery is not introduced with "
            "EXISTS.");
    // The subquery's values under a name of their own, so that a column of x named as the subquery's column
    // is still read from x's row.
    constexpr std::string_view kCompared = "\"#compared\"";
    const std::string values = Cat("SELECT ", OutputName(q.columns, 0), " AS ", kCompared, " FROM (", q.sql, ")");
    const std::string compared = EmitCompare(e.text, v, Emitted{std::string(kCompared), q.types[0], q.labels[0]}).sql;
    // Whether some value of the subquery makes the comparison `test`.
    auto some = [&](std::string_view test) { return Cat("EXISTS (SELECT 1 FROM (", values, ") WHERE ", test, ")"); };
    const std::string unknown = some(Cat(compared, " IS NULL"));
    // ANY is true where one value compares true; ALL is false where one compares false; an unknown comparison
    // decides what no value decided.
    if (e.parts[0] == "ANY")
        return Cat("(CASE WHEN ", some(compared), " THEN 1 WHEN ", unknown, " THEN NULL ELSE 0 END)");
    return Cat("(CASE WHEN ", some(Cat("NOT ", compared)), " THEN 0 WHEN ", unknown, " THEN NULL ELSE 1 END)");
}

std::string_view Emitter::ComparedCollation(const Emitted& a, const Emitted& b, std::string_view op) {
    const ExplicitCollation& x = a.collation;
    const ExplicitCollation& y = b.collation;
    // A label carried out of a derived or common table is the clause's or the column's: beside a column, a
    // computed text or another collation the two would compare differently (or one would raise a conflict), so
    // only a literal, a variable or the same collation may meet it.
    for (const auto& [carried, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const ExplicitCollation& label = carried->collation;
        if (!label.carried) continue;
        const bool coercible = other->coercible && other->collation.name.empty();
        if (!coercible && !vb::ascii::EqualsNoCase(other->collation.name, label.name)) RefuseCollation(label.name);
    }
    if (!x.name.empty() && !y.name.empty() && !vb::ascii::EqualsNoCase(x.name, y.name)) {
        // DATABASE_DEFAULT is the database's collation, which compares as the engine's; beside another name
        // the engine cannot tell whether the server would see a conflict.
        const bool named_default =
            vb::ascii::EqualsNoCase(x.name, "DATABASE_DEFAULT") || vb::ascii::EqualsNoCase(y.name, "DATABASE_DEFAULT");
        if (!named_default)
            Refuse(fmt::format("Cannot resolve the collation conflict between \"{}\" and \"{}\" in the {} operation.",
                               x.name, y.name, OperationWords(op)));
        if (x.ignores_accents || y.ignores_accents) RefuseCollation(x.ignores_accents ? x.name : y.name);
    }
    if (!x.ignores_accents && !y.ignores_accents) return names::kCollation;
    accents_ignored_ = true;
    if (collation_dropped_) RefuseCollation(x.ignores_accents ? x.name : y.name);
    return names::kAccentInsensitiveCollation;
}

std::string_view Emitter::CollationAgainstAll(const Emitted& value, const std::vector<Emitted>& others) {
    std::optional<std::string_view> collation;
    for (const Emitted& other : others) {
        if (ClassOf(other.type) != TypeClass::Text) continue;
        const std::string_view one = ComparedCollation(value, other, "=");
        if (collation && one != *collation) {
            for (const Emitted& named : others)
                if (named.collation.ignores_accents) RefuseCollation(named.collation.name);
        }
        collation = one;
    }
    return collation.value_or(names::kCollation);
}

std::string_view Emitter::OrderedCollation(bool ignores_accents) {
    return ignores_accents ? names::kAccentInsensitiveCollation : names::kCollation;
}

namespace {

// Operators of one native run up to this many; longer chains are runtime calls, since a left-deep
// SQLite expression gets as deep as its length.
constexpr std::size_t kNativeRun = 64;
// Terms of one tsql_arith call (SQLite takes up to 127 arguments).
constexpr std::size_t kCallTerms = 100;
// Terms of one parenthesised group of an AND / OR chain.
constexpr std::size_t kLogicalGroup = 32;

// How tightly SQLite binds an operator (higher binds tighter).
int SqliteLevel(std::string_view op) {
    if (op == "||") return 4;
    if (op == "*" || op == "/" || op == "%") return 3;
    if (op == "+" || op == "-") return 2;
    return 1;  // & |
}

// The type of `a op b`.
SqlType ArithmeticType(std::string_view op, const SqlType& a, const SqlType& b) {
    SqlType type = Dominant(a, b);
    if (op == "+" && ClassOf(a) == TypeClass::Text && ClassOf(b) == TypeClass::Text)
        type.length = (a.length < 0 || b.length < 0) ? -1 : std::min(TextResultLimit(type), a.length + b.length);
    return type;
}

// The SQLite operator that means `a op b` for these operand types, or nothing when the runtime must
// do it (integer arithmetic is checked for overflow, ^ / % have no native equivalent).
std::optional<std::string_view> NativeOperator(std::string_view op, const SqlType& a, const SqlType& b,
                                               const SqlType& result) {
    TypeClass ca = ClassOf(a), cb = ClassOf(b);
    if (op == "+" && ca == TypeClass::Text && cb == TypeClass::Text) return "||";
    if (ca != TypeClass::Number || cb != TypeClass::Number) return std::nullopt;
    if (op == "&" || op == "|") return op;
    if ((op == "+" || op == "-" || op == "*") && !IsIntegerKind(result.kind)) return op;
    return std::nullopt;
}

// The runtime check a native float or real sum, difference or product passes through: SQLite gives an
// infinity where the server raises its overflow error. Nothing for other types.
std::optional<std::string_view> FloatRangeCheck(const SqlType& result) {
    if (result.kind == TypeKind::Float) return names::kFitFloat;
    if (result.kind == TypeKind::Real) return names::kFitReal;
    return std::nullopt;
}

// The type code of a tsql_arith step: the type whose range its result must fit.
char FitCode(const SqlType& result) {
    if (result.kind == TypeKind::BigInt) return 'b';
    if (result.kind == TypeKind::SmallInt) return 's';
    if (result.kind == TypeKind::TinyInt) return 't';
    if (result.kind == TypeKind::Real) return 'r';
    return IsIntegerKind(result.kind) ? 'i' : 'n';
}

}  // namespace

Emitted Emitter::EmitChain(const Expr& e, const Scope* scope) {
    std::vector<const Expr*> nodes;
    for (const Expr* n = &e; n->kind == ExprKind::Binary && (n == &e || !n->collate); n = n->args[0].get())
        nodes.push_back(n);
    std::reverse(nodes.begin(), nodes.end());
    const bool runtime_only = nodes.size() > kNativeRun;

    Emitted acc = CollatedValue(*nodes.front()->args[0], scope);
    // The operands' labels, which decide the collation of a text they make with +.
    std::vector<Emitted> labelled{{std::string(), acc.type, acc.collation, acc.coercible}};
    bool concatenated = true;
    int flat_level = 0;              // lowest operator level at the top of acc.sql; 0: acc.sql is one term
    std::string steps;               // the open tsql_arith call: its operators …
    std::vector<std::string> terms;  // … and terms
    auto close_call = [&] {
        if (terms.empty()) return;
        std::string sql = Cat(names::kArithmetic, "(", QuoteText(steps));
        for (const std::string& t : terms) sql += Cat(", ", t);
        acc.sql = sql + ")";
        steps.clear();
        terms.clear();
    };
    for (const Expr* node : nodes) {
        Emitted rhs = CollatedValue(*node->args[1], scope);
        labelled.push_back({std::string(), rhs.type, rhs.collation, rhs.coercible});
        concatenated = concatenated && node->text == "+" && ClassOf(acc.type) == TypeClass::Text &&
                       ClassOf(rhs.type) == TypeClass::Text;
        if (TextMeetsNumber(rhs, acc)) rhs = AsNumberBeside(rhs, acc);
        if (TextMeetsNumber(acc, rhs)) {
            close_call();
            acc = AsNumberBeside(acc, rhs);
            flat_level = 0;
        }
        if (BytesMeetInteger(rhs, acc)) rhs = ToMeetingType(rhs, acc.type);
        if (BytesMeetInteger(acc, rhs)) {
            close_call();
            acc = ToMeetingType(acc, rhs.type);
            flat_level = 0;
        }
        // A text beside a datetime becomes a datetime, the type of higher precedence, before the operator
        // ('20240105' + a datetime moves a date; a text that is no date fails to convert).
        if (ClassOf(rhs.type) == TypeClass::Text && IsDayCountedKind(acc.type.kind))
            rhs = {ConvertTo(rhs, acc.type), acc.type};
        if (ClassOf(acc.type) == TypeClass::Text && IsDayCountedKind(rhs.type.kind)) {
            close_call();
            acc = {ConvertTo(acc, rhs.type), rhs.type};
            flat_level = 0;
        }
        const std::string& op = node->text;
        // date, time and datetime2 take no arithmetic (DATEADD moves them).
        if (IsNewDateKind(acc.type.kind) || IsNewDateKind(rhs.type.kind))
            Refuse(fmt::format("Operand type clash: {} is incompatible with {}.", BaseTypeText(acc.type),
                               BaseTypeText(rhs.type)));
        // datetime + datetime moves the first by the second's days since 1900-01-01 (its time of day a fraction).
        if (op == "+" && IsDayCountedKind(acc.type.kind) && IsDayCountedKind(rhs.type.kind))
            rhs = {Converted(rhs, SqlType{TypeKind::Float}), SqlType{TypeKind::Float}};
        const bool exact = IsExactKind(acc.type.kind) || IsExactKind(rhs.type.kind);
        if (exact) {  // the exact operands may convert the chain so far: it becomes one term
            close_call();
            if (flat_level) acc.sql = Cat("(", acc.sql, ")");
            flat_level = 0;
        }
        std::optional<SqlType> exact_type = exact ? ExactOperands(op[0], acc, rhs) : std::nullopt;
        SqlType type = exact_type ? *exact_type : ArithmeticType(op, acc.type, rhs.type);
        // Two texts that are not max join into one of at most 8,000 bytes (4,000 national characters): a longer
        // join is cut there.
        const bool joins_texts =
            op == "+" && ClassOf(acc.type) == TypeClass::Text && ClassOf(rhs.type) == TypeClass::Text;
        if (joins_texts && type.length >= 0 && acc.type.length + rhs.type.length > type.length) {
            close_call();
            acc.sql = CutToLength(Cat(flat_level ? Cat("(", acc.sql, ")") : acc.sql, " || ", rhs.sql), type, -1);
            flat_level = 0;
            acc.type = type;
            continue;
        }
        std::optional<std::string_view> native;
        if (!runtime_only && !exact_type) native = NativeOperator(op, acc.type, rhs.type, type);
        if (native) {
            close_call();
            const int level = SqliteLevel(*native);
            if (flat_level && level > flat_level) {
                acc.sql = Cat("(", acc.sql, ")");
                flat_level = 0;
            }
            acc.sql = Cat(acc.sql, " ", *native, " ", rhs.sql);
            flat_level = flat_level ? std::min(flat_level, level) : level;
            if (const auto check = FloatRangeCheck(type)) {
                acc.sql = Cat(*check, "(", acc.sql, ")");
                flat_level = 0;
            }
        } else {
            if (terms.size() >= kCallTerms) close_call();
            if (terms.empty()) {
                terms.push_back(flat_level ? Cat("(", acc.sql, ")") : acc.sql);
                flat_level = 0;
            }
            steps += op;
            steps += FitCode(type);
            terms.push_back(std::move(rhs.sql));
        }
        acc.type = type;
    }
    close_call();
    if (flat_level) acc.sql = Cat("(", acc.sql, ")");
    acc.collation = CombinedCollation(labelled, concatenated ? acc.type : SqlType{});
    acc.coercible = false;
    return acc;
}

std::string Emitter::EmitLogicalChain(const Expr& e, const Scope* scope) {
    std::vector<const Expr*> nodes;
    for (const Expr* n = &e; n->kind == e.kind; n = n->args[0].get()) nodes.push_back(n);
    std::reverse(nodes.begin(), nodes.end());
    std::vector<std::string> terms;
    terms.reserve(nodes.size() + 1);
    terms.push_back(Condition(*nodes.front()->args[0], scope));
    for (const Expr* node : nodes) terms.push_back(Condition(*node->args[1], scope));
    const std::string_view joint = e.kind == ExprKind::And ? " AND " : " OR ";
    auto join = [&](std::size_t from, std::size_t to) {
        std::string sql = "(";
        for (std::size_t i = from; i < to; ++i) sql += Cat(i > from ? joint : "", terms[i]);
        return sql + ")";
    };
    if (terms.size() <= kLogicalGroup) return join(0, terms.size());
    std::string sql = "(";
    for (std::size_t i = 0; i < terms.size(); i += kLogicalGroup)
        sql += Cat(i ? joint : "", join(i, std::min(terms.size(), i + kLogicalGroup)));
    return sql + ")";
}

std::vector<Emitted> Emitter::CommonComparison(std::vector<Emitted> values) {
    SqlType common;
    for (const Emitted& v : values)
        if (v.sql != "NULL") common = Dominant(common, v.type);
    const TypeClass target = ClassOf(common);
    if (target == TypeClass::Unknown) return values;
    for (Emitted& v : values) {
        const TypeClass c = ClassOf(v.type);
        if (v.sql == "NULL") continue;
        // Exact values compare by their bytes only against values of their own type.
        if (c == TypeClass::Number && target == TypeClass::Number &&
            (IsExactKind(common.kind) || IsExactKind(v.type.kind)) && !(v.type == common)) {
            v = {ConvertTo(v, common), common};
            continue;
        }
        if (c == target && !DatesDiffer(v.type, common)) continue;
        v = c == TypeClass::Text && target == TypeClass::Number ? AsNumberBeside(v, Emitted{std::string(), common})
                                                                : Emitted{ConvertTo(v, common), common};
    }
    return values;
}

Emitted Emitter::EmitAggregate(const Expr& e, const Scope* scope, std::string_view name) {
    if (e.star) {
        if (name != "COUNT" && name != "COUNT_BIG") Refuse(fmt::format("Incorrect syntax near '*'."));
        return {"count(*)", SqlType{name == "COUNT" ? TypeKind::Int : TypeKind::BigInt}};
    }
    if (e.args.size() != 1) Refuse(fmt::format("The {} function requires 1 argument(s).", UpperAscii(name)));
    RefuseNestedWindow(*e.args[0]);
    const bool rolled_up = std::exchange(rolled_up_on_, false);  // an aggregate reads the rows themselves
    // COUNT's DISTINCT and MIN and MAX compare under the argument's collation; the others refuse text.
    Emitted arg = CollatedValue(*e.args[0], scope);
    rolled_up_on_ = rolled_up;
    std::string inner = e.distinct ? Cat("DISTINCT ", arg.sql) : arg.sql;
    TypeClass c = ClassOf(arg.type);
    auto refuse_operand = [&] {
        // The server names the type without its length and the aggregate in lower case ("… for sum operator.").
        Refuse(fmt::format("Operand data type {} is invalid for {} operator.", BaseTypeText(arg.type),
                           vb::ascii::Lower(name)));
    };
    if (name == "COUNT") return {Cat("count(", inner, ")"), SqlType{TypeKind::Int}};
    if (name == "COUNT_BIG") return {Cat("count(", inner, ")"), SqlType{TypeKind::BigInt}};
    if (name == "APPROX_COUNT_DISTINCT") {
        if (e.distinct) Refuse("Incorrect syntax near 'DISTINCT'.");
        // The count of distinct values, which is within any error the estimate may have. Texts match by their
        // characters as a binary collation matches them (trailing blanks aside), whatever their collation.
        const std::string value = c == TypeClass::Text ? Cat("rtrim(", arg.sql, ", ' ') COLLATE BINARY") : arg.sql;
        return {Cat("count(DISTINCT ", value, ")"), SqlType{TypeKind::BigInt}};
    }
    // The others take no bit; SUM, AVG and the deviations take numbers only.
    if (arg.type.kind == TypeKind::Bit) refuse_operand();
    if (name == "MIN" || name == "MAX") {
        std::string sql = c == TypeClass::Text
                              ? Cat(name == "MIN" ? "min" : "max", "(",
                                    CollatedText(inner, OrderedCollation(arg.collation.ignores_accents)), ")")
                              : Cat(name == "MIN" ? "min" : "max", "(", inner, ")");
        return {sql, arg.type, arg.collation};
    }
    if (c == TypeClass::Text || c == TypeClass::Date) refuse_operand();
    SqlType type = arg.type;
    if (IsIntegerKind(type.kind) || type.kind == TypeKind::Unknown) {
        type.kind = type.kind == TypeKind::BigInt ? TypeKind::BigInt : TypeKind::Int;
    } else if (type.kind == TypeKind::Real) {
        type.kind = TypeKind::Float;
    } else if (type.kind == TypeKind::SmallMoney) {
        type.kind = TypeKind::Money;
    } else if (type.kind == TypeKind::Decimal) {
        type.precision = 38;
    }
    if (IsExactKind(arg.type.kind) && (name == "SUM" || name == "AVG")) {
        if (name == "AVG" && type.kind == TypeKind::Decimal) type.scale = std::max(type.scale, 6);
        std::string_view runtime = name == "SUM" ? names::kExactSum : names::kExactAvg;
        // SQLite takes one argument only with DISTINCT: then the values' own type serves.
        if (e.distinct) return {Cat(runtime, "(", inner, ")"), type};
        return {Call(runtime, {inner, QuoteText(TypeText(arg.type))}), type};
    }
    if (name == "SUM") {
        std::string_view sum = type.kind == TypeKind::Int      ? names::kSumInt
                               : type.kind == TypeKind::BigInt ? names::kSumBigInt
                                                               : std::string_view("sum");
        return {Cat(sum, "(", inner, ")"), type};
    }
    if (name == "AVG") return {Cat(type.kind == TypeKind::Int ? names::kAvgInt : names::kAvg, "(", inner, ")"), type};
    std::string_view runtime = name == "STDEV"    ? names::kStdev
                               : name == "STDEVP" ? names::kStdevP
                               : name == "VAR"    ? names::kVar
                                                  : names::kVarP;
    return {Cat(runtime, "(", inner, ")"), SqlType{TypeKind::Float}};
}

Emitted Emitter::EmitFunction(const Expr& e, const Scope* scope) {
    const std::string& name = e.text;
    if (name == "STRING_AGG") return EmitStringAgg(e, scope);
    // The checksum CHECKSUM_AGG gives is the server's own: refused, with OVER or without.
    if (name == "CHECKSUM_AGG") RefuseUnsupported("The function CHECKSUM_AGG");
    if (name == "PERCENTILE_CONT" || name == "PERCENTILE_DISC") return EmitPercentile(e, scope);
    if (e.clauses) return EmitWindowFunction(e, scope);
    if (IsAggregateName(name)) return EmitAggregate(e, scope, name);
    if (name == "GROUPING" || name == "GROUPING_ID") return EmitGroupingFunction(e, scope);
    auto spec = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                             [&](const FunctionSpec& f) { return f.name == name; });
    if (spec == std::end(kFunctions)) {
        if (auto later = EmitLaterFunction(e, scope)) return *later;
        RefuseUnknownFunction(name);
    }
    if (e.star || e.distinct) Refuse(fmt::format("Incorrect syntax near '{}'.", e.star ? "*" : "DISTINCT"));
    int count = int(e.args.size());
    if (count < spec->min_args || count > spec->max_args) {
        int shown = spec->min_args + (spec->date_part ? 1 : 0);
        Refuse(fmt::format("The {} function requires {} argument(s).", UpperAscii(name), shown));
    }
    if (name == "COALESCE" &&
        std::all_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) { return a->kind == ExprKind::Null; }))
        Refuse("At least one of the arguments to COALESCE must be an expression that is not the NULL constant.");
    std::vector<Emitted> args;
    args.reserve(e.args.size() + 1);
    // The texts CHARINDEX, PATINDEX, REPLACE and TRANSLATE compare (all but CHARINDEX's start) meet under one
    // collation, and the result of REPLACE and TRANSLATE keeps it.
    const bool replaces = name == "REPLACE" || name == "TRANSLATE";
    const std::size_t searched = replaces ? 3 : name == "CHARINDEX" || name == "PATINDEX" ? 2 : 0;
    // These give a part or a form of their first argument's text, under its collation.
    const bool keeps_collation = name == "UPPER" || name == "LOWER" || name == "LEFT" || name == "RIGHT" ||
                                 name == "SUBSTRING" || name == "LTRIM" || name == "RTRIM" || name == "REVERSE" ||
                                 name == "REPLICATE";
    // COALESCE's and ISNULL's result takes the collation its arguments' labels decide.
    const bool combines = name == "COALESCE" || name == "ISNULL";
    for (std::size_t i = 0; i < e.args.size(); ++i)
        args.push_back(i < searched || (keeps_collation && i == 0) || combines ? CollatedValue(*e.args[i], scope)
                                                                               : Value(*e.args[i], scope));
    // ISNULL's result is of its first argument's type: a collation only its second names is refused, since the
    // first's type might carry the first's collation.
    if (name == "ISNULL" && args.size() == 2 && args[1].collation.ignores_accents &&
        !vb::ascii::EqualsNoCase(args[0].collation.name, args[1].collation.name))
        RefuseCollation(args[1].collation.name);
    const std::vector<Emitted> labelled = combines ? args : std::vector<Emitted>{};
    const ExplicitCollation searched_under = SearchedCollation(args, searched, name);
    if (searched_under.ignores_accents) {
        if (name == "CHARINDEX" && args.size() == 2) args.push_back({"1", SqlType{TypeKind::Int}});
        args.push_back({"1", SqlType{TypeKind::Int}});
    }
    if (name == "NULLIF")  // NULL when the two are equal as = compares them, else the first
        return {Cat("(CASE WHEN ", EmitCompare("=", args[0], args[1]).sql, " THEN NULL ELSE ", args[0].sql, " END)"),
                args[0].type};
    if (name == "ISNULL" && args[0].type.kind != TypeKind::Unknown)  // the second takes the first's type and length
        args[1] = {ConvertTo(args[1], args[0].type), args[0].type};
    // The float functions read a text argument as CAST reads it as a float, failing with the text's own type.
    if (spec->result == Result::Float)
        for (auto& a : args)
            if (ClassOf(a.type) == TypeClass::Text) a = ToMeetingType(a, SqlType{TypeKind::Float});
    // POWER of a bit or of a text is a float; of any other number, a value of its own type.
    if (name == "POWER" && (args[0].type.kind == TypeKind::Bit || ClassOf(args[0].type) == TypeClass::Text))
        args[0] = {Converted(args[0], SqlType{TypeKind::Float}), SqlType{TypeKind::Float}};
    if (spec->result == Result::Dominant) {
        SqlType meeting;
        for (const auto& a : args) meeting = Dominant(meeting, a.type);
        for (auto& a : args) a = ToMeetingType(a, meeting);
    }
    // DATALENGTH counts the code page's bytes of char/varchar (1) and the bytes themselves of binary data (2).
    if (name == "DATALENGTH" && IsNarrowText(args[0].type.kind)) args.push_back({"1", SqlType{TypeKind::Int}});
    if (name == "DATALENGTH" && (args[0].type.kind == TypeKind::Binary || args[0].type.kind == TypeKind::VarBinary))
        args.push_back({"2", SqlType{TypeKind::Int}});
    // SUBSTRING of binary data counts bytes (1) and gives binary data.
    const bool binary_part = name == "SUBSTRING" && ClassOf(args[0].type) == TypeClass::Bytes;
    if (binary_part) args.push_back({"1", SqlType{TypeKind::Int}});
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A text where a date function takes a datetime converts as its own type; DATEDIFF, DATEPART and
        // DATENAME read it as a datetime2 themselves.
        const bool reads_text =
            name == "DATEDIFF" || name == "DATEDIFF_BIG" || name == "DATEPART" || name == "DATENAME";
        if (TakesDate(name, i) && ClassOf(args[i].type) == TypeClass::Text && !reads_text)
            args[i] = {Converted(args[i], SqlType{TypeKind::DateTime}), SqlType{TypeKind::DateTime}};
    }
    // DATEDIFF takes every datepart of a date or a time: the part the type lacks is 1900-01-01 or midnight.
    const bool counts_between = name == "DATEDIFF" || name == "DATEDIFF_BIG";
    if (spec->date_part && !counts_between)
        for (std::size_t i = 0; i < args.size(); ++i)
            if (TakesDate(name, i)) CheckDatePartOf(name, e.parts.empty() ? "" : e.parts[0], args[i].type);
    // DATEADD of a date, time or datetime2 gives that type; the runtime learns it from a last argument.
    const bool typed_add = name == "DATEADD" && args.size() == 2 && IsNewDateKind(args[1].type.kind);
    if (typed_add) args.push_back({QuoteText(TypeText(args[1].type)), SqlType{TypeKind::VarChar}});
    std::string sql(spec->runtime);
    sql += '(';
    bool first = true;
    if (spec->date_part) {
        sql += QuoteText(e.parts.empty() ? std::string() : e.parts[0]);
        first = false;
    }
    for (const auto& a : args) {
        if (!first) sql += ", ";
        sql += a.sql;
        first = false;
    }
    sql += ')';
    if (name == "DATEPART" && session_.options.datefirst != 7 && !e.parts.empty() && !args.empty())
        sql = CountedFromFirstDay(UpperAscii(e.parts[0]), sql, args[0].sql, session_.options.datefirst);
    SqlType type;
    switch (spec->result) {
        case Result::SmallInt: type.kind = TypeKind::SmallInt; break;
        case Result::Int: type.kind = TypeKind::Int; break;
        case Result::BigInt: type.kind = TypeKind::BigInt; break;
        case Result::Float: type.kind = TypeKind::Float; break;
        case Result::DateTime: type = typed_add ? args[1].type : SqlType{TypeKind::DateTime}; break;
        case Result::Decimal38: type = SqlType{TypeKind::Decimal, 0, 38, 0}; break;
        case Result::Name: type = SqlType{TypeKind::NVarChar, 128}; break;
        case Result::Char1: type = SqlType{TypeKind::Char, 1}; break;
        case Result::NChar1: type = SqlType{TypeKind::NChar, 1}; break;
        case Result::Arg0:
            type = args.empty() ? SqlType{} : args[0].type;
            if (type.kind == TypeKind::Unknown && args.size() > 1) type = args[1].type;
            break;
        case Result::Arg0Text:
            type = args.empty() ? SqlType{} : args[0].type;
            if (binary_part) type = SqlType{TypeKind::VarBinary, type.length};
            if (ClassOf(type) != TypeClass::Text && !binary_part)
                type = SqlType{TypeKind::VarChar, name == "STR" ? 10 : 8000};
            if (name == "SPACE") type.length = 8000;
            // REPLICATE and REPLACE of a text that is not max stop at 8,000 bytes; REPLACE gives nvarchar when
            // any of its texts is national.
            if ((name == "REPLICATE" || name == "REPLACE") && type.length >= 0) {
                const bool narrow = name == "REPLICATE"
                                        ? IsNarrowText(type.kind)
                                        : std::all_of(args.begin(), args.begin() + 3, [](const Emitted& a) {
                                              return ClassOf(a.type) != TypeClass::Text || IsNarrowText(a.type.kind);
                                          });
                type = SqlType{narrow ? TypeKind::VarChar : TypeKind::NVarChar, narrow ? 8000 : 4000};
            }
            break;
        case Result::Dominant:
            for (const auto& a : args) type = Dominant(type, a.type);
            break;
    }
    if (type.kind == TypeKind::Decimal) {
        // FLOOR and CEILING give whole decimals (SIGN keeps the argument's scale); POWER widens to 38 digits.
        if (name == "FLOOR" || name == "CEILING") type.scale = 0;
        if (name == "POWER") type.precision = kMaxDecimalPrecision;
        if (spec->result == Result::Decimal38) sql = ConvertTo(Emitted{sql, SqlType{}}, type);
    }
    if (IsExactKind(type.kind) && (name == "COALESCE" || name == "ISNULL")) {
        sql = Cat(spec->runtime, "(");
        for (std::size_t i = 0; i < args.size(); ++i) sql += Cat(i ? ", " : "", Unified(args[i], type));
        sql += ')';
    }
    if (name == "REPLICATE") sql = CutToLength(std::move(sql), type, -1);
    // A REPLACE that cannot lengthen its text past the limit needs no cut.
    if (name == "REPLACE" && args.size() >= 3) {
        const SqlType& text = args[0].type;
        const SqlType& found = args[1].type;
        const SqlType& put = args[2].type;
        const bool bounded = text.length >= 0 && put.length >= 0 && found.length > 0;
        const long longest = !bounded                     ? -1
                             : put.length <= found.length ? text.length
                                                          : static_cast<long>(text.length) * put.length;
        sql = CutToLength(std::move(sql), type, longest);
    }
    // ABS, ROUND, POWER … of an int give an int, which may overflow (ABS(-2147483648)).
    if (spec->result == Result::Arg0 && ClassOf(type) == TypeClass::Number && IsIntegerKind(type.kind) &&
        type.kind != TypeKind::BigInt && name != "ISNULL" && name != "NULLIF")
        sql = Cat(names::kFitInt, "(", sql, ")");
    ExplicitCollation kept;
    if (replaces) kept = searched_under;
    if (keeps_collation && ClassOf(args[0].type) == TypeClass::Text) kept = args[0].collation;
    if (combines) kept = CombinedCollation(labelled, type);
    return {std::move(sql), type, std::move(kept)};
}

ExplicitCollation Emitter::SearchedCollation(const std::vector<Emitted>& args, std::size_t count,
                                             std::string_view function) {
    ExplicitCollation under;
    count = std::min(count, args.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (ClassOf(args[i].type) != TypeClass::Text) continue;
        for (std::size_t j = 0; j < i; ++j)
            if (ClassOf(args[j].type) == TypeClass::Text)
                ComparedCollation(args[j], args[i], vb::ascii::Lower(function));
        if (!args[i].collation.name.empty() && !under.ignores_accents) under = args[i].collation;
    }
    if (under.ignores_accents) {
        accents_ignored_ = true;
        if (collation_dropped_) RefuseCollation(under.name);
    }
    return under;
}

Emitted Emitter::Value(const Expr& e, const Scope* scope) {
    Emitted out = CollatedValue(e, scope);
    LetGo(out.collation);
    out.collation = {};
    return out;
}

ExplicitCollation Emitter::CombinedCollation(const std::vector<Emitted>& parts, const SqlType& result) {
    const auto named =
        std::find_if(parts.begin(), parts.end(), [](const Emitted& p) { return p.collation.ignores_accents; });
    if (named == parts.end() || ClassOf(result) != TypeClass::Text) {
        for (const Emitted& p : parts) LetGo(p.collation);
        return {};
    }
    ExplicitCollation out{named->collation.name, true, true};
    for (const Emitted& p : parts) {
        // Two explicit collations meeting here are the server's conflict; the engine does not raise it here.
        if (!p.collation.name.empty() && !vb::ascii::EqualsNoCase(p.collation.name, out.name))
            RefuseCollation(named->collation.name);
        if (!p.collation.name.empty() && !p.collation.carried) out.carried = false;
    }
    if (out.carried)
        for (const Emitted& p : parts)
            if (ClassOf(p.type) == TypeClass::Text && p.collation.name.empty() && !p.coercible)
                RefuseCollation(out.name);
    accents_ignored_ = true;
    if (collation_dropped_) RefuseCollation(out.name);
    return out;
}

void Emitter::LetGo(const ExplicitCollation& collation) {
    if (collation.name.empty()) return;
    if (collation.ignores_accents) RefuseCollation(collation.name);
    collation_dropped_ = true;
    if (accents_ignored_) RefuseCollation(collation.name);
}

Emitted Emitter::CollatedValue(const Expr& e, const Scope* scope) {
    Emitted out;
    switch (e.kind) {
        case ExprKind::Null: out = {"NULL", SqlType{}}; break;
        case ExprKind::Integer:
            out = {e.text, IntegerLiteralType(e.text)};
            if (out.type.kind == TypeKind::Decimal) out = ExactLiteral(e.text);
            break;
        case ExprKind::Number:
            out = {e.text, NumberLiteralType(e.text)};
            if (out.type.kind == TypeKind::Decimal) out = ExactLiteral(e.text);
            break;
        case ExprKind::String:
            out = {lift_text_literals_ && e.literal >= 0 ? LiteralParam(e) : QuoteText(e.text),
                   SqlType{e.national ? TypeKind::NVarChar : TypeKind::VarChar, std::max(1, CharacterCount(e.text))}};
            out.coercible = true;
            break;
        case ExprKind::Bytes: {
            // 0x123 is 0x0123 on the server; SQLite wants whole bytes.
            std::string digits = e.text.size() % 2 ? Cat("0", e.text) : e.text;
            out = {Cat("X'", digits, "'"), SqlType{TypeKind::VarBinary, std::max<int>(1, int(digits.size() / 2))}};
            break;
        }
        case ExprKind::Variable:
            out.sql = VariableParam(e.text, &out.type);
            out.coercible = true;
            break;
        case ExprKind::Column: out = EmitColumn(e, scope); break;
        case ExprKind::Star: Refuse("Incorrect syntax near '*'.");
        case ExprKind::Unary: {
            if (e.text == "NOT") Refuse("Incorrect syntax near the keyword 'NOT'.");
            Emitted v = Value(*e.args[0], scope);
            if (e.text == "~") {  // a bit or a tinyint keeps its type: its ones become zeros and zeros ones
                out = {v.type.kind == TypeKind::Bit       ? Cat("((", v.sql, ") = 0)")
                       : v.type.kind == TypeKind::TinyInt ? Cat("((~ ", v.sql, ") & 255)")
                                                          : Cat("(~ ", v.sql, ")"),
                       v.type};
            } else if (IsIntegerKind(v.type.kind)) {  // -(-2147483648) overflows int
                out = {Cat(names::kArithmetic, "(", QuoteText(Cat("-", std::string(1, FitCode(v.type)))), ", 0, ",
                           v.sql, ")"),
                       v.type};
            } else if (ClassOf(v.type) == TypeClass::Number && !IsExactKind(v.type.kind)) {
                out = {Cat("(- ", v.sql, ")"), v.type};
            } else {
                out = {Call(names::kNegate, {v.sql}), v.type};
            }
            break;
        }
        case ExprKind::Binary: out = EmitChain(e, scope); break;
        case ExprKind::Function: out = EmitFunction(e, scope); break;
        case ExprKind::Cast: {
            Emitted v = Value(*e.args[0], scope);
            out.sql = Converted(v, e.type, e.args.size() > 1 ? Value(*e.args[1], scope).sql : "NULL");
            out.type = e.type;
            if (ClassOf(out.type) == TypeClass::Text && out.type.length == 0) out.type.length = 30;
            break;
        }
        case ExprKind::Case: {
            std::size_t i = e.has_operand ? 1 : 0;
            std::size_t end = e.args.size() - (e.has_else ? 1 : 0);
            // CASE x WHEN … evaluates x once, compared with each WHEN value as = compares them.
            std::vector<Emitted> compared;
            if (e.has_operand) {
                compared.push_back(CollatedValue(*e.args[0], scope));
                for (std::size_t w = i; w + 1 < end; w += 2) compared.push_back(CollatedValue(*e.args[w], scope));
                compared = CommonComparison(std::move(compared));
            }
            const bool text = e.has_operand && ClassOf(compared[0].type) == TypeClass::Text;
            std::string sql = "CASE";
            if (e.has_operand) {
                const std::vector<Emitted> whens(compared.begin() + 1, compared.end());
                sql += Cat(" ",
                           text ? Cat("(", CollatedText(compared[0].sql, CollationAgainstAll(compared[0], whens)), ")")
                                : compared[0].sql);
            }
            bool all_null = !e.has_else || e.args.back()->kind == ExprKind::Null;
            for (std::size_t r = i + 1; r < end; r += 2) all_null = all_null && e.args[r]->kind == ExprKind::Null;
            if (all_null) RefuseAllNullResults();
            SqlType type;
            std::vector<std::string> whens;
            std::vector<Emitted> results;
            for (std::size_t k = 1; i + 1 < end; i += 2, ++k) {
                whens.push_back(e.has_operand ? compared[k].sql : Condition(*e.args[i], scope));
                results.push_back(CollatedValue(*e.args[i + 1], scope));
                type = Dominant(type, results.back().type);
            }
            if (e.has_else) {
                results.push_back(CollatedValue(*e.args.back(), scope));
                type = Dominant(type, results.back().type);
            }
            const ExplicitCollation result_collation = CombinedCollation(results, type);
            for (std::size_t w = 0; w < whens.size(); ++w)
                sql += Cat(" WHEN ", whens[w], " THEN ", Unified(ToMeetingType(results[w], type), type));
            if (e.has_else) sql += Cat(" ELSE ", Unified(ToMeetingType(results.back(), type), type));
            sql += " END";
            out = {std::move(sql), type, result_collation};
            break;
        }
        case ExprKind::Subquery: {
            EmittedQuery q = EmitReadQuery(*e.query, scope);
            if (q.types.size() != 1)
                Refuse(
                    "Only one expression can be specified in the select list when the subquery is not introduced "
                    "with EXISTS.");
            if (q.one_row) {
                out = {Cat("(", q.sql, ")"), q.types[0]};
            } else {
                // SQLite would take the first of several rows; the server refuses them.
                const std::string& name = q.columns[0].name;
                out = {Cat("(SELECT ", Call(names::kSingleValue, {QuoteName(name.empty() ? "#1" : name)}), " FROM (",
                           q.sql, "))"),
                       q.types[0]};
            }
            out.collation = q.labels[0];
            break;
        }
        default: Refuse(fmt::format("Incorrect syntax near '{}'.", e.text.empty() ? std::string("=") : e.text));
    }
    if (e.collate) {
        const bool ignores_accents = IgnoresAccents(*e.collate);
        out.sql = Cat("(", CollatedText(out.sql, OrderedCollation(ignores_accents)), ")");
        out.collation = {*e.collate, ignores_accents};
    }
    RollUp(out);
    return out;
}

void Emitter::RollUp(Emitted& value) const {
    if (!rolled_up_on_) return;
    if (auto rolled = rolled_up_.find(value.sql); rolled != rolled_up_.end()) value.sql = rolled->second.value;
}

std::string Emitter::Condition(const Expr& e, const Scope* scope) {
    switch (e.kind) {
        case ExprKind::And:
        case ExprKind::Or: return EmitLogicalChain(e, scope);
        case ExprKind::Unary:
            if (e.text == "NOT") return Cat("(NOT ", Condition(*e.args[0], scope), ")");
            break;
        case ExprKind::Compare:
            return EmitCompare(e.text, CollatedValue(*e.args[0], scope), CollatedValue(*e.args[1], scope)).sql;
        case ExprKind::IsNull: return Cat("(", Value(*e.args[0], scope).sql, e.negated ? " IS NOT NULL)" : " IS NULL)");
        case ExprKind::Between: {
            std::vector<Emitted> v = CommonComparison(
                {CollatedValue(*e.args[0], scope), CollatedValue(*e.args[1], scope), CollatedValue(*e.args[2], scope)});
            if (ClassOf(v[0].type) != TypeClass::Text)
                return Cat("(", v[0].sql, e.negated ? " NOT BETWEEN " : " BETWEEN ", v[1].sql, " AND ", v[2].sql, ")");
            // The server compares x >= low and x <= high (x < low or x > high when negated), each under the
            // collation of the value and that bound. The collation goes on the value, since SQLite compares
            // under the left operand's before the right one's; bounds of two collations take two comparisons.
            const std::string_view low = ComparedCollation(v[0], v[1], e.negated ? "<" : ">=");
            const std::string_view high = ComparedCollation(v[0], v[2], e.negated ? ">" : "<=");
            if (low == high)
                return Cat("(", CollatedText(v[0].sql, low), e.negated ? " NOT BETWEEN " : " BETWEEN ", v[1].sql,
                           " AND ", v[2].sql, ")");
            return Cat("(", CollatedText(v[0].sql, low), e.negated ? " < " : " >= ", v[1].sql,
                       e.negated ? " OR " : " AND ", CollatedText(v[0].sql, high), e.negated ? " > " : " <= ", v[2].sql,
                       ")");
        }
        case ExprKind::Like: {
            Emitted value = CollatedValue(*e.args[0], scope);
            const Emitted pattern = CollatedValue(*e.args[1], scope);
            const bool accents_ignored =
                ComparedCollation(value, pattern, "like") == names::kAccentInsensitiveCollation;
            const bool escaped = e.args.size() > 2;
            const std::string escape = escaped ? Value(*e.args[2], scope).sql : "NULL";
            // A datetime is matched in its default text form ("Jan  5 2024 12:00AM").
            if (ClassOf(value.type) == TypeClass::Date)
                value = {Converted(value, SqlType{TypeKind::VarChar, 30}), SqlType{TypeKind::VarChar, 30}};
            const bool blank_tail = IsNonUnicodeLike(value.type, pattern.type);
            std::string sql = accents_ignored
                                  ? Call(names::kLike, {value.sql, pattern.sql, escape, blank_tail ? "1" : "0", "1"})
                              : blank_tail ? Call(names::kLike, {value.sql, pattern.sql, escape, "1"})
                              : escaped    ? Call(names::kLike, {value.sql, pattern.sql, escape})
                                           : Call(names::kLike, {value.sql, pattern.sql});
            if (e.negated) return Cat("(NOT ", sql, ")");
            if (escaped || blank_tail || accents_ignored) return sql;
            return ListedNameRanges(session_, e, value.sql, pattern.sql, sql, scope).value_or(sql);
        }
        case ExprKind::InList: {
            std::vector<Emitted> v;
            v.reserve(e.args.size());
            for (const auto& a : e.args) v.push_back(CollatedValue(*a, scope));
            v = CommonComparison(std::move(v));
            const std::vector<Emitted> listed(v.begin() + 1, v.end());
            std::string sql = ClassOf(v[0].type) == TypeClass::Text
                                  ? Cat("(", CollatedText(v[0].sql, CollationAgainstAll(v[0], listed)), ")")
                                  : v[0].sql;
            if (v[0].stored && IsShortLiteralList(listed)) return ComparedOneByOne(sql, listed, e.negated);
            sql += e.negated ? " NOT IN (" : " IN (";
            for (std::size_t i = 1; i < v.size(); ++i) sql += Cat(i > 1 ? ", " : "", v[i].sql);
            return Cat("(", sql, "))");
        }
        case ExprKind::InQuery: {
            if (!e.parts.empty()) return EmitQuantifiedCompare(e, scope);
            EmittedQuery q = EmitReadQuery(*e.query, scope);
            if (q.types.size() != 1)
                Refuse(
                    "Only one expression can be specified in the select list when the subquery is not introduced "
                    "with EXISTS.");
            // The value and the subquery's column read each other as an = comparison of the two does.
            const Emitted given = CollatedValue(*e.args[0], scope);
            const Emitted listed{OutputName(q.columns, 0), q.types[0], q.labels[0]};
            const Emitted v = ComparedBeside(given, listed);
            const Emitted column = ComparedBeside(listed, v);
            std::string left = ClassOf(v.type) == TypeClass::Text
                                   ? Cat("(", CollatedText(v.sql, ComparedCollation(v, column, "=")), ")")
                                   : v.sql;
            std::string right = column.sql == listed.sql ? q.sql : Cat("SELECT ", column.sql, " FROM (", q.sql, ")");
            if ((IsExactKind(v.type.kind) || IsExactKind(column.type.kind)) && v.type != column.type &&
                ClassOf(v.type) == TypeClass::Number && ClassOf(column.type) == TypeClass::Number) {
                // Both sides as their common type, so equal values have equal bytes.
                const SqlType common = Dominant(v.type, column.type);
                left = Unified(v, common);
                right = Cat("SELECT ", Unified(column, common), " FROM (", q.sql, ")");
            }
            return Cat("(", left, " ", e.negated ? "NOT " : "", "IN (", right, "))");
        }
        case ExprKind::Exists: {
            EmittedQuery q = EmitReadQuery(*e.query, scope);
            if (const std::optional<std::string> probe = ListedNameProbe(*e.query, scope))
                return Cat("(CASE WHEN EXISTS (", *probe, ") THEN 1 ELSE EXISTS (", q.sql, ") END)");
            return Cat("(EXISTS (", q.sql, "))");
        }
        default: break;
    }
    Refuse("An expression of non-boolean type specified in a context where a condition is expected.");
}

std::optional<std::string> Emitter::ListedNameProbe(const Query& query, const Scope* scope) {
    listed_name_.reset();
    if (!query.with.empty() || query.cores.size() != 1 || query.offset || query.fetch) return std::nullopt;
    const SelectCore& core = query.cores[0];
    if (core.top || core.into || core.from.size() != 1 || !core.group_by.empty() || core.having || !core.where)
        return std::nullopt;
    const TableRef& source = *core.from[0];
    const Expr& test = *core.where;
    if (source.kind != TableRef::Kind::Named || test.kind != ExprKind::Compare || test.text != "=") return std::nullopt;
    const Expr* column = test.args[0].get();
    const Expr* value = test.args[1].get();
    if (column->kind != ExprKind::Column) std::swap(column, value);
    if (column->kind != ExprKind::Column || column->parts.size() != 1 || !SameName(column->parts[0], "name") ||
        column->collate || value->kind != ExprKind::String || value->collate)
        return std::nullopt;
    const FoundObject list = session_.FindObject(DatabaseOf(source.name), source.name.name);
    const std::optional<std::string> table = list ? session_.ObjectListTable(*list) : std::nullopt;
    if (!table) return std::nullopt;
    const std::string name = CollatedValue(*value, scope).sql;
    // The name is bound as it is written only when the literal stands as its parameter alone.
    if (const auto lifted = literal_params_.find(value->text);
        lifted != literal_params_.end() && name == Cat("?", std::to_string(lifted->second)))
        listed_name_ = ListedNameTest{list->database, std::size_t(lifted->second)};
    return Cat("SELECT 1 FROM ", *table, " WHERE name = ", name);
}

}  // namespace qv::tsql
