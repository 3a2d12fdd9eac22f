// Reads a decision off the wizard's pages into the plain structs the back-test takes: its settings row
// (every column as the wizard stores it), the run inputs that have no column, and the strategy settings
// the screening of each check date reads. The pages are read as they stand; nothing is changed except
// the check-period unit, which is read from its controls first. User-interface thread only.
#pragma once

#include <string>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/records/backtest_settings_record.h"
#include "screening/strategy_groups.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// The settings row of decision `condition_id`; columns a setting leaves unwritten keep their defaults.
backtest::BacktestSettingsRecord FunRec_ReadBacktestSettings(Frm歷史報酬分析精靈& wizard,
                                                             const std::string& condition_id);

// The settings row and the wizard's values without a column, for a run of the opened decision.
backtest::BacktestRunInputs FunRec_ReadBacktestRunInputs(Frm歷史報酬分析精靈& wizard);

// The strategy groups of both sides as the screening evaluates them.
screening::StrategySettings FunRec_ReadStrategySettings(Frm歷史報酬分析精靈& wizard);

}  // namespace qv::wizard
