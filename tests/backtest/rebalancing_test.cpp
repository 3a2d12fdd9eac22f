// Rebalancing in return mode: netting, forced exits, caps, the selection order and both sides.
#include "backtest/engine/rebalancing.h"

#include "backtest/engine/selection_order.h"
#include "engine_database.h"
#include "foundation/query_runner.h"

namespace qv::backtest::testing {
namespace {

// Drives return-mode rebalancing on one day and checks the trade lists and the book it leaves in
// the run state. The fixture supplies five closes to rank by, Hold seeds the positions, and
// RebalanceSignals brings the day's entries and exits. Codes travel as quoted, comma-separated
// text, so the expected strings fix their order as well as their content: kept positions come
// first, entries follow. Two helpers behind the selection order, ranking by a quote column and
// seeded shuffling, are also called directly.
constexpr const char* kDay = "20240603";
constexpr const char* kNext = "20240604";

class Rebalancing : public EngineDatabase {
protected:
    Rebalancing() {
        // Closes 10, 30, 20, 40 and 50: a ranking by close puts 6488 first and 1101 last.
        Put({{"1101", kDay, 10, 10, 1},
             {"2330", kDay, 30, 30, 2},
             {"2317", kDay, 20, 20, 3},
             {"2454", kDay, 40, 40, 4},
             {"6488", kDay, 50, 50, 5}});
    }

    // Holdings kept from earlier days, as the day loop leaves them before a rebalancing.
    static void Hold(BacktestRunState& state, const std::string& long_codes, const std::string& short_codes = "") {
        // The current, working and previous lists take the same codes; setting just one would give
        // the run state a book that contradicts itself.
        state.LongHoldings = state.LongHoldingsWorking = state.Previous.LongHoldings = long_codes;
        state.ShortHoldings = state.ShortHoldingsWorking = state.Previous.ShortHoldings = short_codes;
    }
};

// Netting takes 2330 out of both lists, which leaves 2317 to buy and 1101 to sell. The held 2330
// stays and the entry is appended after it.
TEST_F(Rebalancing, CodeSignalledBothWaysIsNeitherBoughtNorSold) {
    const BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    Hold(state, "'1101','2330'");
    RebalanceSignals signals;
    signals.Buy = "'2317','2330'";
    signals.Sell = "'2330','1101'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Sold, "'1101'");
    EXPECT_EQ(state.Bought, "'2317'");
    EXPECT_EQ(state.LongHoldings, "'2330','2317'");
    // Carried over means what is left of the old book after the sales and before the entries, so
    // 2317 is absent here.
    EXPECT_EQ(state.LongCarriedOver, "'2330'");
    EXPECT_EQ(state.LongHoldingsWorking, state.LongHoldings);

    // Identical lists give no signal trades at all; a forced exit still happens.
    BacktestRunState same;
    Hold(same, "'1101','2330'");
    // Netting two equal lists leaves nothing, so 1101 stays held. The stop loss on 2330 is not
    // netted and still sells.
    signals.Buy = signals.Sell = "'1101'";
    signals.StopLoss = "'2330'";
    Sub_RebalancePortfolio(same, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(same.Sold, "'2330'");
    EXPECT_EQ(same.Bought, "");
    EXPECT_EQ(same.LongHoldings, "'1101'");
}

TEST_F(Rebalancing, ForcedExitsSellOnceAndAreNotBoughtBackTheSameDay) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    // With the stop loss switched on, the run is expected to keep the entry dates in
    // LongHoldingDates as well.
    inputs.Settings.是否設定停損 = 1;
    BacktestRunState state;
    Hold(state, "'1101','2330','2317'");
    // Entries have the form code|date. The old date differs from kDay, so a newly dated entry can
    // be told apart.
    state.LongHoldingDates = "'1101'|20240520,'2330'|20240520,'2317'|20240520";
    RebalanceSignals signals;
    signals.Sell = "'1101','9999'";
    signals.StopLoss = "'1101','2330'";
    signals.Delisted = "'2330'";
    // 2330 is missing from the Sell list, so netting Buy against Sell would let it through; the
    // forced exit has to block the purchase.
    signals.Buy = "'2330','2454'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    // 1101 and 2330 come twice among the exits and are sold once; 9999 is not held.
    EXPECT_EQ(state.Sold, "'1101','2330'");
    EXPECT_EQ(state.SoldCount, 2);
    EXPECT_EQ(state.Bought, "'2454'");
    EXPECT_EQ(state.LongHoldings, "'2317','2454'");
    // Entry tracking: the sold codes leave their dates behind without the code, the entry is dated today.
    EXPECT_EQ(state.LongHoldingDates, "|20240520,|20240520,'2317'|20240520,'2454'|20240603");
}

// An exit by holding period behaves like a sell signal, unlike a stop loss: the buy signal for
// 1101 cancels it. 1101 then simply stays in the book and does not count as bought, because it was
// held already.
TEST_F(Rebalancing, HoldingPeriodExitIsNettedAwayByABuySignal) {
    const BacktestRunInputs inputs = ReturnInputs("作多");
    BacktestRunState state;
    Hold(state, "'1101','2330'");
    RebalanceSignals signals;
    signals.LongHoldingDays = "'1101','2330'";
    signals.Buy = "'1101'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Sold, "'2330'");
    EXPECT_EQ(state.LongHoldings, "'1101'");
    EXPECT_EQ(state.Bought, "");
}

TEST_F(Rebalancing, CapCountsKeptPositionsAndTakesRankedCandidatesInOrder) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Settings.作多是否設定持股上限 = true;
    // Two positions are kept, so a cap of 3 leaves one free place. In descending order the
    // candidates rank 6488 (50), 2454 (40), 2330 (30), and the place goes to 6488.
    inputs.Settings.作多持股上限 = 3;
    inputs.Settings.作多選股原則 = "收盤價";
    inputs.Settings.作多選股原則排序方式 = "Desc";
    BacktestRunState state;
    Hold(state, "'1101','2317'");
    RebalanceSignals signals;
    signals.Buy = "'2330','6488','2454'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Bought, "'6488'");
    EXPECT_EQ(state.LongHoldings, "'1101','2317','6488'");

