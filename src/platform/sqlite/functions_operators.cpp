// The T-SQL operators as SQLite functions: + - * / % & | ^ by the operands' run-time types (texts join,
// numbers add, a datetime moves by days) with the integer overflow of the result's type, comparison
// with the server's conversions, LIKE patterns.
// NULL propagates. Connection's thread only.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/function_support.h"
#include "platform/sqlite/functions.h"
#include "platform/sqlite/sql_datetime.h"
#include "platform/sqlite/utf8_text.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/unicode.h"
#include "platform/vb/utf8.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

using Kind = SqlValue::Kind;

constexpr std::string_view kBigInt = "bigint";
constexpr std::string_view kReal = "real";

[[noreturn]] void Overflow(std::string_view type) {
    throw ConversionError("Arithmetic overflow error converting expression to data type " + std::string(type) + ".");
}

// Both operands as numbers of one kind: a text operand is read as the other operand's kind.
void Numeric(SqlValue& a, SqlValue& b) {
    if (a.kind == Kind::Text && b.kind == Kind::Text) {
        a = NumberForOperator(a, Kind::Real);
        b = NumberForOperator(b, Kind::Real);
    } else if (a.kind == Kind::Text) {
        a = NumberForOperator(a, b.kind);
    } else if (b.kind == Kind::Text) {
        b = NumberForOperator(b, a.kind);
    }
}

// Exact values meet exact values and integers exactly; a real makes the operation a real one.
bool BothExact(const SqlValue& a, const SqlValue& b) {
    return (a.kind == Kind::Exact || b.kind == Kind::Exact) && a.kind != Kind::Real && b.kind != Kind::Real;
}

// + - * / % of two numbers; integers stay integers and an integer result past 64 bits raises the
// overflow error of `type` (the T-SQL type of the result); a result past the float's range, or past the
// real's when `type` is real, raises that type's.
SqlValue Arithmetic(char op, SqlValue a, SqlValue b, std::string_view type) {
    Numeric(a, b);
    if (BothExact(a, b)) return SqlValue::Exact(tsql::ExactArithmetic(op, ExactOf(a), ExactOf(b)));
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
        std::int64_t r = 0;
        switch (op) {
            case '+':
                if (__builtin_add_overflow(a.integer, b.integer, &r)) Overflow(type);
                return SqlValue::Int(r);
            case '-':
                if (__builtin_sub_overflow(a.integer, b.integer, &r)) Overflow(type);
                return SqlValue::Int(r);
            case '*':
                if (__builtin_mul_overflow(a.integer, b.integer, &r)) Overflow(type);
                return SqlValue::Int(r);
            default:
                if (b.integer == 0) throw ConversionError(std::string(kDivideByZero));
                if (b.integer == -1) {
                    if (op == '%') return SqlValue::Int(0);
                    if (a.integer == INT64_MIN) Overflow(type);
                    return SqlValue::Int(-a.integer);
                }
                return SqlValue::Int(op == '/' ? a.integer / b.integer : a.integer % b.integer);
        }
    }
    const double x = a.AsDouble(), y = b.AsDouble();
    double r = 0;
    switch (op) {
        case '+': r = x + y; break;
        case '-': r = x - y; break;
        case '*': r = x * y; break;
        default:
            if (y == 0.0) throw ConversionError(std::string(kDivideByZero));
            r = op == '/' ? x / y : std::fmod(x, y);
    }
    if (type == kReal) {
        // A real result is the 32-bit float the server computes, not the double of the same operands.
        if (!(std::fabs(r) <= std::numeric_limits<float>::max())) Overflow(kReal);
        return SqlValue::Dbl(static_cast<float>(r));
    }
    if (!std::isfinite(r)) Overflow("float");
    return SqlValue::Dbl(r);
}

// An operand of & | ^ as a 64-bit integer (text is read as an int, a real is cut to its whole part).
std::int64_t BitOperand(const SqlValue& v) {
    if (v.kind == Kind::Text) return NumberForOperator(v, Kind::Integer).integer;
    if (v.kind == Kind::Integer) return v.integer;
    if (!(v.real > -9223372036854775808.0 && v.real < 9223372036854775808.0)) Overflow(kBigInt);
    return static_cast<std::int64_t>(v.real);
}

bool IsDate(const SqlValue& v) {
    return v.kind == Kind::Text && IsStoredDateTime(v.text);
}

