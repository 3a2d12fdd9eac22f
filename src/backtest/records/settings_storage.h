// The stored form of a decision's settings: the settings row of the table of code A049 written from a
// BacktestSettingsRecord through single-row storage and read back, and the cycle text made with it.
// Caller's thread, through the query runner's shared connection.
#pragma once

#include <optional>
#include <string>

#include "backtest/records/backtest_settings_record.h"

namespace qv::backtest {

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
std::optional<BacktestSettingsRecord> FunRec_LoadBacktestSettings(const std::string& condition_id,
                                                                  const std::string& quote_table);

}  // namespace qv::backtest
