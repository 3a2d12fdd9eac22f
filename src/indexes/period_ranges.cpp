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

std::array<std::string, 2> GFunStr_PeriodDateRange(const std::string& day, const std::string& kind) {
    std::string start;
    std::array<std::string, 2> range;
    if (kind == "週") {
        range[1] = WeekMonday(day);
        start = CompactDate(vb::DateAdd("d", -56, DateOfText(range[1])));
    } else if (kind == "月") {
        range[1] = vb::Left(CompactDate(DateOfText(day)), 6) + "01";
        start = vb::Left(CompactDate(vb::DateAdd("m", -8, DateOfText(range[1]))), 6) + "01";
    } else {
        return range;
    }
    range[0] = "(日期 >= '" + start + "') AND (日期 <= '" + day + "')";
    return range;
}

bool SundayBetween(const std::string& base, const std::string& day) {
    const vb::Variant base_date = DateOfText(base);
    const vb::Variant next_sunday = vb::DateAdd("d", 8 - vb::Weekday(base_date), base_date);
    return vb::CDbl(next_sunday) <= vb::CDbl(DateOfText(day));
}

}  // namespace qv::indexes
