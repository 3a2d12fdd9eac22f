// Daily position checks on hand-made quotes: take-profit and stop-loss from the entry price, holding
// periods in trading days, calendar days and months, delisted holdings, untradable codes and lending.
#include "backtest/engine/position_exit_checks.h"
#include "backtest/engine/rebalancing.h"
#include "backtest/engine/tradability_checks.h"
#include "engine_database.h"

namespace qv::backtest::testing {
namespace {

class PositionChecks : public EngineDatabase {
protected:
    PositionChecks() {
        // 1101 closes 10 then 11 (+10 %), 2330 20 then 19 (−5 %); 2317 trades at one price on day 2.
        Put({{"1101", "20240603", 10, 10, 0},
             {"1101", "20240604", 10.5, 11, 10},
             {"1101", "20240605", 11, 11, 0},
             {"2330", "20240603", 20, 20, 0},
             {"2330", "20240604", 20, 19, -5},
             {"2330", "20240605", 19, 19, 0},
             {"2317", "20240603", 30, 30, 0},
             {"2317", "20240604", 33, 33, 10, 0},
             {"2317", "20240605", 33, 33, 0},
             {"1598", "20240603", 5, 5, 0}});
    }
};

TEST_F(PositionChecks, TakeProfitAndStopLossCountEqualityFromTheEntryClose) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Settings.是否設定停利 = 1;
    inputs.Settings.停利幅度 = 10;
    inputs.Settings.是否設定停損 = 1;
    inputs.Settings.停損幅度 = 5;
    BacktestRunState state;
    state.LongHoldings = "'1101','2330'";
    state.LongHoldingDates = "'1101'|20240603,,'2330'|20240603";
    std::string take_profit = "old", stop_loss = "old";
    Sub_CheckStopsBothSides(state, inputs, "20240604", take_profit, stop_loss);
    EXPECT_EQ(take_profit, "'1101'");
    EXPECT_EQ(stop_loss, "'2330'");
    EXPECT_EQ(state.LongHoldingDates, "'1101'|20240603,'2330'|20240603");

