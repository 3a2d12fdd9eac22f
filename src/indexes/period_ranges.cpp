#include "indexes/period_ranges.h"

#include "foundation/date_texts.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/text.h"

namespace qv::indexes {

vb::Variant DateOfText(const std::string& day) {
    return vb::CDate(vb::Variant(foundation::GFunStr_FormatDateText(day, true)));
}

std::string CompactDate(const vb::Variant& date) {
    return foundation::GFunStr_NormalizeDate(date);
}

std::string WeekMonday(const std::string& day) {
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
    if (kind == "週") return CompactDate(vb::DateAdd("d", -56, DateOfText(first)));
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
    const vb::Variant base_date = DateOfText(base);
    const vb::Variant next_sunday = vb::DateAdd("d", 8 - vb::Weekday(base_date), base_date);
    return vb::CDbl(next_sunday) <= vb::CDbl(DateOfText(day));
}

}  // namespace qv::indexes
