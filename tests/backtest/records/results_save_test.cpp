// Saving a back-test's results: the day records and trade details of a continued run merged into the
// stored ones, a recomputed run replacing them, the client option, a second save and a failed save, and
// the please-wait window meanwhile.
#include <gtest/gtest.h>

#include <functional>

#include "backtest/engine/decision_record.h"
#include "backtest/records/decision_records_database.h"
#include "backtest/records/decision_save.h"
#include "backtest/records/results_save.h"
#include "backtest/report/overall_trade_statistics.h"
#include "backtest/report/trade_rows.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/screen.h"
#include "windows/wait_windows.h"

namespace qv::backtest {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Drives the saving of a back-test's results from scratch tables into the stored day records
// (sysa048) and trade details (sysa080), and checks both sides afterwards. A test opens a stored
// decision, puts the run's days and trades into the scratch tables, sets recompute_answer and
// saves. With unchanged settings, answer 7 merges the run into the stored rows and answer 6
// replaces them. A successful save also changes the decision state, which later saves of the same
// state depend on.
class ResultsSave : public testing::DecisionRecordsDatabase {
protected:
    // Both scratch tables must exist before a test adds rows. The name of the trade table is kept
    // in the shared TradeStatistics object, where the helpers below look it up again.
    ResultsSave() {
        Run(DecisionRecordTableStatement(scratch_));
        TradeStatistics().StockDetailTempTableName = Sub_CreateStockDetailTemp();
    }

    // This computer's own decision D, opened with three stored days (20240603 to 20240605) and two stored
    // trades: 2330 still open on the last stored day, 1101 closed.
    DecisionSaveState OpenedWithRecords() {
        DecisionSaveState state = StoredDecision("續算回測", "\\使用者", "");
        const std::string id = state.decision_id;
        // Every stored day gets the return 1, so any other value seen after a save must have come
        // from the run.
        for (const char* day : {"20240603", "20240604", "20240605"})
            Run("insert into sysa048 (代號, 日期, [投資組合累計報酬率(%)]) values ('" + id + "', '" + day + "', 1)");
        StoreTrade(id, "2330", "20240603", "20240605", "3", "600");
        StoreTrade(id, "1101", "20240603", "20240604", "2", "40");
        state.scratch_day_table = scratch_;
        return state;
    }
    // The entry price of 500 and the return of 1 are fixed, as the tests compare only dates, days
    // held and exit price. The values are joined into the statement without escaping, so pass
    // plain literals only.
    void StoreTrade(const std::string& id, const std::string& code, const std::string& entry, const std::string& exit,
                    const std::string& days, const std::string& exit_price, const std::string& side = "作多") {
        Run("insert into sysa080 (條件代號, 代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, "
            "買進價或券空價, 賣出價或回補價, [報酬率(%)]) values ('" +
            id + "', '" + code + "', '股', '" + side + "', '" + entry + "', '" + exit + "', " + days + ", 500, " +
            exit_price + ", 1)");
    }
    // A day of the run in the scratch day table.
    void RunDay(const std::string& day, const std::string& cumulative) {
        // The row carries no decision number; Days finds it by number only after the save has
        // stored it under one.
        Run("insert into " + scratch_ + " (日期, [投資組合累計報酬率(%)]) values ('" + day + "', " + cumulative + ")");
    }
    // A derived trade in the trade scratch table; `flag` "1" marks the recomputed version of a stored trade.
    void DerivedTrade(const std::string& code, const std::string& entry, const std::string& exit,
                      const std::string& days, const std::string& exit_price, const std::string& flag,
                      const std::string& side = "作多") {
        // The flag is placed without quotes, so the text "null" becomes a database NULL and "1" a
        // number. The null before it is the highest price during the holding period, which is why
        // Trades shows NULL in its last column.
        Run("insert into " + TradeStatistics().StockDetailTempTableName +
            " (代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, 賣出價或回補價, "
            "[報酬率(%)], 持有期間最高價, 原有資料為最後一天) values ('" +
            code + "', '股', '" + side + "', '" + entry + "', '" + exit + "', " + days + ", 500, " + exit_price +
            ", 2, null, " + flag + ")");
    }
    Table Days(const std::string& id) {
        return Rows("select 日期, [投資組合累計報酬率(%)] from sysa048 where 代號 = '" + id + "' order by 日期");
    }
    // Sorted by stock and then entry day, so the expected tables list 1101 before 2303 and 2330
    // whatever the order of insertion.
    Table Trades(const std::string& id) {
        return Rows(
            "select 代號, 買進日或券空日, 賣出日或回補日, 持有天數, 賣出價或回補價, 持有期間最高價 from sysa080 "
            "where 條件代號 = '" +
            id + "' order by 代號, 買進日或券空日");
    }
    std::string Count(const std::string& table) { return Value("select count(*) from " + table); }
    // Gives an empty text when nothing was shown, so a missing message fails the comparison
    // instead of reading past an empty list.
    std::string LastMessage() { return prompter_->Messages().empty() ? "" : prompter_->Messages().back().prompt; }

