// Checks of stored field-condition settings (see field_settings.h).
#include "screening/field_settings.h"

#include <string_view>

#include "platform/vb/text.h"
#include "screening/field_frame.h"

namespace qv::screening {
namespace {

[[noreturn]] void Refuse(const std::string& reason) {
    throw FieldConditionRefusal(kFieldSettingError, reason);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// How many ASCII digits `text` starts with.
std::size_t LeadingDigits(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) ++count;
    return count;
}

// Whether `text` is one or more ASCII digits and nothing else.
bool IsDigits(std::string_view text) {
    return !text.empty() && LeadingDigits(text) == text.size();
}

// `text` without the blanks, tabs and line breaks around it.
std::string_view WithoutSpaceAround(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// An optional sign, then digits with an optional decimal point among or after them, or a point and digits.
bool IsPlainDecimal(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    const std::size_t whole = LeadingDigits(text);
    text.remove_prefix(whole);
    if (text.empty()) return whole > 0;
    if (text[0] != '.') return false;
    text.remove_prefix(1);
    const std::size_t fraction = LeadingDigits(text);
    return (whole > 0 || fraction > 0) && fraction == text.size();
}

bool IsPeriod(std::string_view text) {
    return IsDigits(WithoutSpaceAround(text));
}

// A period as a literal: digits, or digits between single quotes, apart from spaces around.
bool IsLiteralPeriod(std::string_view text) {
    const std::string_view period = WithoutSpaceAround(text);
    if (period.size() >= 2 && period.front() == '\'' && period.back() == '\'')
        return IsDigits(period.substr(1, period.size() - 2));
    return IsDigits(period);
}

}  // namespace

std::string FunStr_CheckedNumber(const std::string& value) {
    const std::string trimmed = vb::Trim(value);
    if (!IsPlainDecimal(trimmed)) Refuse("比較數值不是數字：" + value);
    return trimmed;
}

std::string FunStr_NegatedNumber(const std::string& value) {
    const std::string number = FunStr_CheckedNumber(value);
    if (number.find_first_of("123456789") == std::string::npos) return "0";
    if (number[0] == '-') return number.substr(1);
    if (number[0] == '+') return "-" + number.substr(1);
    return "-" + number;
}

long FunLng_CheckedCount(const std::string& text) {
    const std::string trimmed = vb::Trim(text);
    if (trimmed.empty()) return 0;
    if (!IsDigits(trimmed) || trimmed.size() > 9) Refuse("期間不是數字：" + text);
    return std::stol(trimmed);
}

std::string FunStr_QuotedPeriodList(const std::string& periods) {
    std::string list;
    for (const std::string& item : vb::Split(periods, ",")) {
        const std::string period = vb::Trim(vb::Replace(item, "'", ""));
        if (!IsPeriod(period)) Refuse("期間不是期別：" + periods);
        list += (list.empty() ? "'" : ",'") + period + "'";
    }
    if (list.empty()) Refuse("期間沒有期別");
    return list;
}

std::vector<std::string> FunAry_ListedPeriods(const std::string& periods) {
    std::vector<std::string> list = vb::Split(vb::Replace(periods, "'", ""), ",");
    if (list.empty()) Refuse("期間沒有期別");
    for (const std::string& period : list) {
        if (!IsPeriod(period)) Refuse("期間不是期別：" + periods);
    }
    return list;
}

std::vector<std::string> FunAry_LiteralPeriods(const std::string& periods) {
    std::vector<std::string> list = vb::Split(periods, ",");
    if (list.empty()) Refuse("期間沒有期別");
    for (const std::string& period : list) {
        if (!IsLiteralPeriod(period)) Refuse("期間不是期別：" + periods);
    }
    return list;
}

}  // namespace qv::screening
