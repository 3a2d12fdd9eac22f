#include "wizard/settings_restore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "backtest/report/overall_trade_statistics.h"
#include "catalogue/sample_members.h"
#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "platform/ui/prompter.h"
#include "platform/vb/date_serial.h"
#include "qvlink/errors.h"
#include "support/xlsx_readback.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_open.h"

namespace qv::wizard {
namespace {

// The saved decisions of the sample database opened in the wizard: S00140 (a long back-test of returns
// checked weekly) and S00141 (a long money simulation of 300 萬 checked monthly), both PC01's own
// (this computer's), over B001 from 20230103 to 20240628, each with one group of a buy and a sell condition.
class SettingsRestore : public conditions::testing::ConditionsDatabase {
protected:
    static double Serial(const char* date) { return *vb::ParseDateText(date); }
    // Changes the saved row of S00140 before it is opened.
    void Set(const std::string& assignments) { Run("UPDATE sysa049 SET " + assignments + " WHERE 條件編號='S00140'"); }
    // A column of the saved row of S00140 as the database gives it.
    std::string Saved(const std::string& column) {
        return Value("SELECT " + column + " FROM sysa049 WHERE 條件編號='S00140'");
    }
    void Queue(const std::string& id, const std::string& state) {
        Run("INSERT INTO sysBkCount (條件編號, 狀態, 排入時間, 已開啟) VALUES (N'" + id + "', N'" + state +
            "', '2024-07-01 09:00:00', 0)");
    }
};

TEST_F(SettingsRestore, ASavedBacktestOfReturnsComesBackOnItsControlsAndCountsAsUnchanged) {
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    const WizardFormVariables& v = wizard.Variables();
    EXPECT_EQ(wizard.Caption, "決策報酬分析精靈-百元股週檢查回測");
    EXPECT_EQ(v.SaveCaption, "儲存(&S)");  // this computer's decision is saved in place
    EXPECT_EQ(v.CurrentPage, 5);
    EXPECT_TRUE(wizard.Frame歷史報酬分析精靈(5).Visible);
    EXPECT_TRUE(wizard.Cmd預覽().Visible);
    EXPECT_EQ(wizard.Cmd預覽().Caption(), "匯出分析報表(&V)...");
    EXPECT_TRUE(wizard.Cmd顯示圖表().Visible);
    EXPECT_EQ(wizard.Cmd下一步().Caption(), "下一步(&N)>");
    EXPECT_EQ(v.SampleTable, "");  // B001, the default list
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
    EXPECT_EQ(v.SettingsLoading, 0);

    EXPECT_EQ(wizard.Public().OperationMode, "作多");
    EXPECT_TRUE(wizard.Option多空選項(0).Value());
    EXPECT_EQ(v.PeriodStart, "20230103");
    EXPECT_EQ(v.ResultEndDate, "20240628");
    EXPECT_EQ(wizard.Cycle().DTPicker期間起.Value(), Serial("2023/01/03"));
    EXPECT_EQ(wizard.Cycle().DTPicker期間迄.Value(), Serial("2024/06/28"));

    const StrategyGroupSide& groups = wizard.Groups().Long;
    EXPECT_EQ(groups.Groups.BuyConditionId[0], Saved("買進條件編號"));
    EXPECT_EQ(groups.Groups.BuyAspect[0], Saved("買進條件哪一面"));
    EXPECT_EQ(groups.Groups.SellConditionId[0], Saved("賣出條件編號"));
    EXPECT_EQ(groups.Groups.SellAspect[0], Saved("賣出條件哪一面"));
    EXPECT_EQ(groups.Groups.AnalysisSample[0], "");      // no group sample: the whole sample
    EXPECT_EQ(groups.Groups.BuyConditionId.size(), 3u);  // sized 0 to 2 after the restore
    EXPECT_EQ(groups.Combo進出策略可設定組數.Text(), "1");
    EXPECT_EQ(groups.Check啟用[0].Value(), 1);
    EXPECT_EQ(groups.Check啟用[1].Value(), 0);
    EXPECT_EQ(groups.Check顯示事件設定.Value(), 0);

    const PeriodCyclePage& cycle = wizard.Cycle();
    EXPECT_TRUE(cycle.Option計算週期方式_交易日.Value());
    EXPECT_TRUE(cycle.Option週.Value());
    EXPECT_TRUE(cycle.Option非交易日計算規則_取後一交易日買賣.Value());
    EXPECT_EQ(cycle.Check設定個股持有天數.Value(), 0);

    const SampleOptionsPage& options = wizard.Options();
    EXPECT_EQ(options.Check計算週轉一次交易成本.Value(), 1);
    EXPECT_EQ(options.Txt計算週轉一次交易成本.Text(), "0.3");
    EXPECT_EQ(options.Txt交易手續費.Text(), "0.1425");
    EXPECT_FLOAT_EQ(options.Settings.週轉一次交易成本, 0.3F);
    EXPECT_EQ(options.Combo投資組合的漲幅計算原則.ListIndex(), 0);
    EXPECT_EQ(options.Combo買賣價位取用原則.ListIndex(), 0);
    EXPECT_EQ(options.Check限制持股上限[0].Value(), 1);
    EXPECT_EQ(options.Txt限制持股上限檔數[0].Text(), "5");
    // The sample's daily close offers the stored principle: the cap comes back ranked by 收盤價, highest first.
    EXPECT_EQ(options.Combo選股原則[0].Text(), "收盤價");
    EXPECT_TRUE(options.Option選股原則_作多[0].Visible);
    EXPECT_TRUE(options.Option選股原則_作多[0].Value());
    EXPECT_EQ(options.Check限制持股上限[1].Value(), 0);
    EXPECT_EQ(options.Check停損利[0].Value(), 1);
    EXPECT_EQ(options.Txt停損利[0].Text(), "10");
    EXPECT_EQ(options.Check停損利[1].Value(), 1);
    EXPECT_EQ(options.Txt停損利[1].Text(), "5");
    EXPECT_EQ(options.Check是否逐日計算報酬.Value(), 1);
    EXPECT_EQ(options.Check套用還權後日收盤.Value(), 1);
    EXPECT_EQ(options.Check目前已下市列入回測.Value(), 0);
    EXPECT_EQ(wizard.Check設定持股比例().Value(), 0);
    EXPECT_TRUE(wizard.Ratios().Option固定.Value());  // ratio method "2"
    EXPECT_EQ(wizard.ScreenCodeList(), "''");
    EXPECT_EQ(catalogue::SampleMembers().GroupSampleSelection, catalogue::SampleMembers().GroupSampleSource);
}

TEST_F(SettingsRestore, AMoneySimulationRestoresItsAmountAndWeightingAndDropsPerTradeLinesFromItsReport) {
    Run("UPDATE sysa049 SET 報告內容=N'  報酬率 12' + CHAR(13) + CHAR(10) + N'    平均勝率(%) 55' + CHAR(13) + "
        "CHAR(10) + N'    最大回檔 3  ', 個股權重計算欄位=N'總市值(億)' WHERE 條件編號='S00141'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00141", "V");
    EXPECT_EQ(wizard.Caption, "實際決策報酬分析精靈-百元股資金模擬");
    const MoneySimulationSettings& money = wizard.Variables().Money;
    EXPECT_EQ(money.StartCapital, 300);
    EXPECT_EQ(money.WeightMethod, "1");
    EXPECT_EQ(money.WeightColumn, "總市值(億)");
    EXPECT_EQ(money.AdjustPeriodKind, "");
    EXPECT_TRUE(wizard.Cycle().Option月.Value());
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().Text(), "\r\n報酬率 12\r\n    最大回檔 3");
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
}

TEST_F(SettingsRestore, TheReportOfABacktestOfReturnsIsShownAsSavedButTrimmed) {
    Set("報告內容=N'  line 1' + CHAR(13) + CHAR(10) + N'    平均勝率(%) 55  '");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().Text(), "line 1\r\n    平均勝率(%) 55");
}