    // Runs `save` on a recomputed run of the opened decision and checks the please-wait window: on screen
    // with the saving text and the hourglass while the rows are written, gone (pointer normal) before the
    // outcome's message.
    void ExpectPleaseWaitWindowDuring(const std::function<void(DecisionSaveState&)>& save) {
        using windows::Frm顯示查詢動畫;
        DecisionSaveState state = OpenedWithRecords();
        state.recompute_answer = 6;
        RunDay("20240604", "5");
        struct Seen {  // the screen at a yield while the window is on it, and the messages by then
            std::string text;
            int pointer;
            std::size_t messages;
        };
        // Collects one entry for each yield that happens while the window is visible; the checks
        // use the last one.
        std::vector<Seen> seen;
        // Taken before the save, so only messages shown by the save itself can make the later
        // comparison fail.
        const std::size_t messages_before = prompter_->Messages().size();
        // The hook captures the local variables by reference, so it must be removed before this
        // method returns. Exists is asked first, so the window is touched only when there is one.
        ui::SetYieldHook([&] {
            if (!ui::DefaultInstance<Frm顯示查詢動畫>::Exists() || !Frm顯示查詢動畫::Default().Visible()) return;
            seen.push_back({Frm顯示查詢動畫::Default().Label警語().Caption(), ui::ScreenMousePointer(),
                            prompter_->Messages().size()});
        });
        save(state);
        ui::SetYieldHook({});
        // Stops here if the window was never visible at a yield, because back() on an empty vector
        // is undefined.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().text, "儲存中,請稍候.....");
        EXPECT_EQ(seen.back().pointer, ui::kHourglass);
        // An unchanged count means that the outcome's message had not yet appeared while the
        // window was still up.
        EXPECT_EQ(seen.back().messages, messages_before);
        EXPECT_FALSE(ui::DefaultInstance<Frm顯示查詢動畫>::Exists());
        EXPECT_EQ(ui::ScreenMousePointer(), ui::kDefaultPointer);
        EXPECT_EQ(LastMessage(), "儲存成功！");
    }

