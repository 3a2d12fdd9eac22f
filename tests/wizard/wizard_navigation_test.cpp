// The wizard's road through its pages by Next and Back, the captions of the period page, the remote
// mode's background button, the queue rows of a background computation and the pieces of a run's start.
#include "wizard/wizard_navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conditions_database.h"
#include "foundation/request_context.h"
#include "open_wizard.h"
#include "period_page_wizard.h"
#include "platform/system/thread_state.h"
#include "platform/ui/form.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "windows/backtest_progress_window.h"
#include "wizard/chooser_exchange.h"
#include "wizard/wizard_computation.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

// Chooses the buy and sell conditions of row 0 of a side through its buttons.
void ChooseBuyAndSell(StrategyGroupSide& side, const std::string& buy, const std::string& sell) {
    for (const auto& [id, button] :
         {std::pair{buy, &side.Cmd買進條件設定[0]}, std::pair{sell, &side.Cmd賣出條件設定[0]}}) {
        if (id.empty()) continue;
        SetConditionChooser([id = id] {
            Chooser().ChooserConditionId = id;
            Chooser().ChooserSideOrNot = "1";
            Chooser().ChooserKindOrText = "條件" + id;
        });
        button->UserClick();
    }
}

class WizardNavigation : public testing::OpenWizard {
protected:
    static int Page() { return Wizard().Variables().CurrentPage; }
    static bool Shown(int page) { return Wizard().Frame歷史報酬分析精靈(page).Visible; }
    static void Next() { Wizard().Cmd下一步().UserClick(); }
    static void Back() { Wizard().Cmd上一步().UserClick(); }
    static std::string NextCaption() { return Wizard().Cmd下一步().Caption(); }
};

TEST_F(WizardNavigation, BothSidesWithRatiosAndSeparateStrategiesWalkEveryPageAndBack) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    EXPECT_FALSE(wizard.Cmd上一步().Enabled);
    wizard.Option多空選項(2).SetValue(true);
    wizard.Check設定持股比例().SetValue(1);
    Next();
    EXPECT_EQ(Page(), 1);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(wizard.Cmd上一步().Enabled);
    // Both tabs of the ratio grids are offered, the long one in front.
    ui::TabStrip& tabs = wizard.Ratios().SSTab持股比例條件;
    EXPECT_TRUE(tabs.Page(0).enabled);
    EXPECT_TRUE(tabs.Page(1).enabled);
    EXPECT_EQ(tabs.Tab(), 0);

    Next();
    EXPECT_EQ(Page(), 2);
    EXPECT_FALSE(wizard.Cmd下一步().Enabled);  // group 0 has no conditions yet
    ChooseBuyAndSell(wizard.Groups().Long, "101", "");
    EXPECT_FALSE(wizard.Cmd下一步().Enabled);
    ChooseBuyAndSell(wizard.Groups().Long, "", "102");
    EXPECT_TRUE(wizard.Cmd下一步().Enabled);
    wizard.Groups().Check多空雙向使用的進出策略分離.SetValue(1);

    Next();
    EXPECT_EQ(Page(), 3);
    EXPECT_TRUE(Shown(3));
    EXPECT_FALSE(wizard.Cmd下一步().Enabled);  // the short side's own groups are still empty
    ChooseBuyAndSell(wizard.Groups().Short, "201", "202");
    EXPECT_TRUE(wizard.Cmd下一步().Enabled);

    Next();
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(NextCaption(), "開始計算(&D)");
    EXPECT_EQ(wizard.Cmd預覽().Caption(), "儲存(&S)");
    EXPECT_TRUE(wizard.Cmd預覽().Visible);
    EXPECT_FALSE(wizard.Check建立複本().Visible);  // separate strategies make no copies
    EXPECT_FALSE(wizard.Cmd顯示圖表().Visible);

    Back();
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(NextCaption(), "下一步(&N)>");
    EXPECT_FALSE(wizard.Cmd預覽().Visible);
    Back();
    EXPECT_EQ(Page(), 2);
    Back();
    EXPECT_EQ(Page(), 1);
    Back();
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(wizard.Cmd上一步().Enabled);
    EXPECT_TRUE(wizard.Cmd下一步().Enabled);
}

