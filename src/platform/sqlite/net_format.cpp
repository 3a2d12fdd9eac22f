// FORMAT's .NET format strings. Pure; safe on any thread.
#include "platform/sqlite/net_format.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "platform/vb/format.h"

namespace qv::sqlite {
namespace {

// A number as its decimal digits: digits without leading or trailing zeros (empty for zero) and the place of
// the decimal point (how many digits stand before it; may be below 0 or past the digits).
struct Digits {
    bool negative = false;
    std::string digits;
    int point = 0;
    bool IsZero() const { return digits.empty(); }
};

std::optional<Digits> ParseDigits(std::string_view text) {
    Digits d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
    bool seen_point = false, any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            any = true;
            if (c == '0' && d.digits.empty()) {
                if (seen_point) --d.point;
                continue;
            }
            d.digits += c;
            if (!seen_point) ++d.point;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        d.point += std::atoi(std::string(text.substr(i + 1)).c_str());
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
    return d;
}

// Keeps `keep` digits from the first, rounding half away from zero.
void KeepDigits(Digits& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9'; --i) d.digits[static_cast<std::size_t>(i)] = '0';
        if (i < 0) {
            d.digits.insert(0, "1");
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
}

void RoundToDecimals(Digits& d, int decimals) {
    KeepDigits(d, d.point + decimals);
}

std::string IntegerDigits(const Digits& d) {
    std::string out;
    for (int i = 0; i < d.point; ++i)
        out += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
    return out;
}

std::string FractionDigits(const Digits& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int at = d.point + i;
        out += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(at)] : '0';
    }
    return out;
}

// The fixed-point text with `decimals` decimals, grouped in thousands or not, without its sign.
std::string FixedBody(Digits d, int decimals, bool grouped) {
    RoundToDecimals(d, decimals);
    std::string whole = IntegerDigits(d);
    if (whole.empty()) whole = "0";
    std::string out = grouped ? vb::Grouped(whole) : whole;
    if (decimals > 0) out += "." + FractionDigits(d, decimals);
    return out;
}

bool RoundsToZero(Digits d, int decimals) {
    RoundToDecimals(d, decimals);
    return d.IsZero();
}

std::string Exponent(int exponent, char letter, int min_digits, bool plus) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(digits.size()) < min_digits) digits.insert(0, "0");
    return std::string(1, letter) + (exponent < 0 ? "-" : plus ? "+" : "") + digits;
}

// d.ddd…E+xxx with `decimals` digits after the point.
std::string Scientific(Digits d, int decimals, char letter) {
    KeepDigits(d, decimals + 1);
    const int exponent = d.IsZero() ? 0 : d.point - 1;
    std::string out(1, d.IsZero() ? '0' : d.digits[0]);
    if (decimals > 0) {
        out += '.';
        for (int i = 1; i <= decimals; ++i)
            out += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    return out + Exponent(exponent, letter, 3, true);
}

// G: `significant` digits, fixed unless the exponent is below -5 or reaches `significant`.
std::string General(Digits d, int significant, char letter) {
    KeepDigits(d, significant);
    if (d.IsZero()) return "0";
    const int exponent = d.point - 1;
    if (exponent > -5 && exponent < significant) {
        std::string whole = IntegerDigits(d);
        if (whole.empty()) whole = "0";
        const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.point);
        return decimals > 0 ? whole + "." + FractionDigits(d, decimals) : whole;
    }
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + Exponent(exponent, letter == 'g' ? 'e' : 'E', 2, true);
}

