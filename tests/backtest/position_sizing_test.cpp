// Money-mode sizing on hand-made quotes: each weight method from cash only, a sale settled by the next
// sizing, and the guards of the weighted methods.
#include "backtest/engine/position_sizing.h"
#include "backtest/engine/backtest_run.h"

#include "backtest/engine/daily_returns.h"
#include "backtest/engine/holdings_valuation.h"
#include "backtest/engine/rebalancing.h"
#include "engine_database.h"
#include "foundation/query_runner.h"

namespace qv::backtest::testing {
namespace {

constexpr const char* kDay1 = "20240603";
constexpr const char* kDay2 = "20240604";

class PositionSizing : public EngineDatabase {
protected:
    PositionSizing() {
        // One 張 of 1101 costs 10,000 on day 1 and 11,000 on day 2; one 張 of 2330 20,000 and 19,000.
        // Capital 1,000 and 3,000 million; scores 1 and 3.
        Put({{"1101", kDay1, 10, 10, 0, 1, 1000},
             {"2330", kDay1, 20, 20, 0, 1, 3000},
             {"1101", kDay2, 10, 11, 10, 1, 1000},
             {"2330", kDay2, 20, 19, -5, 1, 3000}});
        Run("INSERT INTO sysStockScore (日期, 股票代號, 綜合評分, 成長評分) VALUES ('20240603', '1101', 1, 0) "
            "INSERT INTO sysStockScore (日期, 股票代號, 綜合評分, 成長評分) VALUES ('20240603', '2330', 3, 0)");
    }

    // A first money-mode day with 1,000,000 in cash and two candidates.
    BacktestRunState BuyBoth(const BacktestRunInputs& inputs) {
        BacktestRunState state;
        StartInventory(state, 1000000);
        CopyPreviousDay(state);
        RebalanceSignals signals;
        signals.Buy = "'1101','2330'";
        Sub_RebalancePortfolio(state, inputs, signals, kDay1, "V", kDay2);
        Sub_ComputeHoldingsValue(state, inputs, kDay1);
        return state;
    }
};

struct MethodCase {
    std::string method;
    int lots_1101, lots_2330;
    double cash;
};

TEST_F(PositionSizing, EachWeightMethodSpreadsTheEquityAsWorkedOutByHand) {
    // Cost of one 張 with the reserve X = 2 × 0.1 + 0.3 = 0.5 %: 10,050 and 20,100.
    const std::vector<MethodCase> cases = {
        // Equal amounts: 500,000 each → 49 and 24 張; bought 970,000, fee 970.
        {"1", 49, 24, 29030},
        // Equal 張: 1,000,000 / 30,150 = 33 張 each; bought 990,000, fee 990.
        {"2", 33, 33, 9010},
        // By market value 10 : 60 → 142,857 / 10,050 = 14 and 857,142 / 20,100 = 42; bought 980,000.
        {"3", 14, 42, 19020},
        // By score 1 : 3 → 250,000 / 10,050 = 24 and 750,000 / 20,100 = 37; bought 980,000.
        {"4", 24, 37, 19020},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE("method " + c.method);
        BacktestRunInputs inputs = MoneyInputs(c.method);
        inputs.Settings.個股權重計算欄位 = "綜合評分";
        BacktestRunState state = BuyBoth(inputs);
        const double bought = c.lots_1101 * 10000.0 + c.lots_2330 * 20000.0;
        EXPECT_EQ(state.Bought, "'1101','2330'");
        EXPECT_EQ(state.BoughtCount, 2);
        EXPECT_EQ(state.BoughtLots, "'1101'|" + std::to_string(c.lots_1101) + ",'2330'|" + std::to_string(c.lots_2330));
        EXPECT_EQ(state.AdjustBoughtLots, "");
        EXPECT_EQ(state.LongHoldings, "'1101','2330'");
        EXPECT_EQ(state.LongHoldingsLots, state.BoughtLots);
        EXPECT_DOUBLE_EQ(state.BoughtAmount, bought);
        EXPECT_DOUBLE_EQ(state.Cash, c.cash);
        EXPECT_DOUBLE_EQ(state.TotalValue, bought + c.cash);
        EXPECT_EQ(Inventory(),
                  (std::vector<std::string>{"1101:" + std::to_string(c.lots_1101) + ":1",
                                            "2330:" + std::to_string(c.lots_2330) + ":1",
                                            "CASH01:" + std::to_string(static_cast<long>(c.cash)) + ":2"}));
        Run("DROP TABLE [PC01_temp2024/06/28 20:00:00庫存調整列表]");
    }
}

TEST_F(PositionSizing, SaleIsSettledAtTheDaysPriceAndTheRestReweighted) {
    const BacktestRunInputs inputs = MoneyInputs("1");
    BacktestRunState state = BuyBoth(inputs);
    ASSERT_DOUBLE_EQ(state.Cash, 29030);
    CopyPreviousDay(state);
    RebalanceSignals signals;
    signals.Buy = "''";
    signals.Sell = "'2330'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay2, "V", "20240605");
    Sub_ComputeHoldingsValue(state, inputs, kDay2);
    // 24 張 of 2330 sold at 19,000: 456,000, cost 0.4 % = 1,824. Equity 29,030 + 49 × 11,000 + 456,000
    // − 1,824 = 1,022,206 goes to 1101 alone: 1,022,206 / 11,055 = 92 張, 43 more for 473,000.
    EXPECT_EQ(state.Sold, "'2330'");
    EXPECT_EQ(state.SoldCount, 1);
    EXPECT_EQ(state.SoldLots, "'2330'|-24");
    EXPECT_DOUBLE_EQ(state.SoldAmount, 456000);
    EXPECT_EQ(state.Bought, "'1101'");
    EXPECT_EQ(state.AdjustBoughtLots, "'1101'|43");
    EXPECT_DOUBLE_EQ(state.BoughtAmount, 473000);
    EXPECT_EQ(state.LongHoldings, "'1101'");
    EXPECT_EQ(state.LongHoldingsLots, "'1101'|92");
    // Cash 29,030 + 456,000 − 473,000 − (473 + 1,824) = 9,733.
    EXPECT_DOUBLE_EQ(state.Cash, 9733);
    EXPECT_DOUBLE_EQ(state.TotalValue, 92 * 11000.0 + 9733);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"1101:92:1", "CASH01:9733:2"}));
}

