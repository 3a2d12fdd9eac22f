// The per-day input of an index's daily values: for a fixed sample the members' weighted price sums,
// turnover, volume, market value and capital of every quote day, for a dynamic sample the bare trading
// days, saved into the scratch table S one calendar month per statement. Caller's thread; it yields
// around each month.
#pragma once

#include <string>

#include "indexes/index_compile_def.h"

namespace qv::ui {
class Control;
}

namespace qv::indexes {

// The call's scratch table of `suffix`: this computer, "_temp", the call's server time, the suffix.
std::string IndexScratchTable(const std::string& suffix);

// The names of the weights table W and the day table S.
std::string WeightsTable();
std::string DaySumsTable();

// Fills S with the quote days from `start_date` to `end_date` (the first window is a whole month, so it
// may reach past `end_date`). False when a month could not be saved.
bool GFun_BuildIndexValueTempTable(const IndexCompileDef& def, const std::string& start_date,
                                   const std::string& end_date, ui::Control& label);

}  // namespace qv::indexes