    // Initialised before the constructor body runs, which needs the name to create the table.
    std::string scratch_ = ScratchDayTableName();
};

TEST_F(ResultsSave, ContinuedRunAppendsNewDatesAndUpdatesFlaggedTrades) {
    DecisionSaveState state = OpenedWithRecords();
    const std::string id = state.decision_id;
    // Together with unchanged settings this selects the merge; with settings_changed set, the same
    // answer replaces the stored rows.
    state.recompute_answer = 7;
    // This date is already stored with the return 1 and must end as 2, while 20240606 is new and
    // must be added.
    RunDay("20240605", "2");
    RunDay("20240606", "3");
    // Flagged, so it completes the stored 2330 trade: the exit moves from 20240605 to 20240606,
    // the days held from 3 to 4 and the price from 600 to 610. The unflagged 2303 trade below
    // becomes a new row.
    DerivedTrade("2330", "20240603", "20240606", "4", "610", "1");
    DerivedTrade("2303", "20240606", "20240606", "1", "50", "null");
    Sub_儲存決策報酬及個股操作明細(state);
    EXPECT_EQ(LastMessage(), "儲存成功！");
    EXPECT_EQ(Days(id), (Table{{"20240603", "1"}, {"20240604", "1"}, {"20240605", "2"}, {"20240606", "3"}}));
    EXPECT_EQ(Trades(id), (Table{{"1101", "20240603", "20240604", "2", "40", "NULL"},
                                 {"2303", "20240606", "20240606", "1", "50", "NULL"},
                                 {"2330", "20240603", "20240606", "4", "610", "NULL"}}));
    // A successful save empties both scratch tables, so the same rows cannot be merged twice.
    EXPECT_EQ(Count(scratch_), "0");
    EXPECT_EQ(Count(TradeStatistics().StockDetailTempTableName), "0");
    EXPECT_EQ(state.decision_id, id);
    // The state now names the stored table as its day table, which marks the run as saved.
    EXPECT_EQ(state.scratch_day_table, "sysa048");
    EXPECT_TRUE(state.details_stored);
    EXPECT_EQ(Value("select 代號 from sysb050"), id);
}

// A long and a short trade of one stock entered on one day, both open on the last stored day: a continued run
// completes each with the figures of its own side.
TEST_F(ResultsSave, ContinuedRunCompletesALongAndAShortTradeOfOneStockAndDayEachOnItsOwnSide) {
    DecisionSaveState state = OpenedWithRecords();
    const std::string id = state.decision_id;
    // Stock, entry day and exit day equal those of the long trade, so only the side tells the two
    // rows apart. Matching without it would mix up the prices 610 and 390.
    StoreTrade(id, "2330", "20240603", "20240605", "3", "400", "作空");
    state.recompute_answer = 7;
    RunDay("20240605", "2");
    RunDay("20240606", "3");
    DerivedTrade("2330", "20240603", "20240606", "4", "610", "1", "作多");
    DerivedTrade("2330", "20240603", "20240606", "4", "390", "1", "作空");
    Sub_儲存決策報酬及個股操作明細(state);
    EXPECT_EQ(LastMessage(), "儲存成功！");
    EXPECT_EQ(Rows("select 作多作空, 賣出日或回補日, 持有天數, 賣出價或回補價 from sysa080 where 條件代號 = '" + id +
                   "' and 代號 = '2330' order by 賣出價或回補價"),
              (Table{{"作空", "20240606", "4", "390"}, {"作多", "20240606", "4", "610"}}));
}

TEST_F(ResultsSave, RecomputedRunReplacesEveryStoredRow) {
    // Two ways lead to replacement: answer 6, or answer 7 when the settings have changed.
    for (const bool settings_changed : {false, true}) {
        DecisionSaveState state = OpenedWithRecords();
        const std::string id = state.decision_id;
        state.recompute_answer = settings_changed ? 7 : 6;
        state.settings_changed = settings_changed;
        RunDay("20240604", "5");
        DerivedTrade("2303", "20240604", "20240604", "1", "50", "null");
        Sub_儲存決策報酬及個股操作明細(state);
        EXPECT_EQ(LastMessage(), "儲存成功！");
        EXPECT_EQ(Days(id), (Table{{"20240604", "5"}}));
        EXPECT_EQ(Trades(id), (Table{{"2303", "20240604", "20240604", "1", "50", "NULL"}}));
        // Ensures that the second pass starts with an empty day table, so its single day is the
        // only one that can be stored.
        Run("delete from " + scratch_);
    }
}

TEST_F(ResultsSave, WithoutTheClientOptionOnlyTheDecisionAndSummaryAreStored) {
    DecisionSaveState state = OpenedWithRecords();
    const std::string id = state.decision_id;
    state.recompute_answer = 6;
    state.save_decision_records = false;
    RunDay("20240604", "5");
    DerivedTrade("2303", "20240604", "20240604", "1", "50", "null");
    Sub_儲存決策報酬及個股操作明細(state);
    EXPECT_EQ(LastMessage(), "儲存成功！");
    // The three days and two trades stored at the start remain, although the run had one of each
    // to offer.
    EXPECT_EQ(Days(id).size(), 3u);
    EXPECT_EQ(Trades(id).size(), 2u);
    EXPECT_EQ(Value("select count(*) from sysb050 where 代號 = '" + id + "'"), "1");
}

TEST_F(ResultsSave, SecondSaveStoresNothingAgain) {
    DecisionSaveState state = OpenedWithRecords();
    const std::string id = state.decision_id;
    state.recompute_answer = 6;
    RunDay("20240604", "5");
    DerivedTrade("2303", "20240604", "20240604", "1", "50", "null");
    Sub_儲存決策報酬及個股操作明細(state);
    // The second save is only meaningful once the first one has switched the state to the stored
    // table.
    ASSERT_EQ(state.scratch_day_table, "sysa048");
    // Rows that arrive in the trade scratch table after the save are not part of the stored report.
    DerivedTrade("2454", "20240605", "20240605", "1", "900", "null");
    Sub_儲存決策報酬及個股操作明細(state);
    EXPECT_EQ(LastMessage(), "儲存成功！");
    EXPECT_EQ(Days(id), (Table{{"20240604", "5"}}));
    EXPECT_EQ(Trades(id), (Table{{"2303", "20240604", "20240604", "1", "50", "NULL"}}));
}

TEST_F(ResultsSave, FailureMidSaveLeavesTheStoredRowsAsTheyWere) {
    DecisionSaveState state = OpenedWithRecords();
    const std::string id = state.decision_id;
    state.recompute_answer = 6;
    RunDay("20240604", "5");
    // Copies taken before the save, to compare with the tables after the failure.
    const Table days = Days(id), trades = Trades(id);
    // The trade scratch table is gone: the day records are replaced before the details fail.
    Run("drop table " + TradeStatistics().StockDetailTempTableName);
    Sub_儲存決策報酬及個股操作明細(state);
    EXPECT_EQ(LastMessage(), "儲存失敗！");
    // The day records had already been replaced when the details failed, so equality here shows
    // that the replacement was undone.
    EXPECT_EQ(Days(id), days);
    EXPECT_EQ(Trades(id), trades);
    // The run's own day is still in the scratch table and the state still points at it, so the
    // results are not lost by the failed save.
    EXPECT_EQ(Count(scratch_), "1");
    EXPECT_FALSE(state.details_stored);
    EXPECT_EQ(state.scratch_day_table, scratch_);
}

TEST_F(ResultsSave, ThePleaseWaitWindowShowsWhileTheRowsAreWrittenAndIsGoneBeforeTheMessage) {
    ExpectPleaseWaitWindowDuring([](DecisionSaveState& state) { Sub_儲存決策報酬及個股操作明細(state); });
}

TEST_F(ResultsSave, TheFunctionFormShowsThePleaseWaitWindowToo) {
    ExpectPleaseWaitWindowDuring([](DecisionSaveState& state) {
        // A non-zero value asks for the outcome's message, which the shared check expects to see
        // last; zero suppresses it.
        std::int16_t show_message = -1;
        FunStr_儲存決策報酬及個股操作明細(state, show_message);
    });
}

TEST_F(ResultsSave, ContinuedDecisionSavedUnderNewIdTakesTheOldRecordsAlong) {
    DecisionSaveState state = OpenedWithRecords();
    // Only the owner's name changes, so the stored rows remain under the old number and can be
    // compared with the new ones.
    const std::string id = state.decision_id;
    // Another computer holds the number, so the save asks for a new name.
    Run("update sysclece set 使用者名稱 = 'PC02' where 條件編號 = '" + id + "'");
    state.recompute_answer = 7;
    RunDay("20240606", "3");
    DerivedTrade("2303", "20240606", "20240606", "1", "50", "null");
    // Answers the request for a new name; it has to be queued before the save starts.
    prompter_->QueueInput("續算回測之複本");
    std::int16_t show_message = 0;
    const std::string saved = FunStr_儲存決策報酬及個股操作明細(state, show_message);
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved, id);
    EXPECT_TRUE(prompter_->Messages().empty());
    // The three old days are copied to the new number and the run's day is added. 20240605 keeps
    // the return 1 because this run has no row for it.
    EXPECT_EQ(Days(saved), (Table{{"20240603", "1"}, {"20240604", "1"}, {"20240605", "1"}, {"20240606", "3"}}));
    EXPECT_EQ(Days(id).size(), 3u);
    // Unlike the days, the two old trades do not appear under the new number; only the run's own
    // trade does.
    EXPECT_EQ(Trades(saved), (Table{{"2303", "20240606", "20240606", "1", "50", "NULL"}}));
    EXPECT_EQ(Trades(id).size(), 2u);
    EXPECT_EQ(state.decision_id, saved);
    // Counts the whole table, so neither the old nor the new number has a summary row on this
    // path.
    EXPECT_EQ(Value("select count(*) from sysb050"), "0");
}

