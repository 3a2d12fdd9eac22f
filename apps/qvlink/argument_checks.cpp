// The host program's argument checks (see argument_checks.h).
#include "argument_checks.h"

#include <algorithm>

#include "platform/vb/date_serial.h"
#include "platform/vb/text.h"

namespace qv::app {
namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) {
    int n = 0;
    for (const char c : digits) n = n * 10 + (c - '0');
    return n;
}

bool IsCodeCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string PlainKind(const std::string& kind) {
    return kind.rfind('E', 0) == 0 ? kind.substr(1) : kind;
}

bool IsAcceptedKind(const std::string& kind, std::span<const std::string_view> accepted) {
    return std::find(accepted.begin(), accepted.end(), PlainKind(kind)) != accepted.end();
}

bool IsCalendarDay(std::string_view day) {
    if (day.size() != 8 || !AllDigits(day)) return false;
    const int year = Number(day.substr(0, 4));
    const int month = Number(day.substr(4, 2));
    const int day_of_month = Number(day.substr(6, 2));
    // A day of the calendar comes back as itself; one past its month's end rolls over into another.
    const vb::DateParts parts = vb::PartsFromDayNumber(vb::DayNumber(year, month, day_of_month));
    return year >= 1 && parts.year == year && parts.month == month && parts.day == day_of_month;
}

bool IsReportPeriod(std::string_view date) {
    if (date.empty() || date == "最近一日") return true;
    if (date.size() == 8) return IsCalendarDay(date);
    return (date.size() == 6 || date.size() == 4) && AllDigits(date);
}

std::optional<std::string> QuotedCodeList(std::string_view stocks) {
    std::string list;
    for (std::string code : vb::Split(std::string(stocks), ",")) {
        code = vb::Trim(code);
        if (code.size() >= 2 && code.front() == '\'' && code.back() == '\'') code = code.substr(1, code.size() - 2);
        if (code.empty() || !std::all_of(code.begin(), code.end(), IsCodeCharacter)) return std::nullopt;
        list += (list.empty() ? "'" : ",'") + code + "'";
    }
    if (list.empty()) return std::nullopt;
    return list;
}

}  // namespace qv::app
