// The settings row of a decision: which columns a write stores under which settings, the cycle text,
// and the checks on what a read gives back.
#include <gtest/gtest.h>

#include "backtest/engine/backtest_run.h"
#include "backtest/records/settings_storage.h"
#include "backtest_database.h"
#include "foundation/query_runner.h"

namespace qv::backtest {
namespace {

class SettingsStorage : public testing::BacktestDatabase {
protected:
    // A long return back-test checked monthly, with every optional setting filled in.
    static BacktestSettingsRecord LongDecision() {
        BacktestSettingsRecord r;
        r.操作方式 = "作多";
        r.期間起 = "20230103";
        r.期間迄 = "20240628";
        r.買賣條件計算週期方式 = "交易日";
        r.買賣條件計算週期 = "月";
        r.買賣條件計算週期選取單位 = "01|02";
        r.買賣條件計算週期選取月份天 = "5";
        r.買賣條件非交易日計算規則 = "2";
        r.作多選股原則 = "收盤價";
        r.作多選股原則排序方式 = "Desc";
        r.作多持股比例條件編號 = "S1;S2";
        r.作多持股比例條件哪一面 = "8;8";
        r.作多符合持股比例 = "100;80";
        r.作多不符合持股比例 = "50;30";
        r.作多取樣比例 = "最高";
        r.停損幅度 = 7.5;
        r.週轉一次交易成本 = 0.3f;
        r.作多使用事件編號 = "A1||C3";
        r.作空使用事件編號 = "X9";
        r.設定個股持有天數方式 = "2";
        r.設定個股持有天數 = "3";
        r.個股持有日曆種類 = "月";
        r.起始金額 = 12.5;
        r.個股權重計算方式 = "3";
        return r;
    }
    // The stored values of the columns, "NULL" for Null.
    std::vector<std::string> Stored(const std::string& id, const std::string& columns) {
        const auto rows = Rows("select " + columns + " from sysa049 where 條件編號 = '" + id + "'");
        return rows.empty() ? std::vector<std::string>{} : rows[0];
    }
};

TEST_F(SettingsStorage, LongReturnBacktestStoresOnlyWhatItsSettingsUse) {
    ASSERT_TRUE(Fun_WriteBacktestSettings("S1", LongDecision(), "B"));
    // No ratio rules, a trading-day cycle, no holding days, no separate short side, no money mode.
    EXPECT_EQ(Stored("S1",
                     "內容編號, 操作方式, 作多取樣比例, 作多持股比例條件編號, 作多符合持股比例, "
                     "買賣條件計算週期選取單位, 買賣條件非交易日計算規則, 作多使用事件編號, 作空使用事件編號, "
                     "多空雙向使用的進出策略分離, 設定個股持有天數, 起始金額, 個股權重計算方式, 停損幅度, "
                     "週轉一次交易成本, 作多選股原則"),
              (std::vector<std::string>{"1", "作多", "NULL", "NULL", "NULL", "NULL", "NULL", "A1||C3", "NULL", "NULL",
                                        "NULL", "NULL", "NULL", "7.5", "0.3", "收盤價"}));
}

TEST_F(SettingsStorage, RatioRulesStoreTheGridListsOrOnlyTheFixedRatios) {
    BacktestSettingsRecord r = LongDecision();
    r.是否設定持股比例 = true;
    r.設定持股比例方式 = "1";
    ASSERT_TRUE(Fun_WriteBacktestSettings("S1", r, "B"));
    EXPECT_EQ(
        Stored("S1",
               "作多取樣比例, 作多持股比例條件編號, 作多持股比例條件哪一面, 作多符合持股比例, 作多不符合持股比例, "
               "作空持股比例條件編號, 作空持股比例條件哪一面"),
        (std::vector<std::string>{"最高", "S1;S2", "8;8", "100;80", "50;30", "NULL", "NULL"}));
    r.設定持股比例方式 = "2";
    r.作多符合持股比例 = "80";
    r.作空符合持股比例 = "60";
    ASSERT_TRUE(Fun_WriteBacktestSettings("S2", r, "B"));
    EXPECT_EQ(
        Stored("S2", "作多取樣比例, 作多持股比例條件編號, 作多符合持股比例, 作空符合持股比例, 作多不符合持股比例"),
        (std::vector<std::string>{"NULL", "NULL", "80", "60", "NULL"}));
}

TEST_F(SettingsStorage, CalendarRulesShortSideHoldingDaysAndMoneyModeColumns) {
    BacktestSettingsRecord r = LongDecision();
    r.操作方式 = "作空";
    r.買賣條件計算週期方式 = "日曆天";
    r.買賣條件計算週期 = "3";
    r.是否設定個股持有天數 = 1;
    ASSERT_TRUE(Fun_WriteBacktestSettings("S1", r, "V"));
    EXPECT_EQ(Stored("S1",
                     "買賣條件計算週期選取單位, 買賣條件計算週期選取月份天, 買賣條件非交易日計算規則, "
                     "作多使用事件編號, 作空使用事件編號, 設定個股持有天數方式, 個股持有日曆種類, 起始金額, "
                     "個股權重計算方式"),
              (std::vector<std::string>{"NULL", "NULL", "2", "NULL", "X9", "2", "月", "12.5", "3"}));
    r.操作方式 = "多空雙向";
    r.多空雙向使用的進出策略分離 = 1;
    r.買賣條件計算週期 = "2";
    ASSERT_TRUE(Fun_WriteBacktestSettings("S2", r, "B"));
    EXPECT_EQ(Stored("S2",
                     "多空雙向使用的進出策略分離, 作多使用事件編號, 作空使用事件編號, 買賣條件計算週期選取單位, "
                     "買賣條件計算週期選取月份天"),
              (std::vector<std::string>{"1", "A1||C3", "X9", "01|02", "5"}));
}

TEST_F(SettingsStorage, AnExistingRowIsUpdatedInPlaceAndKeepsWhatIsNotWritten) {
    ASSERT_TRUE(Fun_WriteBacktestSettings("S1", LongDecision(), "V"));
    BacktestSettingsRecord changed = LongDecision();
    changed.期間迄 = "20240531";
    ASSERT_TRUE(Fun_WriteBacktestSettings("S1", changed, "B"));
    EXPECT_EQ(Value("select count(*) from sysa049 where 條件編號 = 'S1'"), "1");
    EXPECT_EQ(Stored("S1", "期間迄, 起始金額"), (std::vector<std::string>{"20240531", "12.5"}));
}

TEST_F(SettingsStorage, ReadingBackGivesTheWrittenRecordWithItsSelectionPrinciplesChecked) {
    BacktestSettingsRecord r = LongDecision();
    r.是否設定持股比例 = true;
    r.設定持股比例方式 = "1";
    r.是否設定個股持有天數 = 1;
    r.作空選股原則 = "收盤價] from sysa049; DROP TABLE sysa049 --";
    r.作空選股原則排序方式 = "; DROP TABLE sysa049";
    ASSERT_TRUE(Fun_WriteBacktestSettings("S1", r, "V"));
    const auto read = FunRec_LoadBacktestSettings("S1", QuoteTable());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->條件編號, "S1");
    EXPECT_EQ(read->作多持股比例條件編號, "S1;S2");
    EXPECT_EQ(read->停損幅度, 7.5);
    EXPECT_EQ(read->週轉一次交易成本, 0.3f);
    EXPECT_EQ(read->起始金額, 12.5);
    EXPECT_EQ(read->個股持有日曆種類, "月");
    EXPECT_EQ(read->作多選股原則, "收盤價");
    EXPECT_EQ(read->作多選股原則排序方式, "Desc");
    EXPECT_EQ(read->作空選股原則, "隨機");
    EXPECT_EQ(read->作空選股原則排序方式, "Desc");
    // Columns never written read as empty.
    EXPECT_EQ(read->作空使用事件編號, "");
    EXPECT_FALSE(FunRec_LoadBacktestSettings("S9", QuoteTable()));
}

TEST_F(SettingsStorage, SampleDecisionsLoadAndReplayOverTheirSample) {
    const auto money = FunRec_LoadBacktestSettings("S00141", QuoteTable());
    ASSERT_TRUE(money);
    EXPECT_EQ(money->起始金額, 300);
    EXPECT_EQ(money->買賣條件計算週期, "月");
    auto decision = FunRec_LoadBacktestSettings("S00140", QuoteTable());
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->操作方式, "作多");
    EXPECT_EQ(decision->買進條件編號, "S00166");
    EXPECT_EQ(decision->作多選股原則, "收盤價");
    EXPECT_EQ(decision->週轉一次交易成本, 0.3f);
    EXPECT_EQ(decision->起始金額, 0);
    // The stored decision replayed over the hand-made fortnight.
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings = *decision;
    inputs.Settings.期間起 = "20240603";
    BacktestRunState state;
    EXPECT_EQ(FunStr_RunBacktest(state, inputs), "20240621");
    EXPECT_EQ(Value("select count(*) from " + state.ScratchTableName), "14");
}

TEST(SettingsLists, CycleTextNamesTheKindAndTheUnit) {
    BacktestSettingsRecord record;
    record.買賣條件計算週期方式 = "交易日";
    record.買賣條件計算週期 = "月";
    EXPECT_EQ(FunStr_CycleText(record), "交易日/月");
    record.買賣條件計算週期方式 = "日曆天";
    record.買賣條件計算週期 = "1";
    record.買賣條件計算週期選取單位 = "1|3";
    EXPECT_EQ(FunStr_CycleText(record), "日曆天/每週1|3");
    record.買賣條件計算週期 = "2";
    record.買賣條件計算週期選取月份天 = "15";
    EXPECT_EQ(FunStr_CycleText(record), "日曆天/每月15日");
    record.買賣條件計算週期 = "4";
    EXPECT_EQ(FunStr_CycleText(record), "日曆天/年報公佈日");
}

}  // namespace
}  // namespace qv::backtest