TEST_F(WizardNavigation, ShortAloneSkipsTheRatioAndShortPagesAndOffersCopies) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Option多空選項(1).SetValue(true);
    Next();
    EXPECT_EQ(Page(), 2);
    ui::TabStrip& tabs = wizard.Ratios().SSTab持股比例條件;
    EXPECT_FALSE(tabs.Page(0).enabled);
    EXPECT_TRUE(tabs.Page(1).enabled);
    EXPECT_EQ(tabs.Tab(), 1);
    // Only the short side's cap controls are usable in the back-test of returns.
    EXPECT_FALSE(wizard.Options().Check限制持股上限[0].Enabled);
    EXPECT_TRUE(wizard.Options().Check限制持股上限[1].Enabled);
    EXPECT_TRUE(wizard.Options().Frame選股原則[1].Enabled);
    ChooseBuyAndSell(wizard.Groups().Long, "101", "102");
    Next();
    EXPECT_EQ(Page(), 4);
    EXPECT_TRUE(wizard.Check建立複本().Visible);
    Back();
    EXPECT_EQ(Page(), 2);
    EXPECT_FALSE(wizard.Check建立複本().Visible);
    Back();
    EXPECT_EQ(Page(), 0);
}

TEST_F(WizardNavigation, BothSidesWithoutSeparateStrategiesSkipPageThreeBothWays) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Option多空選項(2).SetValue(true);
    Next();
    ChooseBuyAndSell(wizard.Groups().Long, "101", "102");
    Next();
    EXPECT_EQ(Page(), 4);
    EXPECT_TRUE(wizard.Check建立複本().Visible);
    Back();
    EXPECT_EQ(Page(), 2);
}

TEST_F(WizardNavigation, RemoteModeWithoutTheDirectRightComputesInTheBackground) {
    struct Case {
        std::string access, rights, caption;
    };
    for (const Case& c : {Case{"X", "A,B", "背景計算(&S)"}, Case{"X", "A,▲", "開始計算(&D)"},
                          Case{"", "A,B", "開始計算(&D)"}, Case{"X", "▲▲", "背景計算(&S)"}}) {
        ResetThreadState();
        foundation::Context().AccessMode = c.access;
        Opening().UserRightsList = c.rights;
        Frm歷史報酬分析精靈& wizard = Wizard();
        Next();
        ChooseBuyAndSell(wizard.Groups().Long, "101", "102");
        Next();
        EXPECT_EQ(NextCaption(), c.caption) << c.access << " " << c.rights;
        // Back offers Next again, whichever of the two captions page 4 showed.
        Back();
        EXPECT_EQ(Page(), 2);
        EXPECT_EQ(NextCaption(), "下一步(&N)>");
    }
}

TEST_F(WizardNavigation, TheAdvancedSettingsToggleWidensAndNarrowsAndLeavingThePageNarrowsItWhole) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    Next();
    ChooseBuyAndSell(wizard.Groups().Long, "101", "102");
    Next();
    ui::CommandButton& toggle = wizard.Cmd回測過程進階設定();
    ui::Frame& page = wizard.Frame歷史報酬分析精靈(4);
    EXPECT_EQ(toggle.Caption(), "回測過程進階設定>");
    toggle.UserClick();
    EXPECT_EQ(wizard.Width, 13995);
    EXPECT_EQ(page.Width, 13905);
    EXPECT_EQ(toggle.Caption(), "回測過程進階設定<");
    // Leaving the page narrows the form, the page and the toggle together.
    Back();
    EXPECT_EQ(wizard.Width, 9390);
    EXPECT_EQ(page.Width, 9225);
    EXPECT_EQ(toggle.Caption(), "回測過程進階設定>");
    Next();
    EXPECT_EQ(wizard.Width, 9390);
    toggle.UserClick();
    EXPECT_EQ(wizard.Width, 13995);
    EXPECT_EQ(page.Width, 13905);
    toggle.UserClick();
    EXPECT_EQ(wizard.Width, 9390);
    EXPECT_EQ(page.Width, 9225);
    EXPECT_EQ(toggle.Caption(), "回測過程進階設定>");
}

