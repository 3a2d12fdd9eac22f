// The trading days of the sample market: weekdays less a fixed holiday table (New Year, the Lunar New
// Year block, 02-28, 04-04/05, 05-01, Dragon Boat, Mid-Autumn, 10-10 and one typhoon closure). Dates are
// whole numbers yyyymmdd. Pure; safe on any thread.
#pragma once

#include <vector>

namespace qv::sampledb {

// Every trading day from `first` to `last` (both yyyymmdd, inclusive), ascending.
std::vector<int> TradingDays(int first, int last);

// Whether `date` (yyyymmdd) is a trading day.
bool IsTradingDay(int date);

// Days since 1970-01-01 of a yyyymmdd date, and back; the weekday (0 Sunday … 6 Saturday).
int DayNumber(int date);
int DateOfDayNumber(int day_number);
int Weekday(int date);

}  // namespace qv::sampledb