    // The rebalancing closes both and buys neither back on the same day.
    state.LongHoldingsWorking = state.Previous.LongHoldings = state.LongHoldings;
    RebalanceSignals signals;
    signals.TakeProfit = take_profit;
    signals.StopLoss = stop_loss;
    signals.Buy = "'1101'";
    Sub_RebalancePortfolio(state, inputs, signals, "20240604", "B", "20240605");
    EXPECT_EQ(state.Sold, "'1101','2330'");
    EXPECT_EQ(state.Bought, "");
    EXPECT_EQ(state.LongHoldings, "");
}

TEST_F(PositionChecks, ShortBookTurnsAGainOfTheStockIntoAStopLoss) {
    BacktestRunInputs inputs = ReturnInputs("作空");
    inputs.Settings.是否設定停損 = 1;
    inputs.Settings.停損幅度 = 10;
    BacktestRunState state;
    state.ShortHoldingDates = "'1101'|20240603,'2330'|20240603";
    std::string take_profit, stop_loss;
    Sub_CheckStopsBothSides(state, inputs, "20240604", take_profit, stop_loss);
    EXPECT_EQ(stop_loss, "'1101'");
    EXPECT_EQ(take_profit, "");

    // Under the open-price rule the entry price is the open after the entry day: 10.5 → 11 is +4.76 %.
    inputs.Settings.買賣價位取用原則 = "2";
    Sub_CheckStopsBothSides(state, inputs, "20240604", take_profit, stop_loss);
    EXPECT_EQ(stop_loss, "");
}

TEST_F(PositionChecks, StopsStayUntouchedWhileBothAreOff) {
    const BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    state.LongHoldingDates = "'1101'|20240603";
    std::string take_profit = "'x'", stop_loss = "'y'";
    Sub_CheckStopsBothSides(state, inputs, "20240604", take_profit, stop_loss);
    EXPECT_EQ(take_profit, "'x'");
    EXPECT_EQ(stop_loss, "'y'");
}

struct DueCase {
    std::string unit, kind, period, rule, entry, date, last_return_date;
    bool due;
};

TEST_F(PositionChecks, HoldingPeriodsFallDueOnMultiplesOfThePeriod) {
    // Quotes of 2330 on every weekday of June 2024 but the 10th (a holiday) fill the trading calendar.
    std::vector<Quote> june;
    for (const char* day : {"20240606", "20240607", "20240611", "20240612", "20240613", "20240614", "20240617",
                            "20240628", "20240701", "20240731"}) {
        june.push_back({"2330", day, 19, 19, 0});
    }
    Put(june);
    const std::vector<DueCase> cases = {
        // Two trading days: one day held on the 4th, two on the 5th, four on the 7th.
        {"1", "", "2", "", "20240603", "20240604", "", false},
        {"1", "", "2", "", "20240603", "20240605", "", true},
        {"1", "", "2", "", "20240603", "20240606", "", false},
        {"1", "", "2", "", "20240603", "20240607", "", true},
        // Seven calendar days from Monday the 3rd: the 10th is a holiday, so Tuesday the 11th is due.
        {"2", "日", "7", "", "20240603", "20240611", "20240607", true},
        {"2", "日", "7", "", "20240603", "20240612", "20240611", false},
        {"2", "日", "7", "", "20240603", "20240610", "20240607", true},
        // A month on the same day of the month: the 3rd of July is no trading day of 2330; the 1st is
        // before it; 28 June is before the anniversary.
        {"2", "月", "1", "同一", "20240603", "20240628", "", false},
        {"2", "月", "1", "同一", "20240603", "20240701", "", false},
        // The month end: the code's last trading day of the month.
        {"2", "月", "1", "月底", "20240603", "20240628", "", true},
        {"2", "月", "1", "月底", "20240603", "20240617", "", false},
        {"2", "月", "1", "月底", "20240603", "20240731", "", true},
        // A day number: the first trading day on or after the 11th of the next month.
        {"2", "月", "1", "11", "20240507", "20240611", "", true},
        {"2", "月", "1", "11", "20240507", "20240612", "", false},
        // Any other calendar kind never falls due.
        {"2", "年", "1", "", "20240603", "20240611", "", false},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.unit + c.kind + c.period + c.rule + " " + c.entry + " → " + c.date);
        BacktestRunInputs inputs = ReturnInputs("作多");
        inputs.Settings.是否設定個股持有天數 = 1;
        inputs.Settings.設定個股持有天數 = c.period;
        inputs.Settings.個股持有日曆種類 = c.kind;
        inputs.Settings.個股持有日曆天數 = c.rule;
        BacktestRunState state;
        state.LongHoldingDates = "'2330'|" + c.entry;
        std::string long_due = "old", short_due = "kept";
        Sub_CheckHoldingDaysBothSides(state, inputs, c.date, c.unit, long_due, short_due, c.last_return_date);
        EXPECT_EQ(long_due, c.due ? "'2330'" : "");
        EXPECT_EQ(short_due, "kept");
    }
}

TEST_F(PositionChecks, HoldingPeriodExitSellsThePositionOnItsDueDay) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Settings.是否設定個股持有天數 = 1;
    inputs.Settings.設定個股持有天數 = "2";
    BacktestRunState state;
    state.LongHoldings = state.LongHoldingsWorking = state.Previous.LongHoldings = "'1101','2330'";
    state.LongHoldingDates = "'1101'|20240603,'2330'|20240604";
    Sub_CheckHoldingDaysBothSides(state, inputs, "20240605", "1", state.LongHoldingDaysList, state.ShortHoldingDaysList,
                                  "20240604");
    EXPECT_EQ(state.LongHoldingDaysList, "'1101'");
    RebalanceSignals signals;
    signals.LongHoldingDays = state.LongHoldingDaysList;
    Sub_RebalancePortfolio(state, inputs, signals, "20240605", "B", "");
    EXPECT_EQ(state.Sold, "'1101'");
    EXPECT_EQ(state.LongHoldings, "'2330'");
    EXPECT_EQ(state.LongHoldingDates, "|20240603,'2330'|20240604");
}

