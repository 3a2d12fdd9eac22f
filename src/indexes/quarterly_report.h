// The quarterly statements report (M145) of a portfolio index, brought up to the newest published
// quarter: every due quarter gets its classic and its IFRS column set, summed from the members'
// statements. Caller's thread; statements run on the query runner's shared connection and yield to the
// message loop.
#pragma once

#include <string>

#include "indexes/index_compile_def.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// Refreshes the M145 rows of the index; always the empty text. A quarter is stored only when every
// statement of both column sets succeeded; otherwise it is logged, nothing more is stored and QueryOk is
// false at the end, so the next refresh starts with that quarter.
std::string Fun_ComputeIndexQuarterlyReport(const IndexCompileDef& definition, ui::ProgressBar& bar, ui::Control& label,
                                            const std::string& caller_id);

}  // namespace qv::indexes