std::optional<std::string> StandardNumber(char letter, int precision, const Digits& d, NumberKind kind,
                                          int integer_bytes, std::string_view text, FormatCulture culture) {
    const bool integral = kind == NumberKind::Integer;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    auto signed_text = [&](std::string body, int decimals) {
        return (d.negative && !RoundsToZero(d, decimals) ? "-" : "") + body;
    };
    switch (upper) {
        case 'D': {
            if (!integral) return std::nullopt;
            std::string whole = IntegerDigits(d);
            if (whole.empty()) whole = "0";
            while (static_cast<int>(whole.size()) < precision) whole.insert(0, "0");
            return (d.negative && !d.IsZero() ? "-" : "") + whole;
        }
        case 'X': {
            if (!integral) return std::nullopt;
            long long value = std::atoll(std::string(text).c_str());
            unsigned long long bits = static_cast<unsigned long long>(value);
            if (integer_bytes < 8) bits &= (1ULL << (integer_bytes * 8)) - 1;
            std::string hex = fmt::format(fmt::runtime(letter == 'X' ? "{:X}" : "{:x}"), bits);
            while (static_cast<int>(hex.size()) < precision) hex.insert(0, "0");
            return hex;
        }
        case 'F': {
            const int decimals = precision < 0 ? 2 : precision;
            return signed_text(FixedBody(d, decimals, false), decimals);
        }
        case 'N': {
            const int decimals = precision < 0 ? 2 : precision;
            return signed_text(FixedBody(d, decimals, true), decimals);
        }
        case 'C': {
            const int decimals = precision < 0 ? 2 : precision;
            const std::string symbol = culture == FormatCulture::EnUs ? "$" : "\u00a4";
            return signed_text(symbol + FixedBody(d, decimals, true), decimals);
        }
        case 'P': {
            const int decimals = precision < 0 ? 2 : precision;
            Digits percent = d;
            percent.point += percent.IsZero() ? 0 : 2;
            const std::string mark = culture == FormatCulture::EnUs ? "%" : " %";
            return (d.negative && !RoundsToZero(percent, decimals) ? "-" : "") + FixedBody(percent, decimals, true) +
                   mark;
        }
        case 'E': {
            const int decimals = precision < 0 ? 6 : precision;
            return (d.negative && !d.IsZero() ? "-" : "") + Scientific(d, decimals, letter);
        }
        case 'G':
        case 'R': {
            if (upper == 'R' && kind != NumberKind::Float) return std::nullopt;
            std::string body;
            if (precision > 0 && upper == 'G') {
                body = General(d, precision, letter);
            } else if (kind == NumberKind::Float) {
                body = General(d, 15, letter);
            } else {  // a whole number or a decimal as it is, with its scale
                body = std::string(text.substr(text.starts_with('-') ? 1 : 0));
            }
            return (d.negative && body.find_first_of("123456789") != std::string::npos ? "-" : "") + body;
        }
        default: return std::nullopt;
    }
}

// The sections of a custom pattern split at ';' outside quotes and escapes.
std::vector<std::string> Sections(std::string_view format) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\' && i + 1 < format.size()) {
            out.back() += c;
            out.back() += format[++i];
        } else if (c == '\'' || c == '"') {
            const std::size_t close = format.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? format.size() : close + 1;
            out.back() += format.substr(i, end - i);
            i = end - 1;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::optional<std::string> CustomNumber(const Digits& value, std::string_view format) {
    const std::vector<std::string> sections = Sections(format);
    std::string section = sections[0];
    bool sign = value.negative;
    if (value.negative && sections.size() > 1 && !sections[1].empty()) {
        section = sections[1];
        sign = false;
    } else if (value.IsZero() && sections.size() > 2 && !sections[2].empty()) {
        section = sections[2];
    }
    // The pattern's shape: placeholders before and after the point, grouping, scaling.
    int int_places = 0, first_zero = -1, fraction_places = 0, last_zero = 0, scale = 0, commas_pending = 0;
    bool grouping = false, seen_point = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            i = close == std::string::npos ? section.size() : close;
        } else if (c == '0' || c == '#') {
            if (seen_point) {
                ++fraction_places;
                if (c == '0') last_zero = fraction_places;
            } else {
                if (commas_pending > 0 && int_places > 0) grouping = true;
                commas_pending = 0;
                if (c == '0' && first_zero < 0) first_zero = int_places;
                ++int_places;
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
            scale += commas_pending * 3;  // commas right before the point divide by 1,000 each
            commas_pending = 0;
        } else if (c == ',' && !seen_point) {
            ++commas_pending;
        } else if (c == '%') {
            scale -= 2;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                   std::string_view("+-0").find(section[i + 1]) != std::string_view::npos) {
            return std::nullopt;  // scientific custom patterns are not written by this engine
        }
    }
    if (!seen_point) scale += commas_pending * 3;
    Digits d = value;
    if (!d.IsZero()) d.point -= scale;
    RoundToDecimals(d, fraction_places);
    const int min_int = first_zero < 0 ? 0 : int_places - first_zero;
    std::string whole = IntegerDigits(d);
    while (static_cast<int>(whole.size()) < min_int) whole.insert(0, "0");
    std::string fraction = FractionDigits(d, fraction_places);
    while (static_cast<int>(fraction.size()) > last_zero && fraction.back() == '0') fraction.pop_back();
    if (grouping) whole = vb::Grouped(whole);

    std::string out = sign && !d.IsZero() ? "-" : "";
    int int_seen = 0, fraction_seen = 0;
    seen_point = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '\\') {
            if (i + 1 < section.size()) out += section[++i];
        } else if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            const std::size_t end = close == std::string::npos ? section.size() : close;
            out += section.substr(i + 1, end - i - 1);
            i = end;
        } else if ((c == '0' || c == '#') && !seen_point) {
            if (grouping) {
                if (int_seen == 0) out += whole;
            } else {
                // The first placeholder takes every digit the pattern has no place for.
                const int at = static_cast<int>(whole.size()) - int_places + int_seen;
                if (int_seen == 0 && at > 0) out += whole.substr(0, static_cast<std::size_t>(at));
                if (at >= 0) out += whole[static_cast<std::size_t>(at)];
            }
            ++int_seen;
        } else if (c == '0' || c == '#') {
            if (fraction_seen < static_cast<int>(fraction.size()))
                out += fraction[static_cast<std::size_t>(fraction_seen)];
            ++fraction_seen;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
            if (int_seen == 0 && int_places == 0 && !whole.empty()) out += whole;
            if (!fraction.empty()) out += '.';
        } else if (c != ',') {
            out += c;
        }
    }
    return out;
}

