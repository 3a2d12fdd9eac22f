#include "wizard/sample_options_page.h"

#include <gtest/gtest.h>

#include <string>

#include "open_wizard.h"
#include "qvlink/errors.h"

namespace qv::wizard {
namespace {

class SampleOptions : public testing::OpenWizard {
protected:
    static SampleOptionsPage& Options() { return Wizard().Options(); }
};

TEST_F(SampleOptions, ANewDecisionStartsLongWithEqualWeightsTheDaysCloseAndNoCosts) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    const SampleOptionSettings& settings = wizard.Options().Settings;
    EXPECT_EQ(wizard.Public().OperationMode, "作多");
    EXPECT_EQ(settings.投資組合的漲幅計算原則, "1");
    EXPECT_EQ(settings.買賣價位取用原則, "1");
    EXPECT_EQ(settings.週轉一次交易成本, 0.0F);
    EXPECT_EQ(settings.Caps[0].CapOn, 0);
    EXPECT_EQ(settings.Caps[1].Principle, "");
    EXPECT_EQ(settings.SampleCodeColumn, "股票代號");
    EXPECT_EQ(settings.SampleQuoteTable, "sysdbasereQuote");
    EXPECT_EQ(settings.SampleQuoteCodeColumn, "股票代號");
    EXPECT_FALSE(wizard.Groups().Check多空雙向使用的進出策略分離.Visible);
    EXPECT_EQ(wizard.Variables().LongHoldingCap, 30);
    EXPECT_EQ(wizard.Variables().DailyReturnOn, -1);
    EXPECT_EQ(wizard.Variables().AdjustedCloseOn, -1);
    EXPECT_EQ(wizard.Variables().SampleTable, "");
}

TEST_F(SampleOptions, TheModeOptionsSetTheModeAndShowTheSeparateStrategiesBoxForBothSidesOnly) {
    const std::pair<int, const char*> cases[] = {{2, "多空雙向"}, {1, "作空"}, {0, "作多"}};
    for (const auto& [index, mode] : cases) {
        ClearChanged();
        Wizard().Option多空選項(index).UserClick();
        EXPECT_EQ(Wizard().Public().OperationMode, mode);
        EXPECT_EQ(Wizard().Groups().Check多空雙向使用的進出策略分離.Visible, index == 2) << mode;
        EXPECT_EQ(Changed(), -1) << mode;
    }
}

TEST_F(SampleOptions, CostsAreTheTextsOnlyWhileTheBoxIsTickedAndFollowTheTyping) {
    SampleOptionsPage& options = Options();
    options.Txt計算週轉一次交易成本.SetText("0.5");
    EXPECT_EQ(options.Settings.週轉一次交易成本, 0.0F);
    options.Check計算週轉一次交易成本.UserClick();
    EXPECT_EQ(options.Settings.週轉一次交易成本, 0.5F);
    EXPECT_EQ(options.Settings.交易手續費, 0.1425F);
    options.Txt交易手續費.SetText("0.2");
    EXPECT_EQ(options.Settings.交易手續費, 0.2F);
    Wizard().Variables().SettingsLoading = -1;  // a restore setting the box is not an edit
    ClearChanged();
    options.Check計算週轉一次交易成本.SetValue(0);
    EXPECT_EQ(options.Settings.週轉一次交易成本, 0.5F);
    EXPECT_EQ(Changed(), 0);
    Wizard().Variables().SettingsLoading = 0;
    options.Txt計算週轉一次交易成本.SetText("0.6");
    EXPECT_EQ(options.Settings.週轉一次交易成本, 0.0F);
    options.Txt計算週轉一次交易成本.SetText("");
    options.Txt計算週轉一次交易成本.UserKey('-');
    options.Txt計算週轉一次交易成本.UserKey('1');
    options.Txt計算週轉一次交易成本.UserKey('.');
    options.Txt計算週轉一次交易成本.UserKey('5');
    EXPECT_EQ(options.Txt計算週轉一次交易成本.Text(), "1.5");  // positive decimals only
}

TEST_F(SampleOptions, ACostPastTheSingleRangeIsAnOverflow) {
    SampleOptionsPage& options = Options();
    options.Txt計算週轉一次交易成本.SetText("1e39");
    try {
        options.Check計算週轉一次交易成本.UserClick();
        ADD_FAILURE() << "the cost was taken";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 6);
    }
    options.Txt計算週轉一次交易成本.SetText("3e38");  // within the range of a Single
    EXPECT_EQ(options.Settings.週轉一次交易成本, 3e38F);
}

