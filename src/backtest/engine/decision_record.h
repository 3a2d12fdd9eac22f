// The decision day record: the 62 columns of a recorded back-test day, the per-user scratch table that
// holds the rows of the current run, the fixed column list and the three forms of the text readers put
// after FROM to select a decision's day records, and the writer of one row. One thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backtest/engine/backtest_run_state.h"
#include "backtest/records/backtest_settings_record.h"
#include "qvlink/recordset.h"

namespace qv::backtest {

// One column of the day record: its name and its definition in the scratch table's CREATE statement.
struct DecisionRecordColumn {
    std::string_view name;
    std::string_view definition;  // "[real] NULL", "[nvarchar] (8) COLLATE … NULL" …
};

// The 62 columns in table order.
const std::vector<DecisionRecordColumn>& DecisionRecordColumns();

// The fixed column list through which the rows are selected and copied (not the table order).
extern const std::string_view DecisionRecordColumnList;

// The scratch table of this computer and call: "[<PC>_temp<ServerTime>暫存決策報酬分析表]".
std::string ScratchDayTableName();

// The batch that drops the scratch table `name` (bracketed) when it exists and creates it empty.
std::string DecisionRecordTableStatement(const std::string& name);

// DecisionRecordSource, the text after FROM that selects a decision's day records: the rows of the
// current run only, the saved rows followed by the rows of a resumed run, or the saved rows only.
std::string ScratchRecordSource(const std::string& scratch_table);
std::string UnionRecordSource(const std::string& saved_table, const std::string& decision_id,
                              const std::string& scratch_table);
std::string SavedRecordSource(const std::string& saved_table, const std::string& decision_id);

// Appends the day record of state.CurrentDate through `scratch` (a keyset, pessimistic recordset on the
// scratch table): the signal and trade columns when the day is a check day, has daily checks, is an
// adjust day or has suspended shorts; holdings, money and returns always. Rounds the portfolio index to
// two decimals in place, raises the running maximum and extends the recorded-index window, from which
// the 20- and 200-record returns come.
void Sub_WriteDecisionRecord(ado::Recordset& scratch, BacktestRunState& state, const BacktestSettingsRecord& settings,
                             bool daily_checks);

}  // namespace qv::backtest