TEST_F(WizardNavigation, ThePickedMonthsCountAsAnEdit) {
    Wizard().Cycle().Cmd選取月份.Click();
    EXPECT_EQ(Changed(), -1);
}

TEST(WizardComputation, TheProgressBarCountsFiveOfEverySevenDays) {
    const double start = vb::CDbl(vb::DateSerial(2024, 1, 1));
    const double end = vb::CDbl(vb::DateSerial(2024, 3, 31));
    EXPECT_EQ(FunInt_ProgressMaximum(end - start), 65);
    EXPECT_EQ(FunInt_ProgressMaximum(0), 1);
    EXPECT_EQ(FunInt_ProgressMaximum(7), 6);
}

TEST(WizardComputation, TheResultsExistQuestionNamesTheStoredRangeAndWhatNoDoes) {
    EXPECT_EQ(FunStr_ResultsExistQuestion("20240101", "20240315", "20240329"),
              "2024/01/01至2024/03/15計算結果已存在，\r\n按[是(Y)]從頭計算，按[否(N)]只計算2024/03/15以後的資料。");
    EXPECT_EQ(FunStr_ResultsExistQuestion("20240101", "20240329", "20240329"),
              "2024/01/01至2024/03/29計算結果已存在，\r\n按[是(Y)]從頭計算，按[否(N)]直接顯示結果。");
    EXPECT_STREQ(kResultsExistTitle, "是否重新計算？");
}

TEST(WizardComputation, TheReportReadsTheStoredRecordsFollowedByTheNewOnlyWhenTheRunContinued) {
    EXPECT_EQ(FunStr_ReportRecordSource("A048", "S1", "[#run]", false), "[#run]");
    const std::string joined = FunStr_ReportRecordSource("A048", "S'1", "[#run]", true);
    EXPECT_NE(joined.find(" from A048 where 代號='S''1' UNION ALL select 日期,買賣日期,"), std::string::npos);
    EXPECT_NE(joined.find("[券空金額] from [#run]) as [選出的決策紀錄]"), std::string::npos);
}

class BackgroundQueue : public conditions::testing::ConditionsDatabase {};

TEST_F(BackgroundQueue, QueueingWritesBothRowsTellsTheUserAndClosesTheWizard) {
    auto prompter = std::make_shared<ui::ScriptedPrompter>();
    ui::SetPrompter(prompter);
    conditions::WizardStart().WizardAnalysisKind = "B";
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Show();
    Run("DELETE FROM sysBkCount WHERE 條件編號='S00140' DELETE FROM sysVerifySv WHERE 條件編號='S00140'");
    wizard.Variables().CurrentConditionId = "S00140";
    EXPECT_TRUE(Fun_QueueBackgroundComputation(wizard));
    EXPECT_EQ(Value("select count(*) from sysVerifySv where 條件編號='S00140' and 檔案 is null"), "1");
    EXPECT_EQ(Value("select count(*) from sysBkCount where 條件編號='S00140' and 排入時間 is not null"), "1");
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].prompt, "您所設定的決策報酬分析，已進入背景計算。請於[計算]功能查詢進度。");
    EXPECT_EQ(prompter->Messages()[0].title, "提示訊息");
    // The wizard unloaded: the next use builds a fresh one.
    Frm歷史報酬分析精靈& again = Frm歷史報酬分析精靈::Default();
    EXPECT_EQ(again.Variables().CurrentConditionId, "");
    // Queueing again replaces the rows instead of adding to them.
    again.Show();
    again.Variables().CurrentConditionId = "S00140";
    EXPECT_TRUE(Fun_QueueBackgroundComputation(again));
    EXPECT_EQ(Value("select count(*) from sysBkCount where 條件編號='S00140'"), "1");
    ui::SetPrompter(nullptr);
}

class WizardComputationRun : public testing::PeriodPageWizard {};