// datetime ± number of days (fractions are times of day).
SqlValue MoveDate(const SqlValue& date, const SqlValue& days, int sign) {
    SqlValue n = days.kind == Kind::Text ? NumberForOperator(days, Kind::Real) : days;
    const SqlDateTime moment = *ParseDateTime(date.text);
    const double serial = static_cast<double>(moment.day) + static_cast<double>(moment.ms) / 86'400'000.0;
    const double moved = serial + sign * n.AsDouble();
    if (!InDatetimeRange(moved))
        throw ConversionError("Arithmetic overflow error converting expression to data type datetime.");
    return SqlValue::Str(StoredText(FromDayNumber(moved)));
}

// One operator of T-SQL on two values that are not NULL, by their run-time types: texts join, a
// datetime moves by days, otherwise numbers.
SqlValue Operate(char op, SqlValue a, SqlValue b, std::string_view type) {
    switch (op) {
        case '+':
            if (IsDate(a) && b.IsNumber()) return MoveDate(a, b, 1);
            if (IsDate(b) && a.IsNumber()) return MoveDate(b, a, 1);
            if (a.kind == Kind::Text && b.kind == Kind::Text) {
                a.text += b.text;
                return a;
            }
            break;
        case '-':
            if (IsDate(a) && b.IsNumber()) return MoveDate(a, b, -1);
            if (IsDate(a) && IsDate(b)) {  // datetime - datetime is the distance as a datetime after day 0
                const SqlDateTime x = *ParseDateTime(a.text), y = *ParseDateTime(b.text);
                const double days =
                    static_cast<double>(x.day - y.day) + static_cast<double>(x.ms - y.ms) / 86'400'000.0;
                if (!InDatetimeRange(days))
                    throw ConversionError("Arithmetic overflow error converting expression to data type datetime.");
                return SqlValue::Str(StoredText(FromDayNumber(days)));
            }
            break;
        case '&': return SqlValue::Int(BitOperand(a) & BitOperand(b));
        case '|': return SqlValue::Int(BitOperand(a) | BitOperand(b));
        case '^': return SqlValue::Int(BitOperand(a) ^ BitOperand(b));
        default: break;
    }
    return Arithmetic(op, std::move(a), std::move(b), type);
}

// The name and range of the integer type a tsql_arith step's result must fit, by its code.
struct IntegerRange {
    std::string_view name;
    std::int64_t low, high;
};

std::optional<IntegerRange> RangeOfFit(char fit) {
    switch (fit) {
        case 'i': return IntegerRange{"int", INT32_MIN, INT32_MAX};
        case 's': return IntegerRange{"smallint", INT16_MIN, INT16_MAX};
        case 't': return IntegerRange{"tinyint", 0, UINT8_MAX};
        default: return std::nullopt;
    }
}

// tsql_arith(steps, t0, t1, …): t0 op1 t1 op2 t2 … from left to right. `steps` holds two characters
// per operator: the operator (+ - * / % & | ^) and the type its result must fit ('i' int, 's' smallint,
// 't' tinyint, 'b' bigint, 'r' real, 'n' none of these). Any NULL term makes the result NULL.
SqlValue Chain(const FunctionCall& call) {
    const std::string steps = TextOf(call.Arg(0));
    if (call.Count() < 2 || steps.size() != 2 * static_cast<std::size_t>(call.Count() - 2))
        throw ConversionError("tsql_arith: the operators do not match the operands.");
    if (call.AnyNull()) return {};
    SqlValue acc = call.Arg(1);
    for (std::size_t i = 0; i < steps.size(); i += 2) {
        const char op = steps[i], fit = steps[i + 1];
        if (std::string_view("+-*/%&|^").find(op) == std::string_view::npos)
            throw ConversionError("tsql_arith: unknown operator.");
        const std::optional<IntegerRange> range = RangeOfFit(fit);
        const std::string_view type = range ? range->name : fit == 'r' ? kReal : kBigInt;
        acc = Operate(op, std::move(acc), call.Arg(static_cast<int>(i / 2) + 2), type);
        if (range && acc.kind == Kind::Integer && (acc.integer < range->low || acc.integer > range->high))
            Overflow(type);
    }
    return acc;
}

SqlValue Negate(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    SqlValue a = call.Arg(0);
    if (a.kind == Kind::Text) a = NumberForOperator(a, Kind::Integer);
    if (a.kind == Kind::Integer) {
        if (a.integer == INT64_MIN) Overflow(kBigInt);
        return SqlValue::Int(-a.integer);
    }
    if (a.kind == Kind::Exact) return SqlValue::Exact(tsql::Negated(a.exact));
    return SqlValue::Dbl(-a.real);
}

int Sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