TEST_F(SettingsRestore, NullFlagsUntickTheirBoxesExceptTheAdjustedCloseAndPreferBoxesReadTruthValues) {
    Set("是否逐日計算報酬=NULL, 是否套用還權後日收盤=NULL, 作多是否設定持股上限=NULL, 是否設定停利=NULL, "
        "作多是否優先考慮符合條件=1, 作空是否優先考慮符合條件=0, 週轉一次交易成本=0, 交易手續費=0");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    const SampleOptionsPage& options = wizard.Options();
    EXPECT_EQ(options.Check是否逐日計算報酬.Value(), 0);
    EXPECT_EQ(options.Check套用還權後日收盤.Value(), 1);
    EXPECT_EQ(options.Check限制持股上限[0].Value(), 0);
    EXPECT_EQ(options.Check停損利[0].Value(), 0);
    EXPECT_EQ(options.Txt停損利[0].Text(), "15");  // the text is left as it was
    EXPECT_EQ(wizard.Ratios().Long.Check優先考慮符合條件.Value(), 1);
    EXPECT_EQ(wizard.Ratios().Short.Check優先考慮符合條件.Value(), 0);
    EXPECT_EQ(options.Check計算週轉一次交易成本.Value(), 0);
    EXPECT_EQ(options.Txt計算週轉一次交易成本.Text(), "0.3");
    EXPECT_EQ(options.Txt交易手續費.Text(), "0.1425");
}

