// The stored form of a decision's settings: the settings row of the table of code A049 written from a
// BacktestSettingsRecord through single-row storage and read back, and the builders of the list columns
// (the strategy groups' "|"-lists, the holding-ratio grids' ";"-lists) and of the cycle text. Caller's
// thread, through the query runner's shared connection.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "backtest/records/backtest_settings_record.h"
#include "screening/strategy_groups.h"

namespace qv::backtest {

// One data row of a holding-ratio grid: 選取 ("★" when marked), 條件編號, the ratios while the condition
// holds and otherwise, 條件哪一面.
struct HoldingRatioGridRow {
    std::string Selected, ConditionId, MetRatio, UnmetRatio, Face;
};

// The ";"-lists of the marked rows of a grid (empty when no row is marked).
struct HoldingRatioGridLists {
    std::string ConditionIds, MetRatios, UnmetRatios, Faces;
};

HoldingRatioGridLists Sub_CollectHoldingRatioGrid(const std::vector<HoldingRatioGridRow>& rows);

// The "|"-lists of the seven per-group values of the groups a side includes (elements 0 to 6: event,
// its face, buy condition, its face, sell condition, its face, sample), then the flag texts "True" or
// "False" of its show-event and show-sample boxes.
std::array<std::string, 9> Fun_JoinEnabledGroupSettings(const screening::StrategySide& side);

// Fills the strategy-group columns of `record` from the groups: the long columns from the main set, the
// short columns from the short set in "多空雙向" with separate strategies, or from the main set in "作空".
void Sub_SetStrategyGroupColumns(BacktestSettingsRecord& record, const screening::StrategySettings& strategies);

// The cycle text stored with the decision's summary: "交易日/月", "日曆天/每週1|3" …
std::string FunStr_CycleText(const BacktestSettingsRecord& record);

// Writes the settings row of `condition_id` (a new row when it has none): every column that its
// condition lets through for the record's settings and the mode letter ("B" or "V"); the others keep
// their values. False, with nothing written, when the row cannot be opened.
bool Fun_WriteBacktestSettings(const std::string& condition_id, const BacktestSettingsRecord& record,
                               const std::string& mode_letter);

// The settings row of `condition_id`, or nothing when there is none or the query fails. Null columns read
// as empty texts and zeros. A selection principle that is neither "隨機" nor a column of `quote_table`
// reads as "隨機", and an order other than "Desc" or empty as "Desc", so a stored row can never put
// anything else into a statement.
std::optional<BacktestSettingsRecord> FunRec_ReadBacktestSettings(const std::string& condition_id,
                                                                  const std::string& quote_table);

}  // namespace qv::backtest