TEST_F(WizardComputationRun, StartingRunsTheSwappedPeriodUnderTheProgressWindowAndShowsTheReport) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    ASSERT_EQ(wizard.Variables().CurrentPage, 4);
    ASSERT_EQ(wizard.Cmd下一步().Caption(), "開始計算(&D)");
    // The dates entered the wrong way round.
    wizard.Cycle().DTPicker期間起.SetValue(vb::CDbl(vb::DateSerial(2024, 6, 28)));
    wizard.Cycle().DTPicker期間迄.SetValue(vb::CDbl(vb::DateSerial(2024, 6, 3)));
    float maximum = 0;
    bool wizard_disabled = false;
    ui::SetYieldHook([&] {
        if (!ui::DefaultInstance<windows::Frm進度顯示表單>::Exists()) return;
        windows::Frm進度顯示表單& progress = windows::Frm進度顯示表單::Default();
        if (!progress.IsLoaded()) return;
        maximum = progress.PBar().Max;
        wizard_disabled = wizard_disabled || !Wizard().Enabled;
    });
    wizard.Cmd下一步().UserClick();
    EXPECT_EQ(maximum, 18);  // 25 days: Fix(25 × 5 / 7) + 1
    EXPECT_TRUE(wizard_disabled);
    EXPECT_TRUE(wizard.Enabled);
    EXPECT_EQ(vb::FormatDate(wizard.Cycle().DTPicker期間起.Value(), "yyyymmdd"), "20240603");
    EXPECT_EQ(wizard.Variables().PeriodStart, "20240603");
    EXPECT_EQ(wizard.Variables().PeriodEnd, "20240628");
    EXPECT_EQ(wizard.Variables().ResultEndDate, "20240628");
    EXPECT_EQ(wizard.Variables().CurrentPage, 5);
    EXPECT_TRUE(wizard.Frame歷史報酬分析精靈(5).Visible);
    EXPECT_EQ(wizard.Cmd下一步().Caption(), "儲存(&S)");
    EXPECT_EQ(wizard.Cmd預覽().Caption(), "匯出分析報表(&V)...");
    EXPECT_EQ(wizard.Groups().Label分析樣本設定.Caption(), "分析樣本設定(&N)：");
    EXPECT_FALSE(ui::DefaultInstance<windows::Frm進度顯示表單>::Exists() &&
                 windows::Frm進度顯示表單::Default().IsLoaded());
    const std::string report = wizard.Txt歷史報酬分析報告().Text();
    EXPECT_NE(report.find("計算期間：20240603～20240628"), std::string::npos) << report;
    EXPECT_EQ(LastWizardRun().RecordSource, wizard.Variables().NewDayRecordTable);
    // The report's cumulative return is the last day record's.
    const std::string label = "投資組合累計報酬率：";
    const std::size_t at = report.find(label);
    ASSERT_NE(at, std::string::npos);
    const double reported = vb::Val(report.substr(at + label.size(), 12));
    const double last = vb::Val(
        Value("select top 1 [投資組合累計報酬率(%)] from " + LastWizardRun().RecordSource + " order by 日期 desc"));
    EXPECT_NEAR(reported, last, 0.005);
    // Back from the report asks first; Cancel stays, OK returns to page 4 with the changes forgotten.
    const std::size_t shown = prompter_->Messages().size();
    prompter_->QueueAnswer(ui::kCancel);
    wizard.Cmd上一步().UserClick();
    EXPECT_EQ(wizard.Variables().CurrentPage, 5);
    ASSERT_EQ(prompter_->Messages().size(), shown + 1);
    EXPECT_EQ(prompter_->Messages().back().title, "詢問");
    EXPECT_EQ(prompter_->Messages().back().prompt,
              "回上一步則計算結果將清除，如果您要保留計算結果，請先按儲存，\r\n確定要回上一步嗎？");
    EXPECT_EQ(prompter_->Messages().back().style, ui::kOkCancel | ui::kQuestion);
    wizard.Public().SettingsChanged = -1;
    prompter_->QueueAnswer(ui::kOk);
    wizard.Cmd上一步().UserClick();
    EXPECT_EQ(wizard.Variables().CurrentPage, 4);
    EXPECT_EQ(wizard.Cmd下一步().Caption(), "開始計算(&D)");
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
    // The export writes the run's workbook where the user says.
    const std::string workbook = (DatabaseFolder().parent_path() / "run.xlsx").string();
    wizard.Cmd下一步().UserClick();
    prompter_->QueueInput(workbook);
    const std::size_t before_export = prompter_->Messages().size();
    wizard.Cmd預覽().UserClick();
    EXPECT_TRUE(std::filesystem::exists(workbook));
    // No spreadsheet program shows the workbook: the person is told where it is.
    ASSERT_EQ(prompter_->Messages().size(), before_export + 1);
    EXPECT_EQ(prompter_->Messages().back().prompt, "分析報表已匯出至：\r\n" + workbook);
    EXPECT_EQ(prompter_->Messages().back().style, ui::kInformation);
    // A folder that does not exist is named as the reason, with the path.
    const std::string nowhere = (DatabaseFolder().parent_path() / "no such folder" / "run.xlsx").string();
    prompter_->QueueInput(nowhere);
    wizard.Cmd預覽().UserClick();
    ASSERT_EQ(prompter_->Messages().size(), before_export + 2);
    EXPECT_EQ(prompter_->Messages().back().prompt,
              "錯誤'560'：匯出分析報表時發生錯誤！無法儲存檔案「" + nowhere + "」：資料夾「" +
                  (DatabaseFolder().parent_path() / "no such folder").string() + "」不存在");
    EXPECT_EQ(prompter_->Messages().back().style, ui::kCritical);
    // The export completed the report's overall statistics.
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().Text().find("尚未計算"), std::string::npos);
}

