/*
 * Sets the wizard's pages through their controls and checks how three readers turn them into plain
 * data: the settings row, the strategy settings for screening, and the run inputs, which contain a
 * settings row of their own. The readers take the state at the moment of the call, so each test
 * finishes its clicks and texts first. Condition ids are built from a side prefix, a button letter
 * and a row number, which makes it visible in the result which page and button a value came from.
 */
#include "wizard/backtest_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/sample_members.h"
#include "open_wizard.h"
#include "wizard/chooser_exchange.h"

namespace qv::wizard {
namespace {

class BacktestInputs : public testing::OpenWizard {
protected:
    // Chooses a condition for a row's button the way a user does through the chooser.
    static void Choose(ui::CommandButton& button, const std::string& id, const std::string& aspect) {
        // The chooser has to be installed before the click that uses it. It captures by value
        // because the stored function can outlive the references passed to this call; the next
        // Choose replaces it.
        SetConditionChooser([id, aspect] {
            Chooser().ChooserConditionId = id;
            Chooser().ChooserSideOrNot = aspect;
            Chooser().ChooserKindOrText = "條件" + id;
        });
        button.UserClick();
    }
    // Two groups on a side with the advanced settings shown and both enabled.
    static void TwoGroups(StrategyGroupSide& side, const std::string& prefix) {
        // With prefix "L", row 1 gets the ids LE1, LB1 and LS1 with the faces 8, 0 and 2. A click
        // toggles a box, so the enable boxes must start unchecked; calling this twice on one side
        // would switch them off again.
        side.Combo進出策略可設定組數.SetText("2");
        side.Cmd進階設定.UserClick();
        for (int row = 0; row < 2; ++row) {
            const auto i = static_cast<std::size_t>(row);
            side.Check啟用[i].UserClick();
            Choose(side.Cmd事件設定[i], prefix + "E" + std::to_string(row), "8");
            Choose(side.Cmd買進條件設定[i], prefix + "B" + std::to_string(row), "0");
            Choose(side.Cmd賣出條件設定[i], prefix + "S" + std::to_string(row), "2");
        }
    }
};

TEST_F(BacktestInputs, TheSettingsRowCarriesEveryPageAsTheControlsStand) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    TwoGroups(wizard.Groups().Long, "L");
    SampleOptionsPage& options = wizard.Options();
    options.Check計算週轉一次交易成本.UserClick();
    options.Check限制持股上限[0].UserClick();
    options.Txt限制持股上限檔數[0].SetText("12");
    // Index 1 is the stop loss. Only this box is clicked, so the record shows 停損 as 1 with 7.5
    // while 停利 stays 0.
    options.Check停損利[1].UserClick();
    options.Txt停損利[1].SetText("7.5");
    options.Combo買賣價位取用原則.SetText("隔日開盤價");
    HoldingRatioPage& ratios = wizard.Ratios();
    ratios.Check設定持股比例.UserClick();
    ratios.Option固定.UserClick();
    ratios.Long.cpvSlider比重計.SetValue(70);
    ratios.Short.Txt設定單一個股持股上限.SetText("25");
    PeriodCyclePage& cycle = wizard.Cycle();
    cycle.Option計算週期方式_日曆天.UserClick();
    cycle.Combo計算週期方式_日曆天.SetText("每週");
    // The weekday boxes start checked, so these two clicks remove days: indexes 0, 2 and 4 remain
    // and are written one-based as "1|3|5".
    cycle.Check星期幾[1].UserClick();
    cycle.Check星期幾[3].UserClick();
    cycle.Option非交易日計算規則_不買賣.UserClick();
    cycle.Check設定個股持有天數.UserClick();
    cycle.Option設定個股持有天數_日曆天.UserClick();
    cycle.Txt設定個股持有天數_日曆天.SetText("3");
    cycle.Combo日曆種類.SetText("月");
    cycle.Combo日曆天數.SetText("月底");
    // The period columns are taken from these variables, not from a control, so the test sets them
    // directly.
    wizard.Variables().PeriodStart = "20240102";
    wizard.Variables().ResultEndDate = "20240628";
    // Source and selection differ on purpose: the record's 股票樣本 must be the selection '2330', not
    // the wider source list.
    catalogue::SampleMembers().GroupSampleSource = "'1101','2330'";
    catalogue::SampleMembers().GroupSampleSelection = "'2330'";

