// The indicator pass of an index's daily series: for every newly appended day, in ascending order, the
// twenty indicator columns computed from the rows already stored and written with one UPDATE, so the
// next day reads what the day before wrote; and the SELECT over the series that a compilation returns.
// Caller's thread; it yields through the progress bar's steps.
#pragma once

#include <string>
#include <vector>

#include "indexes/index_compile_def.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// Computes and writes the indicators of `dates` (ascending) in `table`. False when an UPDATE failed
// (the later days stay without indicators); an error raised by the K or D calculators, or by the
// columns' statements, leaves the pass.
bool IndicatorPass(const IndexCompileDef& def, const std::string& table, const std::vector<std::string>& dates,
                   ui::ProgressBar& bar, ui::Control& label);

// The SELECT of the index's series: every row between the dates when both are given, else the newest
// `row_count` rows, newest first.
std::string IndexSeriesSelect(const IndexCompileDef& def, const std::string& table, const std::string& from_date,
                              const std::string& to_date, int row_count);

}  // namespace qv::indexes