TEST_F(SettingsRestore, ACostWithoutFeeTicksTheBoxWithBothTexts) {
    Set("週轉一次交易成本=0.3, 交易手續費=0");
    const SampleOptionsPage& options = OpenWizardOnDecision("S00140", "B").Options();
    EXPECT_EQ(options.Check計算週轉一次交易成本.Value(), 1);
    EXPECT_EQ(options.Txt計算週轉一次交易成本.Text(), "0.3");
    EXPECT_EQ(options.Txt交易手續費.Text(), "0");
}

TEST_F(SettingsRestore, AWeeklyCalendarRuleUnticksTheWeekdaysItDoesNotListAndShowsItsFrame) {
    Set("買賣條件計算週期方式=N'日曆天', 買賣條件計算週期=N'1', 買賣條件計算週期選取單位=N'1|3|5', "
        "買賣條件非交易日計算規則=N'1'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    const PeriodCyclePage& cycle = wizard.Cycle();
    EXPECT_TRUE(cycle.Option計算週期方式_日曆天.Value());
    EXPECT_EQ(cycle.Combo計算週期方式_日曆天.Text(), "每週");
    EXPECT_TRUE(cycle.Frame每週計算週期.Visible);
    const int expected[] = {1, 0, 1, 0, 1};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(cycle.Check星期幾[i].Value(), expected[i]) << i;
    EXPECT_TRUE(cycle.Option非交易日計算規則_不買賣.Value());
    EXPECT_EQ(wizard.Variables().SettingsLoading, 0);
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
}

TEST_F(SettingsRestore, AMonthlyCalendarRuleRestoresTheMonthsAndTheDay) {
    Set("買賣條件計算週期方式=N'日曆天', 買賣條件計算週期=N'2', 買賣條件計算週期選取單位=N'03|06', "
        "買賣條件計算週期選取月份天=N'15', 買賣條件非交易日計算規則=N'2'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Cycle().Combo計算週期方式_日曆天.Text(), "每月");
    EXPECT_TRUE(wizard.Cycle().Frame每月計算週期.Visible);
    EXPECT_EQ(wizard.Variables().SelectedMonths, "03|06");
    EXPECT_EQ(wizard.Cycle().Combo這個月的第幾天.Text(), "15");
    EXPECT_TRUE(wizard.Cycle().Option非交易日計算規則_取後一交易日買賣.Value());
}

TEST_F(SettingsRestore, ShortOnlySettingsOfTheOlderFormComeFromTheBuyAndSellColumns) {
    Set("操作方式=N'作空', 作空顯示事件設定=N'True', 作空顯示分析樣本設定=N'False'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    const StrategyGroupSide& groups = wizard.Groups().Long;
    EXPECT_TRUE(wizard.Option多空選項(1).Value());
    EXPECT_EQ(groups.Groups.BuyConditionId[0], Saved("買進條件編號"));
    EXPECT_EQ(groups.Groups.SellConditionId[0], Saved("賣出條件編號"));
    EXPECT_EQ(groups.Check顯示事件設定.Value(), 1);
}

TEST_F(SettingsRestore, ShortOnlySettingsWithAShortSaleComeFromTheCoverAndShortSaleColumns) {
    Set("操作方式=N'作空', 回補條件編號=N'S00111', 回補條件哪一面=N'2', 券空條件編號=N'S00112', "
        "券空條件哪一面=N'3'");
    const StrategyGroupSide& groups = OpenWizardOnDecision("S00140", "B").Groups().Long;
    EXPECT_EQ(groups.Groups.BuyConditionId[0], "S00111");
    EXPECT_EQ(groups.Groups.BuyAspect[0], "2");
    EXPECT_EQ(groups.Groups.SellConditionId[0], "S00112");
    EXPECT_EQ(groups.Groups.SellAspect[0], "3");
}

TEST_F(SettingsRestore, GroupsStopAtTheFirstRowWithoutBuyAndSellConditions) {
    struct Case {
        const char* buy;
        const char* sell;
        const char* count;
        int ticked[3];
        const char* buy_tip_1;
    };
    for (const Case& c : {Case{"A|B|C", "D|E|F", "3", {1, 1, 1}, "B"}, Case{"A||C", "D||F", "3", {1, 0, 0}, ""},
                          Case{"", "D|E", "2", {1, 1, 0}, "採不符合賣出條件"}}) {
        Set(std::string("買進條件編號=N'") + c.buy + "', 賣出條件編號=N'" + c.sell + "'");
        const StrategyGroupSide& groups = OpenWizardOnDecision("S00140", "B").Groups().Long;
        EXPECT_EQ(groups.Combo進出策略可設定組數.Text(), c.count) << c.buy;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(groups.Check啟用[i].Value(), c.ticked[i]) << c.buy << i;
        EXPECT_EQ(groups.Cmd買進條件設定[1].ToolTipText, c.buy_tip_1) << c.buy;
    }
}

TEST_F(SettingsRestore, BothSidesWithSeparateStrategiesRestoreTheShortGroups) {
    Set("操作方式=N'多空雙向', 多空雙向使用的進出策略分離=1, 回補條件編號=N'S00111|S00113', "
        "券空條件編號=N'S00112|S00114', 作空分析樣本=N'2330,1101|2454'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    const StrategyGroupPages& groups = wizard.Groups();
    EXPECT_EQ(groups.Check多空雙向使用的進出策略分離.Value(), 1);
    EXPECT_EQ(groups.Short.Groups.BuyConditionId[1], "S00113");
    EXPECT_EQ(groups.Short.Groups.AnalysisSample[0], "'2330','1101'");
    EXPECT_EQ(groups.Short.Groups.AnalysisSample[1], "'2454'");
    EXPECT_EQ(groups.Short.Combo進出策略可設定組數.Text(), "2");
    EXPECT_EQ(groups.Short.Check啟用[1].Value(), 1);
    EXPECT_EQ(groups.Long.Groups.BuyConditionId[0], Saved("買進條件編號"));
}

TEST_F(SettingsRestore, HoldingDaysByCalendarAndSingleStockCapsAndAStockSampleComeBack) {
    Set("是否設定個股持有天數=1, 設定個股持有天數方式=N'2', 設定個股持有天數=N'20', 個股持有日曆種類=N'月', "
        "個股持有日曆天數=N'月底', 作多設定單一個股持股上限值=15, 股票樣本=N'''2330'',''1101'''");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    const PeriodCyclePage& cycle = wizard.Cycle();
    EXPECT_EQ(cycle.Check設定個股持有天數.Value(), 1);
    EXPECT_TRUE(cycle.Option設定個股持有天數_日曆天.Value());
    EXPECT_EQ(cycle.Txt設定個股持有天數_日曆天.Text(), "20");
    EXPECT_EQ(cycle.Combo日曆種類.Text(), "月");
    EXPECT_EQ(cycle.Combo日曆天數.Text(), "月底");
    EXPECT_EQ(wizard.Ratios().Long.Check設定單一個股持股上限.Value(), 1);
    EXPECT_EQ(wizard.Ratios().Long.Txt設定單一個股持股上限.Text(), "15");
    EXPECT_EQ(wizard.Ratios().Short.Check設定單一個股持股上限.Value(), 0);
    EXPECT_EQ(wizard.ScreenCodeList(), "'2330','1101'");
    EXPECT_EQ(catalogue::SampleMembers().GroupSampleSelection, "'2330','1101'");
}

TEST_F(SettingsRestore, AFixedRatioOutsideALongFailsTheOpeningWithAnOverflow) {
    const std::pair<const char*, const char*> cases[] = {
        {"9999999999999999930", "50"}, {"50", "2147483648"}, {"-2147483649", "50"}};
    for (const auto& [long_ratio, short_ratio] : cases) {
        SCOPED_TRACE(std::string(long_ratio) + " " + short_ratio);
        Set(std::string("設定持股比例方式=N'2', 作多符合持股比例=N'") + long_ratio + "', 作空符合持股比例=N'" +
            short_ratio + "'");
        try {
            OpenWizardOnDecision("S00140", "B");
            ADD_FAILURE() << "the wizard opened";
        } catch (const vb::Error& error) {
            EXPECT_EQ(error.number, 6);
            EXPECT_EQ(error.description, "Overflow");
        }
    }
}

TEST_F(SettingsRestore, AFixedRatioTakesTheSliderToTheNearestWholeNumberWithinItsRange) {
    Set("設定持股比例方式=N'2', 作多符合持股比例=N'64.5', 作空符合持股比例=N'2147483647'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_TRUE(wizard.Ratios().Option固定.Value());
    EXPECT_EQ(wizard.Ratios().Long.cpvSlider比重計.Value(), 64);  // half to even
    EXPECT_EQ(wizard.Ratios().Short.cpvSlider比重計.Value(), 100);
}

TEST_F(SettingsRestore, ADecisionWithoutASettingsRowKeepsTheStartUpState) {
    Run("DELETE FROM sysa049 WHERE 條件編號='S00140'");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Public().OperationMode, "");
    EXPECT_EQ(wizard.Options().Check限制持股上限[0].Value(), 0);
    EXPECT_EQ(wizard.Variables().CurrentPage, 5);
}

TEST_F(SettingsRestore, AQueuedComputationShowsOnlyTheWaitingTextAndTheLeaveButton) {
    Queue("S00140", "0");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Caption, "決策報酬分析精靈-百元股週檢查回測 (進行計算中...)");
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().Text(), "決策報酬分析，進行計算中，請稍候…");
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().ForeColor, ui::Rgb(255, 0, 0));
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().FontSize, 18);
    for (ui::CommandButton* button : {&wizard.Cmd顯示圖表(), &wizard.Cmd預覽(), &wizard.Cmd上一步(),
                                      &wizard.Cmd下一步(), &wizard.Cmd建議買賣個股()}) {
        EXPECT_FALSE(button->Visible) << button->Name();
    }
    EXPECT_TRUE(wizard.Cmd取消().Visible);
    EXPECT_EQ(wizard.Public().OperationMode, "");  // not restored
}