    // Ascending order takes the lowest close first.
    inputs.Settings.作多選股原則排序方式 = "";
    // A fresh state is needed, as the first one now holds three codes and has no place left under
    // the cap.
    BacktestRunState ascending;
    Hold(ascending, "'1101','2317'");
    Sub_RebalancePortfolio(ascending, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(ascending.Bought, "'2330'");
}

TEST_F(Rebalancing, CappedSellSignalWithoutARankingValueIsDroppedButForcedExitsAreNot) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.Settings.作多是否設定持股上限 = true;
    // The cap of 5 lies well above the two holdings, so the missing quote, not a full book,
    // decides what happens to the sale.
    inputs.Settings.作多持股上限 = 5;
    inputs.Settings.作多選股原則 = "收盤價";
    BacktestRunState state;
    Hold(state, "'1101','1598'");
    RebalanceSignals signals;
    signals.Sell = "'1598'";  // no quote row on the day: dropped by the ranking
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Sold, "");
    // The same state is used again: nothing was sold before, so 1598 is still held. The delisting
    // list bypasses the ranking that dropped the sell signal.
    signals.Delisted = "'1598'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Sold, "'1598'");
    EXPECT_EQ(state.LongHoldings, "'1101'");
}

TEST_F(Rebalancing, RankingKeepsCodesWithAValueInTheColumnAndRefusesToLeaveTheStatement) {
    const BacktestRunInputs inputs = ReturnInputs("作多");
    // 1598 has no quote row and falls out; the others follow their closes 50, 30 and 10.
    EXPECT_EQ(FunStr_RankCodesByField(inputs, "'1101','6488','1598','2330'", kDay, "收盤價", "Desc"),
              "'6488','2330','1101'");
    // A column name with a percent sign and parentheses must work as a ranking column too.
    EXPECT_EQ(FunStr_RankCodesByField(inputs, "'1101','6488'", kDay, "漲幅(%)", ""), "'1101','6488'");
    EXPECT_EQ(FunStr_RankCodesByField(inputs, "''", kDay, "收盤價", "Desc"), "");
    // A column the quote table lacks fails the ranking; an order that tries to end the statement is an
    // ascending order, nothing more.
    EXPECT_EQ(FunStr_RankCodesByField(inputs, "'1101'", kDay, "收盤價] is not null; DELETE FROM sysdbasere --", "Desc"),
              "");
    // Read straight after the failing call, before the next ranking runs another query.
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(FunStr_RankCodesByField(inputs, "'1101','6488'", kDay, "收盤價", "Desc; DELETE FROM sysdbasere"),
              "'1101','6488'");
    // The five rows put in by the fixture are still there, so neither appended DELETE ran.
    EXPECT_EQ(Value("select count(*) from sysdbasere"), "5");
}