TEST_F(ResultsSave, FunctionShowsTheMessageWhenAsked) {
    DecisionSaveState state = OpenedWithRecords();
    state.recompute_answer = 6;
    RunDay("20240604", "5");
    std::int16_t show_message = -1;
    EXPECT_EQ(FunStr_儲存決策報酬及個股操作明細(state, show_message), state.decision_id);
    EXPECT_EQ(LastMessage(), "儲存成功！");
}

TEST_F(ResultsSave, StatisticsPlaceholderIsFilledBeforeTheReportIsStored) {
    DecisionSaveState state = OpenedWithRecords();
    state.recompute_answer = 6;
    // The second line is a placeholder heading whose bracketed note must give way to the computed
    // statistics.
    state.settings.報告內容 = "報酬\r\n---整體統計資訊---(尚未計算,將在儲存或匯出至Excel時進行計算!)";
    RunDay("20240604", "5");
    Sub_儲存決策報酬及個股操作明細(state);
    EXPECT_EQ(state.settings.報告內容.find("尚未計算"), std::string::npos);
    // The length is in bytes of UTF-8: 6 for the first word, 2 for the line break, 3 for the
    // dashes, 18 for the six characters of the heading and 3 for the closing dashes make 32.
    EXPECT_EQ(state.settings.報告內容.substr(0, 32), "報酬\r\n---整體統計資訊---");
    // The stored report must equal the one in the state, so the statistics have to be filled in
    // before the decision is written.
    EXPECT_EQ(Value("select 報告內容 from sysa049 where 條件編號 = '" + state.decision_id + "'"),
              state.settings.報告內容);
}

TEST_F(ResultsSave, RecordsSavedWithANewDecision) {
    DecisionSaveState state = NewDecision();
    state.scratch_day_table = scratch_;
    RunDay("20240603", "1");
    RunDay("20240604", "2");
    // Supplies the name that saving a new decision asks for.
    prompter_->QueueInput("連同紀錄儲存");
    Sub_SaveDecisionRecordsAs(state);
    EXPECT_EQ(LastMessage(), "儲存成功！");
    // The new number is known only after the save, which leaves it in saved_condition_number.
    EXPECT_EQ(Days(state.saved_condition_number), (Table{{"20240603", "1"}, {"20240604", "2"}}));
}

}  // namespace
}  // namespace qv::backtest