    const backtest::BacktestSettingsRecord record = FunRec_ReadBacktestSettings(wizard, "D0001");
    EXPECT_EQ(record.條件編號, "D0001");
    EXPECT_EQ(record.操作方式, "作多");
    EXPECT_TRUE(record.是否設定持股比例);
    EXPECT_EQ(record.設定持股比例方式, "2");
    EXPECT_EQ(record.作多符合持股比例, "70");  // the fixed ratio
    // The short slider was not touched, so its side reports 100.
    EXPECT_EQ(record.作空符合持股比例, "100");
    EXPECT_EQ(record.作多取樣比例, "");  // the condition columns belong to the other method
    EXPECT_EQ(record.作多持股比例條件編號, "");
    EXPECT_EQ(record.作空設定單一個股持股上限值, 25);
    EXPECT_EQ(record.期間起, "20240102");
    EXPECT_EQ(record.期間迄, "20240628");
    // The F suffix is needed: 0.3 and 0.1425 differ between float and double, and an exact
    // comparison with the double literals would fail.
    EXPECT_EQ(record.週轉一次交易成本, 0.3F);
    EXPECT_EQ(record.交易手續費, 0.1425F);
    EXPECT_TRUE(record.作多是否設定持股上限);
    EXPECT_EQ(record.作多持股上限, 12);
    EXPECT_EQ(record.作多選股原則, "隨機");
    EXPECT_EQ(record.作多選股原則排序方式, "Desc");
    EXPECT_FALSE(record.作空是否設定持股上限);
    EXPECT_EQ(record.是否設定停利, 0);
    EXPECT_EQ(record.是否設定停損, 1);
    EXPECT_EQ(record.停損幅度, 7.5);
    // Choice boxes such as this one and the weekly cycle are stored as codes, whereas the holding
    // calendar's kind and day keep the text shown.
    EXPECT_EQ(record.買賣價位取用原則, "2");
    EXPECT_EQ(record.投資組合的漲幅計算原則, "1");
    EXPECT_TRUE(record.是否逐日計算報酬);
    EXPECT_TRUE(record.是否套用還權後日收盤);
    EXPECT_EQ(record.股票樣本, "'2330'");
    EXPECT_EQ(record.買賣條件計算週期方式, "日曆天");
    EXPECT_EQ(record.買賣條件計算週期, "1");
    EXPECT_EQ(record.買賣條件計算週期選取單位, "1|3|5");
    EXPECT_EQ(record.買賣條件計算週期選取月份天, "");
    EXPECT_EQ(record.買賣條件非交易日計算規則, "1");
    EXPECT_EQ(record.是否設定個股持有天數, 1);
    EXPECT_EQ(record.設定個股持有天數方式, "2");
    EXPECT_EQ(record.設定個股持有天數, "3");
    EXPECT_EQ(record.個股持有日曆種類, "月");
    EXPECT_EQ(record.個股持有日曆天數, "月底");
    // Each list column joins one entry per group with "|", in row order, so ids and faces at the
    // same position belong together.
    EXPECT_EQ(record.作多使用事件編號, "LE0|LE1");
    EXPECT_EQ(record.買進條件編號, "LB0|LB1");
    EXPECT_EQ(record.賣出條件哪一面, "2|2");
    EXPECT_EQ(record.作多顯示事件設定, "True");
    EXPECT_EQ(record.作多顯示分析樣本設定, "False");
    EXPECT_EQ(record.多空雙向使用的進出策略分離, 0);
    EXPECT_EQ(record.券空條件編號, "");
    EXPECT_EQ(record.起始金額, 0);  // money columns only for the money simulation
    // The run starts from the wizard's start value all the same.
    EXPECT_EQ(FunRec_ReadBacktestRunInputs(wizard).Settings.起始金額, 100);
}

TEST_F(BacktestInputs, TheShortColumnsComeFromThePageOfTheModeAndTheScreeningGetsEntriesAndExits) {
    struct Case {
        int mode;
        bool separate;
        const char* long_buy;
        const char* short_sale;
        const char* cover;
    };
    // In mode 1 the first page holds the short strategy, so its sell button gives the short sale
    // LS0|LS1 and its buy button the cover LB0|LB1. In mode 2 the short columns come from the
    // second page, but only when the strategies are kept separate; otherwise they stay empty
    // although that page is filled.
    for (const Case& c : {Case{1, false, "", "LS0|LS1", "LB0|LB1"}, Case{2, true, "LB0|LB1", "SS0|SS1", "SB0|SB1"},
                          Case{2, false, "LB0|LB1", "", ""}}) {
        Frm歷史報酬分析精靈& wizard = Wizard();
        wizard.Option多空選項(c.mode).UserClick();
        StrategyGroupPages& groups = wizard.Groups();
        if (c.separate) groups.Check多空雙向使用的進出策略分離.UserClick();
        TwoGroups(groups.Long, "L");
        TwoGroups(groups.Short, "S");
        const backtest::BacktestSettingsRecord record = FunRec_ReadBacktestSettings(wizard, "D1");
        EXPECT_EQ(record.買進條件編號, c.long_buy) << c.mode << c.separate;
        EXPECT_EQ(record.券空條件編號, c.short_sale) << c.mode << c.separate;
        EXPECT_EQ(record.回補條件編號, c.cover) << c.mode << c.separate;
        EXPECT_EQ(record.多空雙向使用的進出策略分離, c.separate ? 1 : 0);

        const screening::StrategySettings strategy = FunRec_ReadStrategySettings(wizard);
        EXPECT_EQ(strategy.OperationMode, record.操作方式);
        EXPECT_EQ(strategy.SeparateShortStrategies, c.separate ? 1 : 0);
        EXPECT_EQ(strategy.SampleTable, "B001");
        // Mode 作空 evaluates page 2 as the short strategy: the short sale is its entry.
        EXPECT_EQ(strategy.Long.EntryIds[0], c.mode == 1 ? "LS0" : "LB0");
        // Entry and exit swap buttons in mode 1: the exit is the buy button, chosen with face 0.
        // In mode 2 it is the sell button with face 2.
        EXPECT_EQ(strategy.Long.ExitFaces[1], c.mode == 1 ? "0" : "2");
        // The screening's short side reads the second page in all three cases, even where the
        // settings row leaves the short columns empty.
        EXPECT_EQ(strategy.Short.EntryIds[1], "SS1");
        EXPECT_EQ(strategy.Short.ExitIds[0], "SB0");
        EXPECT_EQ(strategy.Long.GroupCount, "2");
        // Three rows are carried although two groups are in use. ASSERT stops the test here if the
        // size is wrong, before the indexing below could run past the end.
        ASSERT_EQ(strategy.Long.Enabled.size(), 3u);
        EXPECT_EQ(strategy.Long.Enabled[1].Value, 1);
        EXPECT_TRUE(strategy.Long.Enabled[1].Visible);
        EXPECT_EQ(strategy.Long.EventCaptions[1], "條件LE1");
        EXPECT_EQ(strategy.Long.ShowEvents, 1);
        EXPECT_EQ(strategy.Long.ShowGroupSamples, 0);
        wizard.Unload();
    }
}

TEST_F(BacktestInputs, RunInputsCarryTheSampleFieldsWeekdaysCapsAndMoneySettings) {
    // The kind must be set before the wizard opens, because the mode letter is copied at loading.
    // With "V" the settings row carries the money columns.
    conditions::WizardStart().WizardAnalysisKind = "V";
    Frm歷史報酬分析精靈& wizard = Wizard();
    // Filled by position, after opening, since loading puts its own start values there. The sixth
    // value, 5, comes back as AdjustSpecifiedDays and the seventh as the selected months "01|07".
    wizard.Variables().Money = {250, "4", "評分", "日曆天", "2", 5, "01|07", "15", "1"};
    wizard.Cycle().Check星期幾[2].UserClick();
    wizard.Ratios().Long.Check設定單一個股持股上限.UserClick();
    const backtest::BacktestRunInputs inputs = FunRec_ReadBacktestRunInputs(wizard);
    EXPECT_EQ(inputs.ModeLetter, "V");
    EXPECT_EQ(inputs.Settings.起始金額, 250);
    EXPECT_EQ(inputs.Settings.個股權重計算方式, "4");
    EXPECT_EQ(inputs.Settings.個股權重計算欄位, "評分");
    EXPECT_EQ(inputs.Settings.買賣條件計算週期方式_庫存調整, "日曆天");
    EXPECT_EQ(inputs.Settings.買賣條件計算週期_庫存調整, "2");
    EXPECT_EQ(inputs.Settings.買賣條件計算週期選取單位_庫存調整, "01|07");
    EXPECT_EQ(inputs.AdjustSpecifiedDays, 5);
    // Zero-based, unlike the joined text in the settings row: the click on index 2 clears the
    // third box.
    EXPECT_EQ(inputs.WeekdayBoxes, (std::vector<bool>{true, true, false, true, true}));
    EXPECT_TRUE(inputs.LongSingleStockCapOn);
    EXPECT_FALSE(inputs.ShortSingleStockCapOn);
    EXPECT_EQ(inputs.Sample.CodeColumn, "股票代號");
    EXPECT_EQ(inputs.Sample.StopPriceTable, "sysdbasereQuote");
    EXPECT_EQ(inputs.Benchmark.MarketCode, "TWA00");  // no run has looked up the sample's market yet
    EXPECT_EQ(inputs.RecomputeAnswer, 6);
}

}  // namespace
}  // namespace qv::wizard