TEST_F(Rebalancing, SeededRandomPrincipleRepeatsAndGivesEachDistinctCodeOnce) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.ShuffleSeed = 20240603;
    // 2330 is listed twice on purpose; the shuffle must return it once.
    const std::string codes = "'1101','2330','2317','2454','6488','2330'";
    // Separate states show that the equal orders come from the seed and the codes, not from
    // something an earlier shuffle left behind.
    BacktestRunState first, second;
    const std::string order = FunStr_ShuffleCodes(first, inputs, codes);
    EXPECT_EQ(FunStr_ShuffleCodes(second, inputs, codes), order);
    std::vector<std::string> items;
    // Splits at the commas. After the last one find returns npos, min turns it into the text's
    // length, and start ends one past that, which stops the loop. For two codes, 13 characters,
    // start runs 0, 7, 14.
    for (std::size_t start = 0; start <= order.size();) {
        const std::size_t end = std::min(order.find(',', start), order.size());
        items.push_back(order.substr(start, end - start));
        start = end + 1;
    }
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"'1101'", "'2317'", "'2330'", "'2454'", "'6488'"}));
    // Another seed gives another order of the same codes.
    inputs.ShuffleSeed = 7;
    BacktestRunState third;
    // Five codes have 120 orders, so two seeds can coincide; this holds for the chosen pair and
    // needs another look if a seed or the code list changes.
    EXPECT_NE(FunStr_ShuffleCodes(third, inputs, codes), order);
    // An empty quoted list comes back unchanged, whereas the ranking turns it into an empty
    // string.
    EXPECT_EQ(FunStr_ShuffleCodes(third, inputs, "''"), "''");
    EXPECT_EQ(FunStr_ShuffleCodes(third, inputs, ""), "");

    // Under the cap a seeded run enters the same codes every time.
    inputs.Settings.作多是否設定持股上限 = true;
    inputs.Settings.作多持股上限 = 2;
    inputs.Settings.作多選股原則 = "隨機";
    RebalanceSignals signals;
    signals.Buy = "'1101','2330','2317','2454','6488'";
    BacktestRunState run_a, run_b;
    Sub_RebalancePortfolio(run_a, inputs, signals, kDay, "B", kNext);
    Sub_RebalancePortfolio(run_b, inputs, signals, kDay, "B", kNext);
    // Checking the count keeps the comparison below from passing on two empty lists.
    EXPECT_EQ(run_a.BoughtCount, 2);
    EXPECT_EQ(run_a.Bought, run_b.Bought);
}

TEST_F(Rebalancing, BothSidesWithoutSeparateStrategiesCloseOneSideWithoutOpeningTheOther) {
    BacktestRunInputs inputs = ReturnInputs("多空雙向");
    // Both candidates have a close and the short cap of 2 has room for them, so neither ranking
    // nor cap explains why 1101 is left out.
    inputs.Settings.作空是否設定持股上限 = true;
    inputs.Settings.作空持股上限 = 2;
    inputs.Settings.作空選股原則 = "收盤價";
    BacktestRunState state;
    Hold(state, "'1101'");
    RebalanceSignals signals;
    signals.Sell = "'1101','2330'";
    signals.Short = "'1101','2330'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Sold, "'1101'");
    // 1101 closed its long position today, so it opens no short; 2330 was not held long and is shorted.
    EXPECT_EQ(state.Shorted, "'2330'");
    EXPECT_EQ(state.ShortHoldings, "'2330'");
    EXPECT_EQ(state.LongHoldings, "");
}

// Two routes close a short position: the cover signal takes 1101 and the lending suspension takes
// 2317, in that order in Covered. 2330 is carried over and the new short 2454 is appended behind
// it.
TEST_F(Rebalancing, ShortBookCoversOnSignalsAndLendingSuspension) {
    const BacktestRunInputs inputs = ReturnInputs("作空");
    BacktestRunState state;
    Hold(state, "", "'1101','2330','2317'");
    RebalanceSignals signals;
    signals.Cover = "'1101'";
    signals.LendingSuspended = "'2317'";
    signals.Short = "'2454'";
    Sub_RebalancePortfolio(state, inputs, signals, kDay, "B", kNext);
    EXPECT_EQ(state.Covered, "'1101','2317'");
    EXPECT_EQ(state.Shorted, "'2454'");
    EXPECT_EQ(state.ShortHoldings, "'2330','2454'");
    EXPECT_EQ(state.ShortCarriedOver, "'2330'");
}

}  // namespace
}  // namespace qv::backtest::testing
