// Saving the results: statistics into the report, the decision, its summary row, its day records and its
// trade details.
#include "backtest/records/results_save.h"

#include "backtest/engine/decision_record.h"
#include "backtest/records/decision_save.h"
#include "backtest/records/decision_summary_save.h"
#include "backtest/report/overall_trade_statistics.h"
#include "backtest/report/report_text.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/one_transaction.h"
#include "conditions/scratch_table_save.h"
#include "foundation/condition_ids.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/prompter.h"
#include "platform/ui/screen.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "windows/wait_windows.h"

namespace qv::backtest {
namespace {

// Adds only the surrounding quotes; statements that want a national-character literal put the N in
// front themselves.
std::string Quoted(const std::string& value) {
    return "'" + foundation::SqlTextValue(value) + "'";
}

// True for a first save or a copy whose saved number differs from the open decision; false again
// once AdoptSavedDecision has made the two equal.
bool SavedUnderNewId(const DecisionSaveState& state) {
    return state.saved_condition_number != state.decision_id;
}

// A stored figure written into a statement: its number, or Null.
std::string NumberOrNull(const vb::Variant& value) {
    return value.IsNull() || value.IsEmpty() ? std::string("Null") : vb::NumberText(vb::CDbl(value));
}

// The decision id and the scratch day table follow the saved decision: later reports read its stored rows.
void AdoptSavedDecision(DecisionSaveState& state) {
    // Afterwards both numbers and both table names agree, so saving the day records again finds
    // nothing to do and later statistics read the stored rows.
    state.decision_id = state.saved_condition_number;
    state.scratch_day_table = state.saved_day_table;
}

// The please-wait window and the hourglass while a save writes its rows: the first reference loads the
// window, which shows itself; it is unloaded and the pointer set back to normal when the rows are written.
class SavingAnimation {
public:
    SavingAnimation() {
        ui::SetScreenMousePointer(ui::kHourglass);
        windows::Frm顯示查詢動畫& window = windows::Frm顯示查詢動畫::Default();
        window.Label警語().SetCaption("儲存中,請稍候.....");
        window.Show();
    }
    // Runs at the end of the caller's inner block, also when a save step throws, so the window is
    // gone before the outcome message appears.
    ~SavingAnimation() {
        windows::Frm顯示查詢動畫::Default().Unload();
        ui::SetScreenMousePointer(ui::kDefaultPointer);
    }
    SavingAnimation(const SavingAnimation&) = delete;
    SavingAnimation& operator=(const SavingAnimation&) = delete;
};

void ShowOutcome(bool stored) {
    if (stored)
        ui::MsgBox("儲存成功！", ui::kInformation, "");
    else
        ui::MsgBox("儲存失敗！", ui::kQuestion, "");
}

}  // namespace

bool Fun_StoreRunResults(DecisionSaveState& state) {
    // The details are tried only when the day records went in, and a failure of either makes the
    // whole result false.
    const bool stored = conditions::RunAsOneTransaction(
        [&state] { return Fun_SaveDecisionRecords(state) && Fun_SaveStockOperationDetails(state); });
    if (!stored) return false;
    // State changes wait until the transaction has succeeded; after a failure the flag, the number
    // and the scratch table still describe the unsaved run, so the save can be tried again.
    state.details_stored = true;
    AdoptSavedDecision(state);
    return true;
}

void Sub_FillOverallStatistics(DecisionSaveState& state) {
    std::string& report = state.settings.報告內容;
    // The placeholder doubles as the "not yet done" mark: once it has been replaced, a second call
    // returns here and computes nothing.
    if (vb::InStr(report, kOverallStatsPlaceholder, vb::CompareMode::Text) == 0) return;
    OverallStatsInputs inputs;
    inputs.caption = state.caption;
    inputs.sample_code = state.sample_table_code.empty() ? "B001" : state.sample_table_code;
    // Picks the day records the statistics cover: the stored rows when there is no separate
    // scratch table, the scratch rows alone after answer 6, otherwise the stored rows joined with
    // the scratch rows of a continued run.
    if (state.scratch_day_table == state.saved_day_table || state.scratch_day_table.empty())
        inputs.record_source = SavedRecordSource(state.saved_day_table, state.decision_id);
    else if (state.recompute_answer == 6)
        inputs.record_source = ScratchRecordSource(state.scratch_day_table);
    else
        inputs.record_source = UnionRecordSource(state.saved_day_table, state.decision_id, state.scratch_day_table);
    inputs.cost = state.settings.交易手續費 + state.settings.週轉一次交易成本;
    // The flag is passed in the Visual Basic form, where True is -1.
    inputs.settings_changed = state.settings_changed ? -1 : 0;
    inputs.recompute_answer = state.recompute_answer;
    inputs.decision_id = state.decision_id;
    inputs.price_rule = state.settings.買賣價位取用原則;
    const std::string statistics = FunStr_OverallStats(inputs, state.summary);
    report = vb::Replace(report, kOverallStatsPlaceholder, statistics, 1, -1, vb::CompareMode::Text);
}

// Chooses where the rows come from, deletes what they replace under the saved number, then inserts
// them. It changes rows in several statements, so a failure halfway is undone only by the caller's
// transaction.
bool Fun_SaveDecisionRecords(DecisionSaveState& state) {
    const std::string& saved_table = state.saved_day_table;
    const std::string& number = state.saved_condition_number;
    if (!foundation::IsConditionIdText(number)) return false;
    const bool new_id = SavedUnderNewId(state);
    // A decision opened from storage and now saved under another number: the new number has no day
    // records of its own yet and needs the old ones too.
    const bool continued_copy = new_id && state.opened_from_saved;
    std::string source;
    // The rows already lie in the saved table. Under the same number there is nothing to move;
    // under a new one they are copied from the old number.
    if (state.scratch_day_table == saved_table) {
        if (!new_id) return true;
        source = SavedRecordSource(saved_table, state.decision_id);
    } else if (continued_copy && state.recompute_answer != 6) {
        // The copy takes the old number's stored rows together with the newly computed ones; after
        // answer 6 the scratch rows alone are used, in the branch below.
        source = UnionRecordSource(saved_table, state.decision_id, state.scratch_day_table);
    } else {
        source = ScratchRecordSource(state.scratch_day_table);
    }
    std::string remove = "delete from " + saved_table + " where 代號=" + Quoted(number) + " ";
    // Only a continued run saved under its own number, with unchanged settings and an answer other
    // than 6, keeps its older rows. If days 1 to 10 are stored and the scratch table holds days 10
    // to 12, day 10 is deleted and days 10 to 12 are inserted, while 1 to 9 stay.
    const bool replace_all = continued_copy || state.recompute_answer == 6 || !state.opened_from_saved ||
                             state.settings_changed || state.scratch_day_table == saved_table;
    if (!replace_all) remove += "and 日期 in (select 日期 from " + source + ") ";
    // The delete must come before the insert, or the dates would be stored twice. When the source
    // is the saved table itself, its rows carry the old number and are not touched by this delete.
    foundation::FunRs_Execute(remove, "錯誤'529'：");
    if (!foundation::QueryRunner().QueryOk) return false;
    const std::string columns(DecisionRecordColumnList);
    if (!conditions::FunBool_SaveQueryToTable(saved_table,
                                              "select " + Quoted(number) + " as 代號," + columns + " from " + source,
                                              "加入", "錯誤'528'：", {}, "(代號," + columns + ")"))
        return false;
    // The scratch rows are cleared only when they were the whole source and the answer was 7.
    if (source == state.scratch_day_table && !continued_copy && state.recompute_answer == 7)
        foundation::FunRs_Execute("delete from " + source, "錯誤'536'：");
    return true;
}

bool Fun_SaveStockOperationDetails(DecisionSaveState& state) {
    // The scratch table is emptied at the end of a successful pass, so a second pass would delete
    // the stored trades and have none to insert; the flag prevents that.
    if (state.details_stored) return true;
    const std::string& number = state.saved_condition_number;
    if (!foundation::IsConditionIdText(number)) return false;
    const std::string details = catalogue::FunStr_TableDefViewName("A080");
    const std::string& scratch = TradeStatistics().StockDetailTempTableName;
    // Trades are updated in place only for the same number with unchanged settings and answer 7;
    // in the other cases the stored trades are replaced.
    const bool update_mode =
        !SavedUnderNewId(state) && state.opened_from_saved && !state.settings_changed && state.recompute_answer == 7;
    bool updated = false;
    if (update_mode) {
        // Rows flagged 1 stand for trades that are already stored; their exit side, prices and
        // returns may have changed with the added days.
        ado::RecordsetPtr flagged = foundation::FunRs_OpenRecordset(
            "SELECT * FROM " + scratch + " WHERE (原有資料為最後一天 = 1)", 1, 1, "錯誤'577'：");
        if (!foundation::QueryRunner().QueryOk || !flagged) return false;
        for (; !flagged->Eof(); flagged->MoveNext()) {
            const auto field = [&flagged](const char* name) { return flagged->Fields(name).Value(); };
            // A stored trade is found by number, stock code, side and entry day, so these four are
            // never updated here.
            foundation::FunRs_Execute(
                "UPDATE " + details + " SET 賣出日或回補日 = N" + Quoted(vb::TextOf(field("賣出日或回補日"))) +
                    ",持有天數 = " + NumberOrNull(field("持有天數")) +
                    ",買進價或券空價 = " + NumberOrNull(field("買進價或券空價")) + ",賣出價或回補價 = " +
                    NumberOrNull(field("賣出價或回補價")) + ",[報酬率(%)] = " + NumberOrNull(field("報酬率(%)")) +
                    ",[相對大盤報酬率(%)] = " + NumberOrNull(field("相對大盤報酬率(%)")) +
                    ",持有期間最高價 = " + NumberOrNull(field("持有期間最高價")) +
                    ",持有期間最低價 = " + NumberOrNull(field("持有期間最低價")) + " WHERE (條件代號 = N" +
                    Quoted(number) + ") AND (代號 = N" + Quoted(vb::TextOf(field("代號"))) + ") AND (作多作空 = N" +
                    Quoted(vb::TextOf(field("作多作空"))) + ") AND (買進日或券空日 = N" +
                    Quoted(vb::TextOf(field("買進日或券空日"))) + ")",
                "錯誤'578'：");
            if (!foundation::QueryRunner().QueryOk) return false;
            updated = true;
        }
        foundation::Sub_CloseRecordset(flagged);
    }
    // With no update issued, the trades under this number are cleared first, so the insert below
    // cannot double them.
    if (!updated) {
        foundation::FunRs_Execute("delete from " + details + " where 條件代號=" + Quoted(number), "錯誤'573'：");
        if (!foundation::QueryRunner().QueryOk) return false;
    }
    // Takes only the rows without a flag; the flagged ones were handled by the updates above.
    foundation::FunRs_Execute(
        "INSERT INTO " + details +
            " (條件代號, 代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, "
            "賣出價或回補價, [報酬率(%)], [相對大盤報酬率(%)], 持有期間最高價, 持有期間最低價) SELECT " +
            Quoted(number) +
            " AS 條件代號, 代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, "
            "賣出價或回補價, [報酬率(%)], [相對大盤報酬率(%)], 持有期間最高價 , 持有期間最低價 From " +
            scratch + " WHERE (原有資料為最後一天 IS NULL) ORDER BY  代號, 買進日或券空日",
        "錯誤'574'：");
    if (!foundation::QueryRunner().QueryOk) return false;
    // Empties the scratch table as the last step, after its rows have been copied; its outcome
    // counts towards the result.
    foundation::FunRs_Execute("delete from " + scratch, "錯誤'583'：");
    return foundation::QueryRunner().QueryOk;
}

bool Sub_儲存決策報酬及個股操作明細(DecisionSaveState& state) {
    // Comes before the decision is saved because it changes the report text held in the settings.
    Sub_FillOverallStatistics(state);
    if (!Fun_SaveDecision(state)) return false;
    bool stored = false;
    {
        const SavingAnimation animation;
        // The result is ignored on purpose: it is always false and does not say whether the row
        // was written.
        Fun_SaveDecisionSummary(state);
        // When the records are not wanted, the save counts as successful without storing them.
        stored = !state.save_decision_records || Fun_StoreRunResults(state);
    }
    // Fun_StoreRunResults has already done this on its own success, so it is needed here only when
    // that call was skipped.
    if (stored && !state.save_decision_records) AdoptSavedDecision(state);
    ShowOutcome(stored);
    return stored;
}

std::string FunStr_儲存決策報酬及個股操作明細(DecisionSaveState& state, std::int16_t& show_message) {
    Sub_FillOverallStatistics(state);
    if (!Fun_SaveDecision(state)) return {};
    bool stored = false;
    {
        const SavingAnimation animation;
        stored = Fun_StoreRunResults(state);
    }
    if (show_message == -1) ShowOutcome(stored);
    // An empty text therefore means either that the decision was not saved or that its records and
    // details were not.
    return stored ? state.saved_condition_number : std::string();
}

}  // namespace qv::backtest
