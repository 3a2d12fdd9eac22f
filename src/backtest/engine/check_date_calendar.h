// The check-date calendar of a back-test: the next trading date, the next check date of the decision's
// cycle and the next adjust date of the money simulation's inventory cycle. A cycle counts trading days of
// the sample's quote table or walks the calendar with a calendar rule. One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backtest/engine/backtest_run_inputs.h"

namespace qv::backtest {

// Whether the calendar date (yyyymmdd) matches calendar rule "1" to "4": "1" a ticked weekday box
// (index 0 = Monday, Sunday never), "2" one of the months of `month_list` ("01|03") on the day
// `month_day`, "3" a quarterly-report date, "4" the annual-report date of the date's year.
bool CalendarRuleMatches(const std::string& rule, const std::string& date, const std::vector<bool>& weekday_boxes,
                         const std::string& month_list, const std::string& month_day);

// The next date of a cycle after `date`, strictly after it, or the empty text when there is none.
// Trading-day cycles ("交易日") step 1, 5, 21, 63 or 262 trading days for 日, 週, 月, 季, 年, or
// `specified_days` for 指定, and give the last trading date of the data when fewer remain. Calendar
// cycles ("日曆天") walk the days after `date` to the first match of the rule `unit`, giving up once a
// day after `end_date` has been examined; a match that is no trading date becomes the next trading date
// when the decision's non-trading-day rule is "2". The sample, the weekday boxes and that rule come from
// `inputs`. A failed query leaves QueryOk false and gives the empty text.
std::string FunStr_NextCheckDate(const BacktestRunInputs& inputs, const std::string& kind, const std::string& unit,
                                 const std::string& date, const std::string& end_date, std::int16_t specified_days,
                                 const std::string& month_list, const std::string& month_day);

// The next trading date after `date` (the cycle "交易日" with the unit "日"), or the empty text.
std::string NextTradingDate(const BacktestRunInputs& inputs, const std::string& date);

}  // namespace qv::backtest
