// Checks of stored field-condition settings (see field_settings.h).
#include "screening/field_settings.h"

#include <regex>

#include "platform/vb/text.h"
#include "screening/field_frame.h"

namespace qv::screening {
namespace {

[[noreturn]] void Refuse(const std::string& reason) {
    throw FieldConditionRefusal(kFieldSettingError, reason);
}

bool IsPeriod(const std::string& text) {
    static const std::regex digits(R"(\s*\d+\s*)");
    return std::regex_match(text, digits);
}

}  // namespace

std::string FunStr_CheckedNumber(const std::string& value) {
    static const std::regex number(R"([+-]?(\d+(\.\d*)?|\.\d+))");
    const std::string trimmed = vb::Trim(value);
    if (!std::regex_match(trimmed, number)) Refuse("比較數值不是數字：" + value);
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
    static const std::regex digits(R"(\d{1,9})");
    if (!std::regex_match(trimmed, digits)) Refuse("期間不是數字：" + text);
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
    static const std::regex literal(R"(\s*('\d+'|\d+)\s*)");
    std::vector<std::string> list = vb::Split(periods, ",");
    if (list.empty()) Refuse("期間沒有期別");
    for (const std::string& period : list) {
        if (!std::regex_match(period, literal)) Refuse("期間不是期別：" + periods);
    }
    return list;
}

}  // namespace qv::screening
