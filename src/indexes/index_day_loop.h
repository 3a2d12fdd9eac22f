// The day loop of an index's daily values: one pass per day of the day table S, computing the day's raw
// and adjusted close (fixed sample: weighted member sums with coefficients for members that join or
// leave; dynamic sample: the members' average or market-value-weighted change) and adding the day to
// the value table V. Caller's thread; it yields on each day and stops when the cancel flag reads "2".
#pragma once

#include <string>
#include <vector>

#include "indexes/index_compile_def.h"
#include "qvlink/recordset.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

struct DayLoopInput {
    const IndexCompileDef& def;
    std::string series;             // the series table T
    std::string weight_expression;  // E: "[股本(百萬)]*[權重]" or "[權重]"
    std::string resume_day;         // the last stored day, or the base date
};

struct DayLoopOutcome {
    bool failed = false;             // a statement failed (QueryOk false)
    bool cancelled = false;          // the cancel flag stopped the loop
    std::string last_day;            // 日期 of the last day processed
    std::vector<std::string> dates;  // the days whose indicators are due
};

// Walks the rows of S (`days`, in date order) and adds one row per day to V through `values`.
DayLoopOutcome RunIndexDayLoop(const DayLoopInput& input, ado::Recordset& days, ado::Recordset& values,
                               ui::ProgressBar& bar, ui::Control& label);

// The member table of a dynamic sample: the scratch table "日指數股票代號暫存表".
std::string SampleMembersTable();

}  // namespace qv::indexes