TEST_F(PositionSizing, MoneyModeReturnsFollowTheTotalValueAndTheCostIsMoney) {
    const BacktestRunInputs inputs = MoneyInputs("1");
    BacktestRunState state = BuyBoth(inputs);
    state.LongHoldingsCount = 2;
    Sub_UpdateDailyReturns(state, inputs, 0, kDay1, kDay1, 0, 0, "", false, "V");
    // 999,030 against 1,000,000: −0.097 % → −0.1; turnover 970,000 / 1,000,000; the fee 970 is money.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, -0.1f);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 99.9f);
    EXPECT_FLOAT_EQ(state.Turnover, 97);
    EXPECT_FLOAT_EQ(state.TransactionCost, 970);

    CopyPreviousDay(state);
    RebalanceSignals signals;
    signals.Buy = "''";
    signals.Sell = "'2330'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay2, "V", "20240605");
    Sub_ComputeHoldingsValue(state, inputs, kDay2);
    state.LongHoldingsCount = 1;
    Sub_UpdateDailyReturns(state, inputs, 1, kDay2, kDay2, 2, 0, kDay1, false, "V");
    // 1,021,733 against 999,030: 2.2725 % → 2.27; 99.9 × 1.0227 = 102.16773 → 102.17. Turnover
    // (456,000 + 473,000) / 999,030 = 92.99 %; cost 0.4 % of the sale and 0.1 % of the purchase.
    EXPECT_FLOAT_EQ(state.PortfolioDayChange, 2.27f);
    EXPECT_FLOAT_EQ(state.PortfolioIndex, 102.17f);
    EXPECT_FLOAT_EQ(state.Turnover, 92.99f);
    EXPECT_FLOAT_EQ(state.TransactionCost, 2297);
}