SqlValue Compare(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    SqlValue a = call.Arg(0), b = call.Arg(1);
    if (a.kind == Kind::Text && b.kind == Kind::Text)
        return SqlValue::Int(Sign(CollateTexts(call.Connection(), a.text, b.text)));
    if (IsDate(a) || IsDate(b)) {  // a number against a datetime compares as days since 1900-01-01
        auto days = [](const SqlValue& v) {
            if (v.kind != Kind::Text) return v.AsDouble();
            const SqlDateTime m = *ParseDateTime(v.text);
            return static_cast<double>(m.day) + static_cast<double>(m.ms) / 86'400'000.0;
        };
        return SqlValue::Int(Sign(days(a) - days(b)));
    }
    Numeric(a, b);
    if (a.kind == Kind::Integer && b.kind == Kind::Integer)
        return SqlValue::Int(a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0);
    if (BothExact(a, b)) return SqlValue::Int(tsql::CompareExact(ExactOf(a), ExactOf(b)));
    return SqlValue::Int(Sign(a.AsDouble() - b.AsDouble()));
}

// One element of a LIKE pattern.
struct PatternItem {
    enum class Kind { Char, Any, Many, Set } kind = Kind::Char;
    char32_t c = 0;
    std::u32string set;  // pairs (low, high)
    bool negated = false;
};

