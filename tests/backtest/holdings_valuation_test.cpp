// Ex-rights days and the valuation of a money-mode inventory on hand-made quotes.
#include "backtest/engine/holdings_valuation.h"

#include "engine_database.h"

namespace qv::backtest::testing {
namespace {

constexpr const char* kDay = "20240604";

class HoldingsValuation : public EngineDatabase {
protected:
    HoldingsValuation() {
        Put({{"1216", kDay, 40, 40, 0}, {"1101", kDay, 10, 10, 0}, {"2330", "20240603", 20, 20, 0}});
    }

    // An inventory of `cash` and positions "code" → 張.
    void Hold(BacktestRunState& state, double cash, const std::vector<std::pair<std::string, int>>& positions) {
        StartInventory(state, cash);
        for (const auto& [code, lots] : positions) {
            Run("INSERT INTO [PC01_temp2024/06/28 20:00:00庫存調整列表] (股票代號, 庫存張數, 庫存類別) VALUES ('" +
                code + "', " + std::to_string(lots) + ", 1)");
        }
    }
};

TEST_F(HoldingsValuation, ExRightsDayPaysDividendsAndFractionsAndAddsWholeLots) {
    Run("INSERT INTO sysm014 (股票代號, 年度, 除權日, 除息日, [現金股利(元)], [股票股利合計(元)], 除權參考價, "
        "除息參考價) "
        "VALUES ('1216', '2024', '20240604', '20240604', 2, 1.5, 40, 41) "
        "INSERT INTO sysm014 (股票代號, 年度, 除權日, 除息日, [現金股利(元)], [股票股利合計(元)], 除權參考價, "
        "除息參考價) "
        "VALUES ('1101', '2024', '20240604', NULL, NULL, 2.5, NULL, 8)");
    BacktestRunState state;
    Hold(state, 100000, {{"1216", 3}, {"1101", 10}, {"2330", 5}});
    Sub_ApplyExRightsDividends(state, "sysm014", kDay);
    // 1216: 3 × 2,000 = 6,000 plus 3 × 1.15 − 3 = 0.45 張 × 1,000 × 40 = 18,000, still 3 張.
    // 1101: 10 × 1.25 = 12.5 張: 12 張 and half a 張 paid at the ex-dividend reference 8 = 4,000.
    EXPECT_DOUBLE_EQ(state.Cash, 128000);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"1101:12:1", "1216:3:1", "2330:5:1", "CASH01:128000:2"}));
}

TEST_F(HoldingsValuation, CapitalReductionTakesLotsAwayAndADayWithoutEventsChangesNothing) {
    Run("INSERT INTO sysdec (股票代號, 開始買賣日期, [現金股利(元)], [每仟股減少(股)], 除權參考價, 除息參考價) "
        "VALUES ('1216', '20240604', 3, -300, 50, NULL)");
    BacktestRunState state;
    Hold(state, 1000, {{"1216", 10}});
    state.Cash = 1000.4;
    Sub_ApplyExRightsDividends(state, "sysm014", "20240605");
    EXPECT_DOUBLE_EQ(state.Cash, 1000);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"1216:10:1", "CASH01:1000:2"}));
    // 10 張 lose 30 %: 7 張, and 10 × 3,000 = 30,000 paid back.
    Sub_ApplyExRightsDividends(state, "sysm014", kDay);
    EXPECT_DOUBLE_EQ(state.Cash, 31000);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"1216:7:1", "CASH01:31000:2"}));
}

TEST_F(HoldingsValuation, ValuationTakesTheDaysCloseOrTheLatestEarlierOne) {
    BacktestRunInputs inputs = MoneyInputs("1");
    BacktestRunState state;
    Hold(state, 5000, {{"1216", 2}, {"2330", 3}});
    Sub_ComputeHoldingsValue(state, inputs, kDay);
    // 2 × 40,000 + 3 × 20,000 (2330's close of the 3rd) + 5,000.
    EXPECT_DOUBLE_EQ(state.TotalValue, 145000);
    EXPECT_DOUBLE_EQ(state.Cash, 5000);

    // In return mode nothing is valued.
    BacktestRunState untouched;
    Sub_ComputeHoldingsValue(untouched, ReturnInputs("作多"), kDay);
    EXPECT_DOUBLE_EQ(untouched.TotalValue, 0);
}

TEST_F(HoldingsValuation, ShortBookGainsWhatItsMarketValueLoses) {
    BacktestRunInputs inputs = MoneyInputs("1");
    inputs.Settings.操作方式 = "作空";
    BacktestRunState state;
    Hold(state, 0, {{"1216", 2}});
    state.Previous.TotalValue = 1000000;
    state.Previous.ShortMarketValue = 90000;
    state.UnrealisedGain = 500;
    Sub_ComputeHoldingsValue(state, inputs, kDay);
    EXPECT_DOUBLE_EQ(state.ShortMarketValue, 80000);
    EXPECT_DOUBLE_EQ(state.UnrealisedGain, 10500);
    EXPECT_DOUBLE_EQ(state.TotalValue, 1010000);

    // A day with a short sale starts the gain again and leaves as cash what the equity does not hold short.
    state.Shorted = "'1216'";
    state.TotalValue = 990000;
    Sub_ComputeHoldingsValue(state, inputs, kDay);
    EXPECT_DOUBLE_EQ(state.UnrealisedGain, 0);
    EXPECT_DOUBLE_EQ(state.Cash, 910000);
}

}  // namespace
}  // namespace qv::backtest::testing
