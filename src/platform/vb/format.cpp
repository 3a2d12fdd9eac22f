// Format: choosing between named, number, date and text patterns, and writing numbers by pattern
// (sections "positive;negative;zero", placeholders 0 and #, grouping ",", "%", "E+00"). Digits come
// from the number's 15-digit decimal form, rounded half away from zero. Pure; safe on any thread.
#include "platform/vb/format.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "platform/vb/ascii.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/text.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

// Calls `each(index, char)` for every character of the pattern outside quotes and escapes, and
// `literal(text)` for quoted or escaped text.
template <typename Each, typename Literal>
void WalkPattern(std::string_view pattern, Each each, Literal literal) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '"') {
            const auto close = pattern.find('"', i + 1);
            const auto end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end;
        } else if (pattern[i] == '\\') {
            if (i + 1 < pattern.size()) {
                const std::size_t length = utf8::CharLength(pattern, i + 1);
                literal(pattern.substr(i + 1, length));
                i += length;
            }
        } else {
            each(i, pattern[i]);
        }
    }
}

enum class PatternKind { Number, Date, Text };

PatternKind KindOf(std::string_view pattern) {
    bool number = false, date = false;
    WalkPattern(
        pattern,
        [&](std::size_t, char c) {
            if (c == '0' || c == '#') number = true;
            if (std::string_view("ymdhnswqctYMDHNSWQCT").find(c) != std::string_view::npos) date = true;
        },
        [](std::string_view) {});
    if (number) return PatternKind::Number;
    if (date) return PatternKind::Date;
    return PatternKind::Text;
}

// Splits at ";" outside literals.
std::vector<std::string> Sections(std::string_view pattern) {
    std::vector<std::size_t> cuts;
    WalkPattern(
        pattern,
        [&](std::size_t i, char c) {
            if (c == ';') cuts.push_back(i);
        },
        [](std::string_view) {});
    std::vector<std::string> sections;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        sections.emplace_back(pattern.substr(from, cut - from));
        from = cut + 1;
    }
    sections.emplace_back(pattern.substr(from));
    return sections;
}

// A non-negative number as decimal digits: value = 0.digits × 10^point.
struct Digits {
    std::string digits;  // 15 significant digits, or "" for zero
    int point = 0;
};

Digits DigitsOf(double value) {
    if (value == 0.0) return {};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits += *p;
    }
    return {digits, std::atoi(p + 1) + 1};
}

// Whole and fraction digits rounded half away from zero to `decimals` places.
std::pair<std::string, std::string> Rounded(Digits d, int decimals) {
    const int keep = d.point + decimals;
    std::string kept;
    if (keep >= 0 && !d.digits.empty()) {
        kept = d.digits.substr(0, static_cast<std::size_t>(std::min<int>(keep, static_cast<int>(d.digits.size()))));
        const bool up = keep < static_cast<int>(d.digits.size()) && d.digits[static_cast<std::size_t>(keep)] >= '5';
        kept.append(static_cast<std::size_t>(keep) - kept.size(), '0');
        if (up) {
            int i = static_cast<int>(kept.size()) - 1;
            for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) kept[static_cast<std::size_t>(i)] = '0';
            if (i >= 0)
                ++kept[static_cast<std::size_t>(i)];
            else {
                kept.insert(kept.begin(), '1');
                ++d.point;
            }
        }
    } else {
        kept.assign(static_cast<std::size_t>(std::max(keep, 0)), '0');
    }
    // kept holds point + decimals digits (after a carry, one more whole digit).
    const int whole_count = static_cast<int>(kept.size()) - decimals;
    std::string whole = whole_count > 0 ? kept.substr(0, static_cast<std::size_t>(whole_count)) : "";
    std::string fraction = whole_count >= 0 ? kept.substr(static_cast<std::size_t>(whole_count))
                                            : std::string(static_cast<std::size_t>(-whole_count), '0') + kept;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    return {whole, fraction};
}

struct Token {
    enum Kind { Zero, Hash, Point, Comma, Percent, Exponent, Literal } kind;
    std::string text;          // Literal
    bool always_sign = false;  // Exponent: "E+" rather than "E-"
};

std::vector<Token> NumberTokens(std::string_view section) {
    std::vector<Token> tokens;
    WalkPattern(
        section,
        [&](std::size_t i, char c) {
            switch (c) {
                case '0': tokens.push_back({Token::Zero, {}}); return;
                case '#': tokens.push_back({Token::Hash, {}}); return;
                case '.': tokens.push_back({Token::Point, {}}); return;
                case ',': tokens.push_back({Token::Comma, {}}); return;
                case '%': tokens.push_back({Token::Percent, {}}); return;
                case '+':
                case '-':
                    if (!tokens.empty() && tokens.back().kind == Token::Literal &&
                        (tokens.back().text == "E" || tokens.back().text == "e") && i > 0 &&
                        (section[i - 1] == 'E' || section[i - 1] == 'e')) {
                        tokens.back() = {Token::Exponent, tokens.back().text, c == '+'};
                        return;
                    }
                    break;
                default: break;
            }
            tokens.push_back({Token::Literal, std::string(1, c)});
        },
        [&](std::string_view text) {
            tokens.push_back({Token::Literal, std::string(text)});
        });
    return tokens;
}

