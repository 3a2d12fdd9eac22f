// Writing the summary row.
#include "backtest/records/decision_summary_save.h"

#include "backtest/records/settings_storage.h"
#include "catalogue/catalogue_lookups.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"

namespace qv::backtest {

// Column names of the summary row, paired by position with DecisionSummaryValues:
// Fun_SaveDecisionSummary writes value i to column i. Inserting or moving a name here shifts every
// later value into another column unless the fixed indexes and the values move with it.
const std::array<const char*, 42>& DecisionSummaryColumns() {
    static const std::array<const char*, 42> columns = {"年度",
                                                        "代號",
                                                        "買進條件",
                                                        "賣出條件",
                                                        "放空條件",
                                                        "回補條件",
                                                        "條件種類",
                                                        "多空雙向",
                                                        "總交易成本(%)",
                                                        "稅率(%)",
                                                        "起始日",
                                                        "結束日",
                                                        "交易週期",
                                                        "排除一價到底",
                                                        "進出場點",
                                                        "投資組合累計報酬率(%)",
                                                        "投資組合年化報酬率(%)",
                                                        "任一時點進場最大回落",
                                                        "最差持有200日報酬率(%)",
                                                        "報酬對風險比",
                                                        "Beta",
                                                        "年化週轉率",
                                                        "平均作多股數",
                                                        "平均作空股數",
                                                        "平均勝率",
                                                        "平均持有天數",
                                                        "月報酬的平均(%)",
                                                        "月報酬的標準差",
                                                        "月報酬超越大盤次數",
                                                        "年化回歸報酬率(%)",
                                                        "平均持有20日報酬率(%)",
                                                        "平均持有200日報酬率(%)",
                                                        "最差持有20日報酬率(%)",
                                                        "平均最大5個連續虧損",
                                                        "平均最大5個連續虧損持續天數",
                                                        "最大連續虧損",
                                                        "最大連續虧損持續天數",
                                                        "最長連續虧損",
                                                        "最長連續虧損持續天數",
                                                        "管理帳戶報酬指數",
                                                        "穩健風險報酬指數",
                                                        "穩健夏普"};
    return columns;
}

// Completes the summary from the state, then writes it to the row whose 代號 is the saved number.
// The decision must have been saved first, because saved_condition_number is both the search key
// and the stored 代號.
bool Fun_SaveDecisionSummary(DecisionSaveState& state) {
    // A reference, so the cells filled below stay in the caller's state even when the query then
    // fails.
    DecisionSummaryValues& values = state.summary;
    // The first four characters of the server time serve as the year, so a time starting "2024"
    // stores 2024.
    values[0] = foundation::Context().ServerTime.substr(0, 4);
    values[1] = state.saved_condition_number;
    values[6] = state.sample_table_name;
    values[7] = state.settings.操作方式;
    values[9] = vb::NumberText(vb::Val(state.turnover_cost_text) + 2 * vb::Val(state.brokerage_fee_text));
    values[12] = FunStr_CycleText(state.settings);
    // A greyed check box (2) counts as "是" just like a checked one (1); only 0 gives "否".
    values[13] = std::string(state.exclude_one_price != 0 ? "是" : "否");

    ado::RecordsetPtr row = foundation::FunRs_OpenRecordset(
        "select top 1 * from " + catalogue::FunStr_TableDefViewName("B050") + " where 代號='" +
            foundation::SqlTextValue(state.saved_condition_number) + "'",
        1, 2, "錯誤''：");
    if (!foundation::QueryRunner().QueryOk || !row) return false;
    // An existing row is edited in place, so saving again under the same number does not add a
    // second one. A new row gets its 代號 from values[1] in the loop below.
    if (row->Eof()) row->AddNew();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const vb::Variant& value = values[i];
        // An Empty value or empty text is skipped, leaving the column as it was, so an existing
        // row keeps its earlier content there. A Null is not skipped and overwrites the column.
        // The IsNull test comes first so that TextOf is not called on a Null.
        if (value.IsEmpty() || (!value.IsNull() && vb::TextOf(value).empty())) continue;
        // Values other than Null are handed over as text, whatever kind they hold.
        row->Fields(DecisionSummaryColumns()[i]).SetValue(value.IsNull() ? value : vb::Variant(vb::TextOf(value)));
    }
    // The column edits are pending until Update, so it has to run before the recordset is closed.
    row->Update();
    foundation::Sub_CloseRecordset(row);
    return false;
}

}  // namespace qv::backtest