std::vector<PatternItem> CompilePattern(const std::u32string& p, std::optional<char32_t> escape) {
    std::vector<PatternItem> items;
    for (std::size_t i = 0; i < p.size(); ++i) {
        PatternItem item;
        const char32_t c = p[i];
        if (escape && c == *escape && i + 1 < p.size()) {
            item.c = p[++i];
        } else if (c == U'%') {
            item.kind = PatternItem::Kind::Many;
        } else if (c == U'_') {
            item.kind = PatternItem::Kind::Any;
        } else if (c == U'[' && p.find(U']', i + 1) != std::u32string::npos && p[i + 1] != U']') {
            const std::size_t close = p.find(U']', i + 1);
            std::size_t j = i + 1;
            item.kind = PatternItem::Kind::Set;
            if (p[j] == U'^' && j + 1 < close) {
                item.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                if (j + 2 < close && p[j + 1] == U'-') {
                    item.set += p[j];
                    item.set += p[j + 2];
                    j += 2;
                } else {
                    item.set += p[j];
                    item.set += p[j];
                }
            }
            i = close;
        } else {
            item.c = c;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Whether items[pi…] match s[si…]; with `blank_tail`, trailing blanks of s may stay unmatched.
bool Matches(const std::vector<PatternItem>& items, std::size_t pi, const std::u32string& s, std::size_t si,
             bool blank_tail) {
    while (pi < items.size()) {
        const PatternItem& item = items[pi];
        if (item.kind == PatternItem::Kind::Many) {
            while (pi < items.size() && items[pi].kind == PatternItem::Kind::Many) ++pi;
            if (pi == items.size()) return true;
            for (std::size_t k = si; k <= s.size(); ++k)
                if (Matches(items, pi, s, k, blank_tail)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        const char32_t c = s[si];
        bool ok = true;
        if (item.kind == PatternItem::Kind::Char) {
            ok = item.c == c;
        } else if (item.kind == PatternItem::Kind::Set) {
            bool in = false;
            for (std::size_t k = 0; k + 1 < item.set.size(); k += 2)
                in = in || (c >= item.set[k] && c <= item.set[k + 1]);
            ok = in != item.negated;
        }
        if (!ok) return false;
        ++pi;
        ++si;
    }
    if (blank_tail) return s.find_first_not_of(U' ', si) == std::u32string::npos;
    return si == s.size();
}

struct CompiledPattern {
    std::optional<char32_t> escape;
    bool accents_ignored = false;
    std::vector<PatternItem> items;
    std::size_t lead = 0;  // the items at the start that are single characters
};

// A text as LIKE compares it: case folded, and without accents when they do not count.
std::u32string LikeText(std::string_view text, bool accents_ignored) {
    std::u32string folded = FoldCase(vb::utf8::DecodeAll(text));
    return accents_ignored ? WithoutAccents(folded) : folded;
}

CompiledPattern CompileLikePattern(std::string_view pattern, std::optional<char32_t> escape, bool accents_ignored) {
    CompiledPattern compiled{escape, accents_ignored, CompilePattern(LikeText(pattern, accents_ignored), escape)};
    // A set of one character alone (the [_] that keeps an underscore literal) matches what that character does.
    for (PatternItem& item : compiled.items) {
        if (item.kind == PatternItem::Kind::Set && !item.negated && item.set.size() == 2 &&
            item.set[0] == item.set[1]) {
            item.kind = PatternItem::Kind::Char;
            item.c = item.set[0];
            item.set.clear();
        }
    }
    // A value's leading characters are told from its bytes only where accents count (see FailsLead).
    while (!accents_ignored && compiled.lead < compiled.items.size() &&
           compiled.items[compiled.lead].kind == PatternItem::Kind::Char)
        ++compiled.lead;
    return compiled;
}

// The patterns this thread compiled last: a statement run again (the listing of scratch tables at the end of
// each call, a kept reading checked again) asks for the same ones, and compiling one costs more than the rows
// it turns away.
std::shared_ptr<const CompiledPattern> RecentLikePattern(std::string_view pattern, std::optional<char32_t> escape,
                                                         bool accents_ignored) {
    struct Recent {
        std::string pattern;
        std::shared_ptr<const CompiledPattern> compiled;
    };
    constexpr std::size_t kRecentPatterns = 8;
    thread_local std::vector<Recent> recent;
    for (const Recent& r : recent)
        if (r.pattern == pattern && r.compiled->escape == escape && r.compiled->accents_ignored == accents_ignored)
            return r.compiled;
    if (recent.size() == kRecentPatterns) recent.erase(recent.begin());
    recent.push_back({std::string(pattern),
                      std::make_shared<const CompiledPattern>(CompileLikePattern(pattern, escape, accents_ignored))});
    return recent.back().compiled;
}

// The pattern kept with the statement for argument 1 of the call; nothing before the first row.
const CompiledPattern* KeptPattern(sqlite3_context* context) {
    const auto* held = static_cast<const std::shared_ptr<const CompiledPattern>*>(sqlite3_get_auxdata(context, 1));
    return held ? held->get() : nullptr;
}

// Whether the characters of `value` from its start, folded, fail the single characters that lead the pattern:
// then the value cannot match, whatever follows, and it need not be decoded and folded whole.
bool FailsLead(const CompiledPattern& pattern, std::string_view value) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < pattern.lead; ++i) {
        if (pos >= value.size()) return true;
        // An ASCII byte is its own character, whose folding is its lower case.
        const auto byte = static_cast<unsigned char>(value[pos]);
        if (byte < 0x80) {
            if (vb::unicode::ToLower(byte) != pattern.items[i].c) return true;
            ++pos;
            continue;
        }
        if (FoldChar(vb::utf8::Decode(value, pos)) != pattern.items[i].c) return true;
        pos += vb::utf8::CharLength(value, pos);
    }
    return false;
}

SqlValue Like(const FunctionCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) return {};
    std::optional<char32_t> escape;
    if (call.Count() > 2 && !call.IsNull(2)) {
        const std::u32string e = vb::utf8::DecodeAll(TextOf(call.Arg(2)));
        if (!e.empty()) escape = e[0];
    }
    const bool accents_ignored = call.Count() > 4 && call.Int(4) != 0;
    // A constant pattern is compiled once per statement and kept with it.
    const CompiledPattern* kept = KeptPattern(call.Raw());
    std::shared_ptr<const CompiledPattern> compiled;
    if (!kept || kept->escape != escape || kept->accents_ignored != accents_ignored) {
        compiled = RecentLikePattern(TextOf(call.Arg(1)), escape, accents_ignored);
        kept = compiled.get();
        sqlite3_set_auxdata(call.Raw(), 1, new std::shared_ptr<const CompiledPattern>(compiled),
                            [](void* p) { delete static_cast<std::shared_ptr<const CompiledPattern>*>(p); });
    }
    // A text is read where SQLite holds it; any other value as T-SQL writes it.
    const bool held = sqlite3_value_type(call.RawArg(0)) == SQLITE_TEXT;
    const std::string written = held ? std::string() : TextOf(call.Arg(0));
    const std::string_view text = held ? HeldText(call.RawArg(0)) : std::string_view(written);
    if (FailsLead(*kept, text)) return SqlValue::Int(0);
    const std::u32string value = LikeText(text, accents_ignored);
    const bool blank_tail = call.Count() > 3 && call.Int(3) != 0;
    return SqlValue::Int(Matches(kept->items, 0, value, 0, blank_tail) ? 1 : 0);
}

// A bound, in SQLite's NOCASE order, of the texts a LIKE pattern of two arguments can match, so that a
// name column indexed in that order (the catalogue's) is read by ranges, not row by row. Let L be the pattern's
// leading single characters, folded, up to the first one beyond ASCII. A matching text's first |L| characters
// fold to L. When they are all ASCII, whose folding is NOCASE's (A-Z to a-z), the text begins with L under
// NOCASE: L <= text < L[0]+1. When the first one beyond ASCII is the text's first character, its lead byte is
// at least 0xC2: text >= "\x80". When it comes at k > 0, the text begins with L[0..k) under NOCASE and its
// byte k (0x80 or more) passes L's ASCII one there: L < text < L[0]+1. So every match lies in
// [bound 0, bound 1) or from bound 2 on: bound 0 is L, bound 1 L[0]+1 ("\x80" for an empty L, the two
// ranges then covering every text), bound 2 "\x80". L[0]+1 read under NOCASE is never below itself.
std::string LikeBoundOf(std::string_view pattern, std::int64_t which) {
    const std::shared_ptr<const CompiledPattern> compiled = RecentLikePattern(pattern, std::nullopt, false);
    std::string lead;
    for (std::size_t i = 0; i < compiled->lead && compiled->items[i].c < 0x80; ++i)
        lead += static_cast<char>(compiled->items[i].c);
    if (which == 0) return lead;
    if (which == 1 && !lead.empty()) return std::string(1, static_cast<char>(lead[0] + 1));
    return std::string(1, '\x80');
}

SqlValue LikeBoundOfCall(const FunctionCall& call) {
    return call.AnyNull() ? SqlValue() : SqlValue::Str(LikeBoundOf(TextOf(call.Arg(0)), call.Int(1)));
}

// The bound as SQLite calls it: a text pattern is read where SQLite holds it, any other value as T-SQL writes it.
void LikeBound(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_INTEGER)
        return Invoke<LikeBoundOfCall>(context, argc, argv);
    try {
        const std::string bound = LikeBoundOf(HeldText(argv[0]), sqlite3_value_int64(argv[1]));
        sqlite3_result_text(context, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// LIKE of two arguments as SQLite calls it: a text whose leading characters already fail the pattern kept
// with the statement is answered 0 straight from the bytes SQLite holds, without the values being read
// for the general path; a catalogue listing by name prefix meets that text on almost every row. Anything
// else (a NULL, a value that is not text, a pattern not yet kept) takes the general path.
void LikeOfTwo(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const CompiledPattern* kept = KeptPattern(context);
        if (kept && !kept->escape && !kept->accents_ignored && FailsLead(*kept, HeldText(argv[0]))) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    Invoke<Like>(context, argc, argv);
}

// PATINDEX: the position from which the pattern matches the rest of the text (a leading % lets it start
// anywhere), 0 when it matches nowhere; letters compare ignoring case as LIKE does.
SqlValue PatIndex(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    // With a third argument 1 accents do not count either; the text keeps its positions.
    const bool accents_ignored = call.Count() > 2 && call.Int(2) != 0;
    const std::vector<PatternItem> items = CompilePattern(LikeText(TextOf(call.Arg(0)), accents_ignored), std::nullopt);
    const std::u32string folded = FoldCase(vb::utf8::DecodeAll(TextOf(call.Arg(1))));
    const std::u32string value = accents_ignored ? WithoutAccentsInPlace(folded) : folded;
    std::size_t first = 0;
    while (first < items.size() && items[first].kind == PatternItem::Kind::Many) ++first;
    if (first == 0) return SqlValue::Int(Matches(items, 0, value, 0, false) ? 1 : 0);
    if (first == items.size()) return SqlValue::Int(value.empty() ? 0 : 1);
    for (std::size_t k = 0; k < value.size(); ++k)
        if (Matches(items, first, value, k, false)) return SqlValue::Int(static_cast<std::int64_t>(k) + 1);
    return SqlValue::Int(0);
}

constexpr ScalarSpec kSpecs[] = {
    {names::kArithmetic, -1, Invoke<Chain>}, {names::kNegate, 1, Invoke<Negate>},
    {names::kCompare, 2, Invoke<Compare>},   {names::kLike, 2, LikeOfTwo},
    {names::kLike, 3, Invoke<Like>},         {names::kLike, 4, Invoke<Like>},
    {names::kLike, 5, Invoke<Like>},         {names::kPatIndex, 2, Invoke<PatIndex>},
    {names::kPatIndex, 3, Invoke<PatIndex>}, {names::kLikeBound, 2, LikeBound},
};

}  // namespace

void RegisterOperatorFunctions(sqlite3* db, ConnectionContext* context) {
    RegisterScalars(db, context, kSpecs);
}

}  // namespace qv::sqlite
