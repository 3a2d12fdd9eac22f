// Whole calendar days between two eight-digit date texts (yyyymmdd), as the report and the trades count
// them. Pure apart from the locale's date separator; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace qv::backtest {

// The absolute number of days from `first` to `last`. Raises 13 when a text is not a date.
std::int32_t DaysBetween(const std::string& first, const std::string& last);

}  // namespace qv::backtest