// Writes a non-negative value by one section's tokens.
std::string WriteSection(double value, const std::vector<Token>& tokens) {
    std::size_t point_at = tokens.size(), exponent_at = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Point && point_at == tokens.size() && exponent_at == tokens.size()) point_at = i;
        if (tokens[i].kind == Token::Exponent && exponent_at == tokens.size()) exponent_at = i;
    }
    const std::size_t whole_end = std::min(point_at, exponent_at);
    auto is_digit = [](const Token& t) { return t.kind == Token::Zero || t.kind == Token::Hash; };
    std::vector<std::size_t> whole_slots, fraction_slots, exponent_slots;
    bool percent = false, grouping = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Percent) percent = true;
        if (!is_digit(tokens[i])) continue;
        if (i < whole_end)
            whole_slots.push_back(i);
        else if (i < exponent_at)
            fraction_slots.push_back(i);
        else
            exponent_slots.push_back(i);
    }
    for (std::size_t i = 0; i < whole_end; ++i) {
        const bool between_digits = !whole_slots.empty() && i > whole_slots.front() && i < whole_slots.back();
        if (tokens[i].kind == Token::Comma && between_digits) grouping = true;
    }
    if (percent) value *= 100.0;

    const int decimals = static_cast<int>(fraction_slots.size());
    int exponent = 0;
    Digits digits = DigitsOf(value);
    if (exponent_at != tokens.size() && !digits.digits.empty()) {
        const int whole_places = std::max<int>(1, static_cast<int>(whole_slots.size()));
        exponent = digits.point - whole_places;
        digits.point = whole_places;
        // When rounding carries into a new whole digit, the exponent grows by one.
        if (static_cast<int>(Rounded(digits, decimals).first.size()) > whole_places) {
            ++exponent;
            digits.point = whole_places - 1;
        }
    }
    auto [whole, fraction] = Rounded(digits, decimals);

    // Whole part: right-aligned into the slots; the leftmost slot takes any extra digits, and a slot
    // without a digit shows "0" for a "0" placeholder and nothing for "#".
    std::vector<std::string> slot_text(tokens.size());
    if (!whole_slots.empty()) {
        const std::size_t count = whole_slots.size();
        const std::size_t extra = whole.size() > count ? whole.size() - count : 0;
        const std::size_t empty = whole.size() < count ? count - whole.size() : 0;
        std::size_t next = 0;
        for (std::size_t k = 0; k < count; ++k) {
            std::string& text = slot_text[whole_slots[k]];
            if (k < empty) {
                if (tokens[whole_slots[k]].kind == Token::Zero) text.assign(1, '0');
                continue;
            }
            const std::size_t take = k == 0 ? extra + 1 : 1;
            text = whole.substr(next, take);
            next += take;
        }
        if (grouping) {
            std::string all;
            for (const std::size_t i : whole_slots) all += std::exchange(slot_text[i], {});
            slot_text[whole_slots.front()] = Grouped(all);
        }
    }
    // Fraction: trailing zeros disappear where their placeholder is "#".
    std::size_t shown = fraction.size();
    while (shown > 0 && fraction[shown - 1] == '0' && tokens[fraction_slots[shown - 1]].kind == Token::Hash) --shown;
    for (std::size_t k = 0; k < shown; ++k) slot_text[fraction_slots[k]] = std::string(1, fraction[k]);
    // Exponent digits: at least as many as its "0" placeholders.
    if (exponent_at != tokens.size()) {
        std::string text = std::to_string(std::abs(exponent));
        std::size_t min_digits = 0;
        for (const std::size_t i : exponent_slots) min_digits += tokens[i].kind == Token::Zero;
        if (text.size() < min_digits) text.insert(0, min_digits - text.size(), '0');
        const std::string sign = exponent < 0 ? "-" : (tokens[exponent_at].always_sign ? "+" : "");
        slot_text[exponent_at] = tokens[exponent_at].text + sign;
        if (!exponent_slots.empty()) slot_text[exponent_slots.front()] = text;
    }

    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i].kind) {
            case Token::Zero:
            case Token::Hash:
            case Token::Exponent: out += slot_text[i]; break;
            case Token::Point: out += i == point_at ? "." : ""; break;
            case Token::Comma: break;
            case Token::Percent: out += '%'; break;
            case Token::Literal: out += tokens[i].text; break;
        }
    }
    return out;
}

bool IsAllZero(double value, const std::vector<Token>& tokens) {
    const std::string text = WriteSection(std::fabs(value), tokens);
    for (const char c : text) {
        if (c >= '1' && c <= '9') return false;
    }
    return true;
}