TEST_F(SettingsRestore, AFailedComputationRestoresTheSettingsWithTheErrorText) {
    Queue("S00140", "3");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Caption, "決策報酬分析精靈-百元股週檢查回測 (計算錯誤)");
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().Text(), "計算錯誤，請檢查條件後重新執行");
    EXPECT_EQ(wizard.Public().OperationMode, "作多");
}

TEST_F(SettingsRestore, AComputedResultIsMarkedOpenedAndTheCaptionSaysSo) {
    Queue("S00140", "1");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Caption, "決策報酬分析精靈-百元股週檢查回測 (已計算完成)");
    EXPECT_EQ(wizard.Variables().BgStatus.狀態, "1");
    EXPECT_EQ(Value("SELECT 已開啟 FROM sysBkCount WHERE 條件編號='S00140'"), "1");
    EXPECT_EQ(wizard.Public().OperationMode, "作多");
}

TEST_F(SettingsRestore, UsersWhoComputeDirectlyAreNotAskedAboutTheBackground) {
    Queue("S00140", "0");
    Opening().UserRightsList = "A,b";
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(wizard.Caption, "決策報酬分析精靈-百元股週檢查回測");
    EXPECT_EQ(wizard.Public().OperationMode, "作多");
}

TEST_F(SettingsRestore, AnOptionsGroupLocksTheOptionsAndSetsItsValuesOnANewDecision) {
    Run("INSERT INTO sysdata (appname, sectionname, keyname, setting) VALUES "
        "(N'Drevona', N'backtesting', N'options', N'G1')");
    conditions::WizardStart() = {"B", "", 0, ""};
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Show();
    const SampleOptionsPage& options = wizard.Options();
    const PeriodCyclePage& cycle = wizard.Cycle();
    EXPECT_EQ(wizard.Variables().OptionsGroupId, "G1");
    EXPECT_TRUE(options.Option多空選項[2].Enabled);
    EXPECT_FALSE(options.Combo投資組合的漲幅計算原則.Enabled);  // 能個股權重計算 0
    EXPECT_FALSE(options.Combo買賣價位取用原則.Enabled);        // 能改買賣價位取用原則 0
    EXPECT_TRUE(cycle.DTPicker期間迄.Enabled);
    EXPECT_FALSE(wizard.Cmd回測過程進階設定().Enabled);  // 能改進階設定 0
    EXPECT_FALSE(wizard.Combo選擇代號表名稱().Enabled);
    EXPECT_FALSE(wizard.Cmd預覽().Enabled);
    EXPECT_FALSE(wizard.Cmd建議買賣個股().Enabled);
    // The group's values.
    EXPECT_TRUE(options.Option多空選項[0].Value());
    EXPECT_EQ(wizard.Check設定持股比例().Value(), 1);
    EXPECT_EQ(options.Check計算週轉一次交易成本.Value(), 1);
    EXPECT_EQ(options.Combo投資組合的漲幅計算原則.ListIndex(), 1);
    EXPECT_EQ(cycle.DTPicker期間起.Value(), Serial("2023/01/03"));
    EXPECT_EQ(cycle.DTPicker期間迄.Value(), Serial("2024/06/28"));
    EXPECT_TRUE(cycle.Option計算週期方式_交易日.Value());
    EXPECT_EQ(options.Combo買賣價位取用原則.ListIndex(), 1);
    EXPECT_EQ(options.Txt限制持股上限檔數[0].Text(), "10");
    EXPECT_EQ(options.Txt限制持股上限檔數[1].Text(), "10");
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
}