TEST_F(SampleOptions, CountsAndCapsAreWholeNumbersHeldToSixteenBits) {
    struct Case {
        const char* text;
        std::int16_t value;
    };
    for (const Case& c : {Case{"12", 12}, Case{"", 0}, Case{"2.5", 2}, Case{"99999", 32767}}) {
        Frm歷史報酬分析精靈& wizard = Wizard();
        wizard.Txt限制持股上限檔數(1).SetText(c.text);
        EXPECT_EQ(wizard.Variables().ShortHoldingCap, c.value) << c.text;
        wizard.Ratios().Long.Txt設定單一個股持股上限.SetText(c.text);
        EXPECT_EQ(wizard.Variables().LongSingleStockCap, c.value) << c.text;
    }
    HoldingRatioSide& short_side = Wizard().Ratios().Short;
    short_side.Check設定單一個股持股上限.UserClick();
    EXPECT_TRUE(short_side.Slider設定單一個股持股上限.Enabled);
    short_side.Slider設定單一個股持股上限.SetValue(40);  // moving the cap slider writes its text
    EXPECT_EQ(short_side.Txt設定單一個股持股上限.Text(), "40");
    EXPECT_EQ(Wizard().Variables().ShortSingleStockCap, 40);
    // A cap typed in the box moves the slider; one outside the slider's range leaves it, and the text.
    for (const auto& [typed, slider] : {std::pair{"20", 20L}, std::pair{"250", 20L}, std::pair{"", 20L}}) {
        short_side.Txt設定單一個股持股上限.SetText(typed);
        EXPECT_EQ(short_side.Slider設定單一個股持股上限.Value(), slider) << typed;
        EXPECT_EQ(short_side.Txt設定單一個股持股上限.Text(), typed);
    }
}

TEST_F(SampleOptions, ListsBoxesAndStopsKeepTheirSettings) {
    SampleOptionsPage& options = Options();
    options.Combo投資組合的漲幅計算原則.SetText("依市值比重計算權重");
    EXPECT_EQ(options.Settings.投資組合的漲幅計算原則, "2");
    options.Combo買賣價位取用原則.SetText("隔日開盤價");
    EXPECT_EQ(options.Settings.買賣價位取用原則, "2");
    options.Combo買賣價位取用原則.SetListIndex(0);
    EXPECT_EQ(options.Settings.買賣價位取用原則, "1");
    options.Check是否逐日計算報酬.UserClick();
    EXPECT_EQ(Wizard().Variables().DailyReturnOn, 0);
    options.Check套用還權後日收盤.UserClick();
    EXPECT_EQ(Wizard().Variables().AdjustedCloseOn, 0);
    options.Check停損利[1].UserClick();
    EXPECT_TRUE(options.Txt停損利[1].Enabled);
    EXPECT_FALSE(options.Txt停損利[0].Enabled);
    ClearChanged();
    options.Txt停損利[1].SetText("8");
    EXPECT_EQ(Changed(), -1);
}

TEST_F(SampleOptions, TheReportOptionIsNoEditOfTheDecisionButTheExclusionsAre) {
    SampleOptionsPage& options = Options();
    options.Check預覽報表同時列出股票代號與股票名稱.UserClick();
    EXPECT_EQ(options.Settings.ExportListsCodeAndName, -1);
    EXPECT_EQ(Changed(), 0);
    for (ui::CheckBox* box : {&options.Check目前已下市列入回測, &options.Check是否排除一價到底的股票,
                              &options.Check是否排除無交易價的股票}) {
        ClearChanged();
        box->UserClick();
        EXPECT_EQ(Changed(), -1) << box->Name();
    }
}

TEST_F(SampleOptions, TheMoneySimulationOffersOneSideWithoutRatiosCapsHoldingDaysOrStops) {
    conditions::WizardStart().WizardAnalysisKind = "V";
    Frm歷史報酬分析精靈& wizard = Wizard();
    EXPECT_EQ(wizard.Caption, "實際決策報酬分析精靈");
    EXPECT_FALSE(wizard.Option多空選項(2).Enabled);
    EXPECT_FALSE(wizard.Check設定持股比例().Enabled);
    EXPECT_FALSE(wizard.Combo投資組合的漲幅計算原則().Visible);
    EXPECT_FALSE(wizard.Options().Label7.Visible);  // the rule's caption goes with it
    EXPECT_FALSE(wizard.Options().Check限制持股上限[1].Enabled);
    EXPECT_FALSE(wizard.Options().Label17.Enabled);
    EXPECT_FALSE(wizard.Options().Label26.Enabled);
    EXPECT_FALSE(wizard.Cycle().Check設定個股持有天數.Enabled);
    EXPECT_FALSE(wizard.Options().Frame檢查停損停利.Visible);
}

}  // namespace
}  // namespace qv::wizard