// Text patterns: "@" a character or a blank, "&" a character or nothing, filled from the right;
// "<" and ">" turn the result to lower or upper case.
std::string FormatText(std::string_view text, std::string_view pattern) {
    std::vector<std::pair<char, std::string>> parts;  // placeholder char, or 0 with literal text
    bool lower = false, upper = false;
    WalkPattern(
        pattern,
        [&](std::size_t, char c) {
            if (c == '@' || c == '&')
                parts.emplace_back(c, "");
            else if (c == '<')
                lower = true;
            else if (c == '>')
                upper = true;
            else if (c != '!')
                parts.emplace_back(0, std::string(1, c));
        },
        [&](std::string_view literal) { parts.emplace_back(0, std::string(literal)); });
    std::u32string chars = utf8::DecodeAll(text);
    std::size_t slots = 0;
    for (const auto& [kind, literal] : parts) slots += kind != 0;
    std::string out;
    if (slots == 0) out = text;
    std::size_t next = 0;
    const std::size_t missing = slots > chars.size() ? slots - chars.size() : 0;
    std::size_t slot = 0;
    for (const auto& [kind, literal] : parts) {
        if (slots == 0) break;
        if (kind == 0) {
            out += literal;
            continue;
        }
        if (slot < missing) {
            if (kind == '@') out += ' ';
        } else {
            const std::size_t take = slot == missing ? chars.size() - (slots - missing) + 1 : 1;
            out += utf8::Encode(std::u32string_view(chars).substr(next, take));
            next += take;
        }
        ++slot;
    }
    if (upper) return UCase(out);
    if (lower) return LCase(out);
    return out;
}

std::optional<std::string> NamedFormat(const Variant& value, std::string_view pattern) {
    const std::string name = ascii::Lower(pattern);
    auto number = [&](std::string_view p) { return FormatNumber(CDbl(value), p); };
    auto serial = [&] { return CDate(value).Double(); };
    auto flag = [&](const char* yes, const char* no) { return std::string(CDbl(value) != 0.0 ? yes : no); };
    if (name == "general number") {
        return value.Type() == VarType::Single ? SingleText(value.Single()) : NumberText(CDbl(value));
    }
    if (name == "currency") return number("NT$#,##0.00;-NT$#,##0.00");
    if (name == "fixed") return number("0.00");
    if (name == "standard") return number("#,##0.00");
    if (name == "percent") return number("0.00%");
    if (name == "scientific") return number("0.00E+00");
    if (name == "yes/no") return flag("Yes", "No");
    if (name == "true/false") return flag("True", "False");
    if (name == "on/off") return flag("On", "Off");
    if (name == "general date") return GeneralDateText(serial());
    if (name == "long date") return FormatDate(serial(), "dddddd");
    if (name == "medium date" || name == "short date") return ShortDateText(serial());
    if (name == "long time") return LongTimeText(serial());
    if (name == "medium time") return FormatDate(serial(), "AMPM hh:nn");
    if (name == "short time") return FormatDate(serial(), "hh:nn");
    return std::nullopt;
}

}  // namespace

std::string Grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string FormatNumber(double value, std::string_view pattern) {
    const std::vector<std::string> sections = Sections(pattern);
    const std::vector<Token> first = NumberTokens(sections[0]);
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        return WriteSection(-value, NumberTokens(sections[1]));
    }
    if (value == 0.0 && sections.size() >= 3 && !sections[2].empty()) {
        return WriteSection(0.0, NumberTokens(sections[2]));
    }
    const std::string text = WriteSection(std::fabs(value), first);
    // A negative number that rounds to nothing but zeros carries no sign.
    return value < 0 && !IsAllZero(value, first) ? "-" + text : text;
}

std::string Format(const Variant& value, std::string_view pattern) {
    if (value.IsNull() || value.IsEmpty()) return "";
    if (value.IsObject()) Raise(13);
    if (pattern.empty()) return CStr(value);
    if (auto named = NamedFormat(value, pattern)) return *named;
    const PatternKind kind = KindOf(pattern);
    if (value.IsString()) {
        if (kind == PatternKind::Text) return FormatText(value.Str(), pattern);
        std::optional<double> number;
        if (IsNumeric(value))
            number = CDbl(value);
        else if (IsDate(value))
            number = CDate(value).Double();
        if (!number) return value.Str();
        return kind == PatternKind::Date ? FormatDate(CDate(Variant(*number)).Double(), pattern)
                                         : FormatNumber(*number, pattern);
    }
    switch (kind) {
        case PatternKind::Date: return FormatDate(CDate(value).Double(), pattern);
        case PatternKind::Number: {
            // A Single is formatted from its own 7 digits, so 2.675 stays 2.675 and not 2.67499995.
            if (value.Type() == VarType::Single) {
                return FormatNumber(CDbl(Variant(SingleText(value.Single()))), pattern);
            }
            return FormatNumber(CDbl(value), pattern);
        }
        case PatternKind::Text: return FormatText(CStr(value), pattern);
    }
    return CStr(value);
}

}  // namespace qv::vb