TEST_F(SettingsRestore, AnOptionsGroupLeavesAnOpenedDecisionsValuesAndAGroupWithoutARowOnlyDisablesTheLists) {
    Run("INSERT INTO sysdata (appname, sectionname, keyname, setting) VALUES "
        "(N'Drevona', N'backtesting', N'options', N'G1')");
    Frm歷史報酬分析精靈& opened = OpenWizardOnDecision("S00140", "B");
    EXPECT_EQ(opened.Options().Txt限制持股上限檔數[0].Text(), "5");  // the decision's, not the group's
    EXPECT_FALSE(opened.Options().Combo買賣價位取用原則.Enabled);
    opened.Unload();
    Run("UPDATE sysdata SET setting=N'G9' WHERE appname=N'Drevona' AND keyname=N'options'");
    conditions::WizardStart() = {"B", "", 0, ""};
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Show();
    EXPECT_FALSE(wizard.Combo選擇代號表名稱().Enabled);
    EXPECT_FALSE(wizard.Cmd顯示圖表().Enabled);
    EXPECT_TRUE(wizard.Options().Combo買賣價位取用原則.Enabled);
}

TEST_F(SettingsRestore, UnloadingForgetsTheLastRunsTradeTable) {
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    backtest::TradeStatistics().StockDetailTempTableName = "PC01_temp_trades";
    wizard.Unload();
    EXPECT_EQ(backtest::TradeStatistics().StockDetailTempTableName, "");
    EXPECT_FALSE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());
}