// A standard format: one letter and at most two digits of precision.
bool IsStandard(std::string_view format, char& letter, int& precision) {
    if (format.empty() || format.size() > 3 || !std::isalpha(static_cast<unsigned char>(format[0]))) return false;
    for (std::size_t i = 1; i < format.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(format[i]))) return false;
    letter = format[0];
    precision = format.size() > 1 ? std::atoi(std::string(format.substr(1)).c_str()) : -1;
    return true;
}

std::string Padded(std::int64_t value, int width) {
    return fmt::format("{:0{}}", value, width);
}

// The seven fractional digits of a moment's second.
std::string SevenDigits(const SqlDateTime& moment) {
    return Padded(moment.ms % 1000 * 10'000 + moment.sub, 7);
}

// Length of the run of `c` starting at `i`.
int RunLength(std::string_view f, std::size_t i) {
    std::size_t j = i;
    while (j < f.size() && f[j] == f[i]) ++j;
    return static_cast<int>(j - i);
}

// Copies a quoted literal or an escaped character at `i` to `out`; false for an unclosed quote.
bool CopyLiteral(std::string_view f, std::size_t& i, std::string& out) {
    if (f[i] == '\\') {
        if (i + 1 >= f.size()) return false;
        out += f[++i];
        return true;
    }
    const std::size_t close = f.find(f[i], i + 1);
    if (close == std::string_view::npos) return false;
    out += f.substr(i + 1, close - i - 1);
    i = close;
    return true;
}

std::optional<std::string> CustomMoment(const SqlDateTime& moment, std::string_view f) {
    const CivilDate c = ToCivil(moment);
    const std::string month_name = DateNameText(DatePart::Month, moment);
    const std::string day_name = DateNameText(DatePart::Weekday, moment);
    const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char ch = f[i];
        const int n = RunLength(f, i);
        auto number = [&](std::int64_t value, int max_width) {
            out += n == 1 ? std::to_string(value) : Padded(value, std::min(n, max_width));
        };
        switch (ch) {
            case 'd':
                if (n <= 2)
                    number(c.day, 2);
                else
                    out += n == 3 ? day_name.substr(0, 3) : day_name;
                break;
            case 'M':
                if (n <= 2)
                    number(c.month, 2);
                else
                    out += n == 3 ? month_name.substr(0, 3) : month_name;
                break;
            case 'y':
                if (n <= 2)
                    number(c.year % 100, 2);
                else
                    out += Padded(c.year, n);
                break;
            case 'h': number(hour12, 2); break;
            case 'H': number(c.hour, 2); break;
            case 'm': number(c.minute, 2); break;
            case 's': number(c.second, 2); break;
            case 'f':
            case 'F': {
                if (n > 7) return std::nullopt;
                std::string digits = SevenDigits(moment).substr(0, static_cast<std::size_t>(n));
                if (ch == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't': out += n == 1 ? (c.hour < 12 ? "A" : "P") : (c.hour < 12 ? "AM" : "PM"); break;
            case 'g': out += "A.D."; break;
            case 'K': break;
            case 'z': return std::nullopt;  // the value holds no offset from UTC
            case '%': break;                // "%d": one letter read as a custom pattern
            case '\\':
            case '\'':
            case '"':
                if (!CopyLiteral(f, i, out)) return std::nullopt;
                continue;
            default: out.append(static_cast<std::size_t>(n), ch); break;
        }
        i += static_cast<std::size_t>(n) - 1;
    }
    return out;
}

// The pattern of a standard date and time format; empty for a letter that names none.
std::string_view StandardMomentPattern(char letter, FormatCulture culture) {
    const bool us = culture == FormatCulture::EnUs;
    switch (letter) {
        case 'd': return us ? "M/d/yyyy" : "MM/dd/yyyy";
        case 'D': return us ? "dddd, MMMM d, yyyy" : "dddd, dd MMMM yyyy";
        case 't': return us ? "h:mm tt" : "HH:mm";
        case 'T': return us ? "h:mm:ss tt" : "HH:mm:ss";
        case 'f': return us ? "dddd, MMMM d, yyyy h:mm tt" : "dddd, dd MMMM yyyy HH:mm";
        case 'F':
        case 'U': return us ? "dddd, MMMM d, yyyy h:mm:ss tt" : "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return us ? "M/d/yyyy h:mm tt" : "MM/dd/yyyy HH:mm";
        case 'G': return us ? "M/d/yyyy h:mm:ss tt" : "MM/dd/yyyy HH:mm:ss";
        case 'm':
        case 'M': return us ? "MMMM d" : "MMMM dd";
        case 'y':
        case 'Y': return us ? "MMMM yyyy" : "yyyy MMMM";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'o':
        case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff";
        case 'r':
        case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        default: return {};
    }
}

}  // namespace

std::optional<std::string> FormatNumber(std::string_view number, NumberKind kind, int integer_bytes,
                                        std::string_view format, FormatCulture culture) {
    const auto digits = ParseDigits(number);
    if (!digits) return std::nullopt;
    char letter = 0;
    int precision = -1;
    if (IsStandard(format, letter, precision))
        return StandardNumber(letter, precision, *digits, kind, integer_bytes, number, culture);
    if (format.empty()) return StandardNumber('G', -1, *digits, kind, integer_bytes, number, culture);
    return CustomNumber(*digits, format);
}

std::optional<std::string> FormatMoment(const SqlDateTime& moment, std::string_view format, FormatCulture culture) {
    if (format.size() == 1) {
        const std::string_view pattern = StandardMomentPattern(format[0], culture);
        if (pattern.empty()) return std::nullopt;
        return CustomMoment(moment, pattern);
    }
    return CustomMoment(moment, format.empty() ? StandardMomentPattern('G', culture) : format);
}

std::optional<std::string> FormatTimeSpan(const SqlDateTime& moment, std::string_view format) {
    const CivilDate c = ToCivil(moment);
    const std::string fraction = SevenDigits(moment);
    const bool any_fraction = fraction != "0000000";
    if (format.empty() || format == "c" || format == "t" || format == "T")
        return Padded(c.hour, 2) + ":" + Padded(c.minute, 2) + ":" + Padded(c.second, 2) +
               (any_fraction ? "." + fraction : "");
    if (format == "g") {
        std::string trimmed = fraction;
        while (!trimmed.empty() && trimmed.back() == '0') trimmed.pop_back();
        return std::to_string(c.hour) + ":" + Padded(c.minute, 2) + ":" + Padded(c.second, 2) +
               (trimmed.empty() ? "" : "." + trimmed);
    }
    if (format == "G")
        return "0:" + Padded(c.hour, 2) + ":" + Padded(c.minute, 2) + ":" + Padded(c.second, 2) + "." + fraction;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        const int n = RunLength(format, i);
        auto number = [&](std::int64_t value, int max_width) {
            if (n > max_width) return false;
            out += Padded(value, n);
            return true;
        };
        bool ok = true;
        switch (ch) {
            case 'd': ok = number(0, 8); break;
            case 'h': ok = number(c.hour, 2); break;
            case 'm': ok = number(c.minute, 2); break;
            case 's': ok = number(c.second, 2); break;
            case 'f':
            case 'F': {
                if (n > 7) return std::nullopt;
                std::string digits = fraction.substr(0, static_cast<std::size_t>(n));
                if (ch == 'F')
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                out += digits;
                break;
            }
            case '%': break;
            case '\\':
            case '\'':
            case '"':
                if (!CopyLiteral(format, i, out)) return std::nullopt;
                continue;
            default: return std::nullopt;  // a time span takes no unescaped literal
        }
        if (!ok) return std::nullopt;
        i += static_cast<std::size_t>(n) - 1;
    }
    return out;
}

}  // namespace qv::sqlite