TEST_F(WizardComputationRun, APeriodWithoutTradingDaysStaysOnThePeriodPageAndSaysSo) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Cycle().DTPicker期間起.SetValue(vb::CDbl(vb::DateSerial(2030, 1, 1)));
    wizard.Cycle().DTPicker期間迄.SetValue(vb::CDbl(vb::DateSerial(2030, 3, 31)));
    wizard.Cmd下一步().UserClick();
    EXPECT_EQ(wizard.Variables().ResultEndDate, "EOF");
    EXPECT_EQ(wizard.Variables().CurrentPage, 4);
    EXPECT_TRUE(wizard.Enabled);
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt,
              "計算期間 2030/01/01 至 2030/03/31 之內沒有任何交易日，所以沒有計算。\r\n"
              "請選擇資料庫中有交易資料的期間。");
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kExclamation);
}

TEST_F(WizardComputationRun, AnUnchangedSavedDecisionWithStoredRecordsAsksAndNoContinuesAfterThem) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    WizardFormVariables& variables = wizard.Variables();
    variables.OpenedSaved = -1;
    variables.OpenedConditionId = "S00140";
    Run("delete from " + variables.DayRecordTable + " where 代號='S00140' insert into " + variables.DayRecordTable +
        " (代號,日期,[投資組合累計報酬率(%)]) values ('S00140','20240614',0)");
    wizard.Cycle().DTPicker期間起.SetValue(vb::CDbl(vb::DateSerial(2024, 6, 3)));
    wizard.Cycle().DTPicker期間迄.SetValue(vb::CDbl(vb::DateSerial(2024, 6, 28)));
    wizard.Public().SettingsChanged = 0;  // unchanged since it was opened
    prompter_->QueueAnswer(ui::kNo);
    wizard.Cmd下一步().UserClick();
    ASSERT_FALSE(prompter_->Messages().empty());
    EXPECT_EQ(prompter_->Messages()[0].prompt,
              "2024/06/03至2024/06/14計算結果已存在，\r\n按[是(Y)]從頭計算，按[否(N)]只計算2024/06/14以後的資料。");
    EXPECT_EQ(prompter_->Messages()[0].title, "是否重新計算？");
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kYesNo | ui::kQuestion);
    EXPECT_EQ(variables.RecomputeAnswer, 7);
    EXPECT_EQ(variables.CurrentPage, 5);
    // The report reads the stored record followed by the new ones.
    EXPECT_NE(LastWizardRun().RecordSource.find("UNION ALL"), std::string::npos);
    EXPECT_EQ(Value("select min(日期) from " + LastWizardRun().RecordSource), "20240614");
}

}  // namespace
}  // namespace qv::wizard