TEST_F(SettingsRestore, TheReportPagesExportFollowsTheBackgroundStatusReadAtOpening) {
    auto prompter = std::make_shared<ui::ScriptedPrompter>();
    ui::SetPrompter(prompter);
    Queue("S00140", "1");
    const std::string opened = "SELECT 已開啟 FROM sysBkCount WHERE 條件編號='S00140'";
    // A user who computes directly is not told of background results: the export asks for a file.
    Opening().UserRightsList = "B";
    prompter->QueueInput(std::nullopt);
    OpenWizardOnDecision("S00140", "B").Cmd預覽().UserClick();
    ASSERT_EQ(prompter->Inputs().size(), 1u);
    EXPECT_EQ(prompter->Inputs()[0].title, "匯出分析報表");
    EXPECT_EQ(Value(opened), "0");
    // Any other user opens the stored result of the status read at opening; the queue row is not read again.
    Opening().UserRightsList.clear();
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00140", "B");
    ASSERT_EQ(Value(opened), "1");
    Run("UPDATE sysBkCount SET 已開啟=0, 狀態=N'0' WHERE 條件編號='S00140'");
    wizard.Cmd預覽().UserClick();
    EXPECT_EQ(prompter->Inputs().size(), 1u);
    // No workbook is stored for it here: the opening of the stored result warns.
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].title, "注意");
    EXPECT_EQ(Value(opened), "0");
    ui::SetPrompter(nullptr);
}

TEST_F(SettingsRestore, TheSamplesBackgroundResultOpensFromTheExportButton) {
    auto prompter = std::make_shared<ui::ScriptedPrompter>();
    ui::SetPrompter(prompter);
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("S00142", "B");
    EXPECT_EQ(wizard.Caption, "決策報酬分析精靈-百元股背景計算回測 (已計算完成)");
    const std::filesystem::path documents = Home() / "文件";
    std::filesystem::create_directories(documents);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    wizard.Cmd預覽().UserClick();
    unsetenv("XDG_DOCUMENTS_DIR");
    // No spreadsheet program opens the workbook here: the person is told where it is.
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].prompt,
              "背景計算的分析報表已存放在：\r\n" + (documents / "S00142.xlsx").string());
    EXPECT_EQ(prompter->Messages()[0].style, ui::kInformation);
    EXPECT_TRUE(prompter->Inputs().empty());
    EXPECT_EQ(qv::testing::ReadXlsx(documents / "S00142.xlsx").Sheet("總結").cells.at("B1").value, "S00142");
    ui::SetPrompter(nullptr);
}

}  // namespace
}  // namespace qv::wizard
