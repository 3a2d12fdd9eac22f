// What the decision save, the summary row and the results save read from and leave in the analysis
// wizard: the decision it was opened on, the user's choices and texts, the run's tables and answers. The
// wizard fills it; the save procedures update the saved condition number, the decision id, the scratch
// day table and the details-stored flag. A plain value struct on the wizard's thread.
#pragma once

#include <cstdint>
#include <string>

#include "backtest/records/backtest_settings_record.h"
#include "backtest/records/decision_summary_values.h"

namespace qv::backtest {

struct DecisionSaveState {
    // The decision the wizard was opened on.
    bool opened_from_saved = false;
    std::string decision_id;    // its 條件編號; after a successful results save, the saved number
    std::string decision_name;  // its 條件名稱
    std::string opened_scope;   // "\系統的", "\管理者" or "\使用者"
    bool import_pending = false;
    bool opened_bold = false;
    std::int32_t opened_colour = 0;
    // The computer whose user-scope decisions are saved in place: the owner the wizard runs for; empty for
    // this computer.
    std::string owner_computer_name;

    std::string mode_letter = "B";  // "B" return back-test, "V" money simulation
    std::string sample_table_code;  // stored as the main row's 所屬樣本表
    std::string sample_table_name;  // the text of the sample combo, stored in the summary row
    std::string caption;            // the wizard's caption, read by the trade statistics

    // Set by every save under a condition number.
    std::string saved_condition_number;

    std::string saved_day_table;        // the saved day-record table
    std::string scratch_day_table;      // the run's day-record table; empty before a run
    std::int16_t recompute_answer = 6;  // 6 recomputed from the start, 7 continued after the saved records
    bool settings_changed = false;

    bool make_copies = false;            // the "建立複本" check box: the parameter sweep
    std::string turnover_cost_text;      // the text of the one-turnover cost box (the tax), "0.3"
    std::string brokerage_fee_text;      // the text of the brokerage fee box, "0.1425"
    std::int16_t exclude_one_price = 0;  // the one-price-exclusion check box: 0, 1 or 2 (greyed)
    bool save_decision_records = true;   // the client option "儲存決策紀錄" is 1
    bool details_stored = false;         // the trade details of the current report are stored

    // The settings written as the settings row; its 報告內容 is the report text.
    BacktestSettingsRecord settings;
    DecisionSummaryValues summary;
};

}  // namespace qv::backtest
