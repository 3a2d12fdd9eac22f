// Saving a back-test's results with its decision: the overall trade statistics put into the report, the
// decision and its summary row stored, then the day records and the per-stock trade details stored in
// one transaction, so a failure leaves the stored rows as they were. Messages go through the thread's
// prompter; statements through the query runner's shared connection. Caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "backtest/records/decision_save_state.h"

namespace qv::backtest {

// Saves the decision, its summary row and (when the client option asks for them) its day records and
// trade details; shows "儲存成功！" or "儲存失敗！". Nothing is shown when the decision was not saved. True
// when everything was stored.
bool Sub_儲存決策報酬及個股操作明細(DecisionSaveState& state);

// The same without the summary row, always storing the records and details: the saved number on
// success, else the empty text. The closing message is shown only when `show_message` is -1.
std::string FunStr_儲存決策報酬及個股操作明細(DecisionSaveState& state, std::int16_t& show_message);

// Stores the run's day records and trade details in one transaction; on success the decision id, the
// scratch day table and the details-stored flag follow the saved decision. False leaves the stored rows
// as they were.
bool Fun_StoreRunResults(DecisionSaveState& state);

// Replaces the report's overall-statistics placeholder with the statistics of the decision's day records.
void Sub_FillOverallStatistics(DecisionSaveState& state);

// Stores the run's day records under the saved number: all of them, or only the dates a continued run
// computed. Statements run as they come; the callers wrap them in a transaction.
bool Fun_SaveDecisionRecords(DecisionSaveState& state);

// Stores the per-stock trade details under the saved number: updates the stored trades a continued run
// recomputed and adds the new ones, or replaces them all; empties the trade scratch table.
bool Fun_SaveStockOperationDetails(DecisionSaveState& state);

}  // namespace qv::backtest