TEST_F(PositionChecks, HoldingWithoutAQuoteRowIsDelistedAndSold) {
    BacktestRunInputs inputs = ReturnInputs("多空雙向");
    BacktestRunState state;
    state.LongHoldings = state.LongHoldingsWorking = state.Previous.LongHoldings = "'1101','1598'";
    state.ShortHoldings = state.ShortHoldingsWorking = state.Previous.ShortHoldings = "'9999','2330'";
    std::string delisted = "unchanged";
    Sub_CheckDelisted(state, inputs, "20240604", delisted);
    EXPECT_EQ(delisted, "unchanged");  // the switch is off
    inputs.Settings.目前已下市列入回測 = 1;
    Sub_CheckDelisted(state, inputs, "20240604", delisted);
    EXPECT_EQ(delisted, "'1598','9999'");
    RebalanceSignals signals;
    signals.Delisted = delisted;
    Sub_RebalancePortfolio(state, inputs, signals, "20240604", "B", "20240605");
    EXPECT_EQ(state.Sold, "'1598'");
    EXPECT_EQ(state.Covered, "'9999'");
    EXPECT_EQ(state.LongHoldings, "'1101'");
    EXPECT_EQ(state.ShortHoldings, "'2330'");
}

TEST_F(PositionChecks, UntradableCodesLeaveTheBuyListTheStopsAndTheSellableHoldings) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    state.LongHoldingsWorking = "'2317','1101'";
    std::string buy = "'2317','2330','1598'", short_list = "'2317'", take_profit = "'2317'", stop_loss = "";
    Sub_ExcludeUntradableCodes(state, inputs, "20240604", "20240605", buy, short_list, take_profit, stop_loss);
    EXPECT_EQ(buy, "'2317','2330','1598'");  // both switches off
    inputs.Settings.是否排除一價到底的股票 = 1;
    Sub_ExcludeUntradableCodes(state, inputs, "20240604", "20240605", buy, short_list, take_profit, stop_loss);
    EXPECT_EQ(buy, "'2330'");
    EXPECT_EQ(state.LongHoldingsWorking, "'1101'");
    EXPECT_EQ(take_profit, "");
    EXPECT_EQ(short_list, "'2317'");  // the short side is not examined in a long book
    // Judged on the next trading date under the open-price rule: 2317 moves again on the 5th.
    inputs.Settings.買賣價位取用原則 = "2";
    std::string next_day_buy = "'2317','1598'";
    Sub_ExcludeUntradableCodes(state, inputs, "20240604", "20240605", next_day_buy, short_list, take_profit, stop_loss);
    EXPECT_EQ(next_day_buy, "'2317'");
    // Without a trade price only the codes without a quote row go.
    inputs.Settings.是否排除一價到底的股票 = 0;
    inputs.Settings.是否排除無交易價的股票 = 1;
    inputs.Settings.買賣價位取用原則 = "1";
    std::string no_price = "'2317','1598'";
    Sub_ExcludeUntradableCodes(state, inputs, "20240604", "20240605", no_price, short_list, take_profit, stop_loss);
    EXPECT_EQ(no_price, "'2317'");
}

TEST_F(PositionChecks, LendingSuspensionReadsTheLatestMarginDateBeforeTheDay) {
    Run("INSERT INTO sysdade (股票代號, 日期, 資券註) VALUES ('1101', '20240603', 'X') "
        "INSERT INTO sysdade (股票代號, 日期, 資券註) VALUES ('2330', '20240603', NULL) "
        "INSERT INTO sysdade (股票代號, 日期, 資券註) VALUES ('2317', '20240603', 'Y') "
        "INSERT INTO sysdade (股票代號, 日期, 資券註) VALUES ('2330', '20240604', 'X')");
    std::string result = "old";
    Sub_ListLendingSuspended("停券", "20240604", "'1101','2330','2317'", result);
    EXPECT_EQ(result, "'1101'");
    Sub_ListLendingSuspended("", "20240604", "'1101','2330','2317'", result);
    EXPECT_EQ(result.size(), std::string("'2330','2317'").size());
    EXPECT_NE(result.find("'2330'"), std::string::npos);
    EXPECT_NE(result.find("'2317'"), std::string::npos);
    Sub_ListLendingSuspended("停券", "20240605", "'1101','2330'", result);
    EXPECT_EQ(result, "'2330'");
    Sub_ListLendingSuspended("停券", "20240604", "", result);
    EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace qv::backtest::testing