TEST_F(PositionSizing, ShortBookSizesOnlyWhatMayBeBorrowedAndKeepsItsEquityAsTheTotal) {
    BacktestRunInputs inputs = MoneyInputs("1");
    inputs.Settings.操作方式 = "作空";
    // The notes of the last margin date before the day: 2330 may not be shorted.
    Run("INSERT INTO sysdade (股票代號, 日期, 資券註) VALUES ('1101', '20240531', NULL) "
        "INSERT INTO sysdade (股票代號, 日期, 資券註) VALUES ('2330', '20240531', 'X')");
    BacktestRunState state;
    StartInventory(state, 1000000);
    CopyPreviousDay(state);
    RebalanceSignals signals;
    signals.Short = "'1101','2330'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay1, "V", kDay2);
    Sub_ComputeHoldingsValue(state, inputs, kDay1);
    // The equity 1,000,000 goes to 1101 alone: 1,000,000 / 10,050 = 99 張 for 990,000, fee 990.
    EXPECT_EQ(state.Shorted, "'1101'");
    EXPECT_EQ(state.ShortedCount, 1);
    EXPECT_EQ(state.ShortedLots, "'1101'|99");
    EXPECT_DOUBLE_EQ(state.ShortedAmount, 990000);
    EXPECT_EQ(state.ShortHoldings, "'1101'");
    EXPECT_EQ(state.ShortHoldingsLots, "'1101'|99");
    // The fee is a 32-bit percentage (0.1 is 0.100000001…), and the equity is not rounded to whole money.
    EXPECT_NEAR(state.TotalValue, 999010, 1e-3);
    EXPECT_DOUBLE_EQ(state.ShortMarketValue, 990000);
    EXPECT_NEAR(state.Cash, 9010, 1e-3);
    EXPECT_DOUBLE_EQ(state.UnrealisedGain, 0);

    // The next day 1101 rises to 11: the short book loses 99,000 and the total follows.
    CopyPreviousDay(state);
    state.Shorted.clear();
    Sub_ComputeHoldingsValue(state, inputs, kDay2);
    EXPECT_DOUBLE_EQ(state.UnrealisedGain, -99000);
    EXPECT_NEAR(state.TotalValue, 900010, 1e-3);

    // Covered on day 2 at 11: 1,089,000 with 0.4 % cost 4,356 settled by the sizing; the equity left is
    // 1,000,000 − 990 − 99,000 − 4,356.
    state.Previous.ShortHoldings = state.ShortHoldings;
    state.ShortMarketValue = 990000;
    state.TotalValue = state.Previous.TotalValue;
    RebalanceSignals cover;
    cover.Cover = "'1101'";
    cover.Short = "''";
    Sub_RebalancePortfolio(state, inputs, cover, kDay2, "V", "20240605");
    Sub_ComputeHoldingsValue(state, inputs, kDay2);
    EXPECT_EQ(state.Covered, "'1101'");
    EXPECT_EQ(state.CoveredLots, "'1101'|-99");
    EXPECT_DOUBLE_EQ(state.CoveredAmount, 1089000);
    EXPECT_EQ(state.ShortHoldings, "");
    EXPECT_NEAR(state.TotalValue, 895654, 1e-3);
    EXPECT_DOUBLE_EQ(state.ShortMarketValue, 0);
    EXPECT_NEAR(state.Cash, 895654, 1e-3);
}

TEST_F(PositionSizing, StopLossOnADayWithoutScreeningLeavesTheBook) {
    BacktestRunInputs inputs = MoneyInputs("1");
    inputs.Settings.是否設定停損 = 1;
    BacktestRunState state = BuyBoth(inputs);
    CopyPreviousDay(state);
    RebalanceSignals signals;
    signals.Buy = "''";
    signals.Short = "''";
    signals.StopLoss = "'2330'";
    // On a day without screening the day loop passes no mode letter; the sale is still settled.
    Sub_RebalancePortfolio(state, inputs, signals, kDay2, "", "20240605");
    EXPECT_EQ(state.Sold, "'2330'");
    EXPECT_EQ(state.LongHoldings, "'1101'");
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"1101:92:1", "CASH01:9733:2"}));
}

TEST_F(PositionSizing, WeightedMethodsWithoutWeightChangeNothingAndAnUnknownScoreColumnSizesNothing) {
    BacktestRunInputs inputs = MoneyInputs("4");
    inputs.Settings.個股權重計算欄位 = "成長評分";  // every score 0
    BacktestRunState state = BuyBoth(inputs);
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(state.Bought, "");
    EXPECT_DOUBLE_EQ(state.Cash, 1000000);
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"CASH01:1000000:2"}));
    Run("DROP TABLE [PC01_temp2024/06/28 20:00:00庫存調整列表]");

    inputs.Settings.個股權重計算欄位 = "綜合評分] from sysdbasere; DELETE FROM sysdbasere --";
    BacktestRunState refused;
    StartInventory(refused, 1000000);
    const auto result = Fun_AdjustPositionLots(refused, inputs, "'1101'", kDay1, kDay2);
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(result[6], "");
    EXPECT_EQ(Inventory(), (std::vector<std::string>{"CASH01:1000000:2"}));
    EXPECT_EQ(Value("select count(*) from sysdbasere"), "4");
}

TEST_F(PositionSizing, OpenPriceRulePricesAtTheNextDaysOpenAndDatesTheEntryThen) {
    BacktestRunInputs inputs = MoneyInputs("2");
    inputs.Settings.買賣價位取用原則 = "2";
    inputs.Settings.是否設定停利 = 1;
    BacktestRunState state;
    StartInventory(state, 1000000);
    CopyPreviousDay(state);
    RebalanceSignals signals;
    signals.Buy = "'1101','2330'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay1, "V", kDay2);
    // Day-2 opens 10 and 20: the same 張 as at day 1's close, 33 each.
    EXPECT_EQ(state.BoughtLots, "'1101'|33,'2330'|33");
    EXPECT_EQ(state.LongHoldingDates, ",'1101'|20240604,'2330'|20240604");
}

}  // namespace
}  // namespace qv::backtest::testing
