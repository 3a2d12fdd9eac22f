// The summary row of a decision in the table of code B050: the descriptive values taken from the
// wizard, written with the figures the report filled in, one row per condition number. Caller's thread,
// through the query runner's shared connection.
#pragma once

#include "backtest/records/decision_save_state.h"

namespace qv::backtest {

// The 42 column names of the summary row, in element order.
const std::array<const char*, 42>& DecisionSummaryColumns();

// Sets elements 0 (server year), 1 (saved number), 6 (sample name), 7 (side), 9 (turnover cost), 12
// (cycle) and 13 (one-price exclusion) and writes the row of the saved number: a new row, or the stored
// row updated. Elements without a value leave their column as it was. Nothing is written when the row
// cannot be opened. The result is always false; callers go on either way.
bool Fun_SaveDecisionSummary(DecisionSaveState& state);

}  // namespace qv::backtest
