#include "indexes/period_ranges.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "foundation/date_texts.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/dates.h"
#include "platform/vb/padded_digits.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

// The eight-digit text of a day number (days since 1899-12-30); a year outside 0-9999 as fmt's "{:04}" writes
// it.
std::string DayText(long number) {
    const vb::DateParts parts = vb::PartsFromDayNumber(number);
    char text[vb::kDateTimeTextRoom];
    char* at = vb::PutZeroPadded(text, parts.year, 4);
    at = vb::PutZeroPadded(at, parts.month, 2);
    return std::string(text, vb::PutZeroPadded(at, parts.day, 2));
}

// The day number of an eight-digit text of a real date from the year 1000 on; none for any other text,
// which takes the road through the date functions. The week arithmetic of the series' days is counted on
// these numbers rather than by turning every text into a date and back.
std::optional<long> PlainDay(const std::string& day) {
    if (day.size() != 8 || !std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::string_view digits(day);
    const int year = vb::DigitsValue(digits.substr(0, 4)), month = vb::DigitsValue(digits.substr(4, 2)),
              date = vb::DigitsValue(digits.substr(6, 2));
    if (year < 1000 || month < 1 || month > 12 || date < 1) return std::nullopt;
    const long number = vb::DayNumber(year, month, date);
    // A day past the end of its month counts on into the next: its day number is another date's.
    const vb::DateParts parts = vb::PartsFromDayNumber(number);
    if (parts.year != year || parts.month != month || parts.day != date) return std::nullopt;
    return number;
}

}  // namespace

vb::Variant DateOfText(const std::string& day) {
    return vb::CDate(vb::Variant(foundation::GFunStr_FormatDateText(day, true)));
}

std::string CompactDate(const vb::Variant& date) {
    return foundation::GFunStr_NormalizeDate(date);
}

std::string WeekMonday(const std::string& day) {
    if (const std::optional<long> number = PlainDay(day))
        return DayText(*number - (vb::SundayBasedWeekday(*number) - 2));
    const vb::Variant date = DateOfText(day);
    return CompactDate(vb::DateAdd("d", -(vb::Weekday(date) - 2), date));
}

namespace {

// The first day of the day's week ("週") or month ("月"); empty for any other kind.
std::string PeriodFirstDay(const std::string& day, const std::string& kind) {
    if (kind == "週") return WeekMonday(day);
    if (kind == "月") return vb::Left(CompactDate(DateOfText(day)), 6) + "01";
    return "";
}

}  // namespace

std::string PeriodWindowStart(const std::string& day, const std::string& kind) {
    const std::string first = PeriodFirstDay(day, kind);
    if (kind == "週") {
        if (const std::optional<long> number = PlainDay(first)) return DayText(*number - 56);
        return CompactDate(vb::DateAdd("d", -56, DateOfText(first)));
    }
    if (kind == "月") return vb::Left(CompactDate(vb::DateAdd("m", -8, DateOfText(first))), 6) + "01";
    return "";
}

std::array<std::string, 2> GFunStr_PeriodDateRange(const std::string& day, const std::string& kind) {
    std::array<std::string, 2> range;
    range[1] = PeriodFirstDay(day, kind);
    if (range[1].empty()) return range;
    range[0] = "(日期 >= '" + PeriodWindowStart(day, kind) + "') AND (日期 <= '" + day + "')";
    return range;
}

bool SundayBetween(const std::string& base, const std::string& day) {
    const std::optional<long> base_number = PlainDay(base), day_number = PlainDay(day);
    if (base_number && day_number) return *base_number + (8 - vb::SundayBasedWeekday(*base_number)) <= *day_number;
    const vb::Variant base_date = DateOfText(base);
    const vb::Variant next_sunday = vb::DateAdd("d", 8 - vb::Weekday(base_date), base_date);
    return vb::CDbl(next_sunday) <= vb::CDbl(DateOfText(day));
}

}  // namespace qv::indexes
