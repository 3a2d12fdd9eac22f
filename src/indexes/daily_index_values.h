// Brings the daily series of one portfolio index up to date: the row of the current quote day is
// computed again, the days after the last stored day are computed in scratch tables, scaled to the
// stored series and appended in one statement, and then get their indicators. The delete of the current
// day and the append run in one transaction, so a failure or a cancel leaves the series as it was.
// Caller's thread; the day loop yields and reads the cancel flag once per day.
#pragma once

#include <string>

#include "indexes/index_compile_def.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// Returns the SELECT over the series (see IndexSeriesSelect), or the empty text when the run stopped
// early; QueryOk false (with LastQueryError) tells that a statement failed or the definition was refused.
std::string GFunStr_CalcDailyIndexCompilation(const IndexCompileDef& def, const std::string& from_date,
                                              const std::string& to_date, int row_count, ui::ProgressBar& bar,
                                              ui::Control& label);

}  // namespace qv::indexes
