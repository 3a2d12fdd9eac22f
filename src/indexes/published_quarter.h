// The publication calendar of quarterly statements: the latest quarter whose statements are out in a
// given month. Statements of a fourth quarter appear only from 2013 on (in March and April of the next
// year); before that a year's last statements are those of its third quarter. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::indexes {

// The quarter ("yyyy0q") published by the month "yyyymm".
std::string FunStr_LatestPublishedQuarter(std::string_view month);

// The same quarter a year earlier: the year minus one, the quarter kept ("2013" "03" gives "201203").
std::string FunStr_YearAgoQuarter(std::string_view q);

}  // namespace qv::indexes
