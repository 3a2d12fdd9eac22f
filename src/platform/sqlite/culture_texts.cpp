// PARSE's en-US reading of numbers and dates (see culture_texts.h). Pure; any thread.
#include "platform/sqlite/culture_texts.h"

#include <array>

#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace {

using tsql::TypeKind;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// What the number styles allow besides digits and one decimal point.
struct NumberStyle {
    bool thousands = false;  // group separators in the whole part
    bool trailing_sign = false;
    bool parentheses = false;  // (12.5) is negative
    bool currency = false;     // a leading or trailing $
    bool exponent = false;
};

std::optional<std::string> NumberText(std::string_view text, const NumberStyle& style, bool whole) {
    text = Trimmed(text);
    bool negative = false, signed_ = false;
    auto take_currency = [&] {
        if (style.currency && !text.empty() && text.front() == '$') text = Trimmed(text.substr(1));
        if (style.currency && !text.empty() && text.back() == '$') text = Trimmed(text.substr(0, text.size() - 1));
    };
    take_currency();
    if (style.parentheses && text.size() > 1 && text.front() == '(' && text.back() == ')') {
        negative = signed_ = true;
        text = Trimmed(text.substr(1, text.size() - 2));
        take_currency();
    }
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (signed_) return std::nullopt;
        negative = text.front() == '-';
        signed_ = true;
        text = Trimmed(text.substr(1));
        take_currency();
    }
    if (style.trailing_sign && !text.empty() && (text.back() == '-' || text.back() == '+')) {
        if (signed_) return std::nullopt;
        negative = text.back() == '-';
        text = Trimmed(text.substr(0, text.size() - 1));
        take_currency();
    }
    std::string digits, fraction, exponent;
    std::size_t i = 0;
    for (; i < text.size() && (IsDigit(text[i]) || (style.thousands && text[i] == ',' && !digits.empty())); ++i)
        if (text[i] != ',') digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i) fraction += text[i];
    if (digits.empty() && fraction.empty()) return std::nullopt;
    if (style.exponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        exponent.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent += text[i++];
        const std::size_t start = exponent.size();
        for (; i < text.size() && IsDigit(text[i]); ++i) exponent += text[i];
        if (exponent.size() == start) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    if (whole) {
        // An integer type takes a fraction of zeros only.
        if (fraction.find_first_not_of('0') != std::string::npos) return std::nullopt;
        fraction.clear();
    }
    std::string out = negative ? "-" : "";
    out += digits.empty() ? "0" : digits;
    if (!fraction.empty()) out += "." + fraction;
    return out + exponent;
}

// A date's text without a leading day of the week ("Monday, 13 December 2010" → "13 December 2010").
std::string WithoutDayName(std::string_view text) {
    static constexpr std::array<std::string_view, 7> kDays = {"monday", "tuesday",  "wednesday", "thursday",
                                                              "friday", "saturday", "sunday"};
    text = Trimmed(text);
    const std::string lower = vb::ascii::Lower(std::string(text));
    for (std::string_view day : kDays) {
        for (const std::size_t length : {day.size(), std::size_t(3)}) {
            if (lower.compare(0, length, day.substr(0, length)) != 0) continue;
            std::string_view rest = text.substr(length);
            if (!rest.empty() && rest.front() != ',' && rest.front() != ' ') continue;
            rest = Trimmed(rest);
            if (!rest.empty() && rest.front() == ',') rest = Trimmed(rest.substr(1));
            return std::string(rest);
        }
    }
    return std::string(text);
}

}  // namespace

std::optional<std::string> CultureText(std::string_view written, TypeKind kind) {
    switch (kind) {
        case TypeKind::TinyInt:
        case TypeKind::SmallInt:
        case TypeKind::Int:
        case TypeKind::BigInt: return NumberText(written, {.thousands = true, .trailing_sign = true}, true);
        case TypeKind::Decimal: return NumberText(written, {.thousands = true, .trailing_sign = true}, false);
        case TypeKind::Money:
        case TypeKind::SmallMoney:
            return NumberText(written,
                              {.thousands = true, .trailing_sign = true, .parentheses = true, .currency = true}, false);
        case TypeKind::Float:
        case TypeKind::Real: return NumberText(written, {.exponent = true}, false);
        case TypeKind::Date:
        case TypeKind::Time:
        case TypeKind::DateTime:
        case TypeKind::SmallDateTime:
        case TypeKind::DateTime2: return WithoutDayName(written);
        default: return std::nullopt;
    }
}

}  // namespace qv::sqlite
