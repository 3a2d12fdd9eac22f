// Date arithmetic of the index series on eight-digit date texts: the Monday of a day's week, the
// nine-week and nine-month windows of the weekly indicators, and whole weeks between two days. Pure
// apart from the locale's date separator; any thread.
#pragma once

#include <array>
#include <string>

#include "qvlink/variant.h"

namespace qv::indexes {

// An eight-digit date text as a date, and a date as eight digits.
vb::Variant DateOfText(const std::string& day);
std::string CompactDate(const vb::Variant& date);

// The Monday of the day's Sunday-to-Saturday week, counted as d - (weekday - 2) with Sunday = 1, so a
// Sunday gives the following Monday.
std::string WeekMonday(const std::string& day);

// Kind "週": {"(日期 >= 'S') AND (日期 <= 'd')" with S the Monday eight weeks before d's week, the Monday
// of d's week}; kind "月": the same window over nine months, and the first day of d's month; any other
// kind: two empty texts.
std::array<std::string, 2> GFunStr_PeriodDateRange(const std::string& day, const std::string& kind);

// The first day S of the window of element 0 above: the Monday eight weeks before the day's week ("週"),
// the first of the month eight months before the day's ("月"); empty for any other kind.
std::string PeriodWindowStart(const std::string& day, const std::string& kind);

// True when a Sunday lies after `base` and on or before `day`.
bool SundayBetween(const std::string& base, const std::string& day);

}  // namespace qv::indexes
