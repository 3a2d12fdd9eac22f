// The wizard's saves through its buttons on the sample database: the decision alone from the period page,
// the decision with its results from the report page, an opened decision saved in place, a cancelled
// save, and the save that precedes the queueing of a background computation.
#include "wizard/wizard_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backtest/report/overall_trade_statistics.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "foundation/request_context.h"
#include "period_page_wizard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/text.h"
#include "service/usage_records.h"
#include "wizard/usage_record_hook.h"
#include "wizard/wizard_computation.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_open.h"

namespace qv::wizard {
namespace {

class WizardSave : public testing::PeriodPageWizard {
protected:
    WizardSave() {
        Opening().AppTitle = "QVDATA";
        SetPeriod(Wizard());
    }

    static void SetPeriod(Frm歷史報酬分析精靈& wizard) {
        wizard.Cycle().DTPicker期間起.SetValue(vb::CDbl(vb::DateSerial(2024, 6, 3)));
        wizard.Cycle().DTPicker期間迄.SetValue(vb::CDbl(vb::DateSerial(2024, 6, 28)));
    }
    // Names the decision `name` and presses the period page's save button; the number it was saved under.
    std::string SaveOnPeriodPage(const std::string& name) {
        prompter_->QueueInput(name);
        Wizard().Cmd預覽().UserClick();
        return Wizard().Variables().CurrentConditionId;
    }
    std::string Count(const std::string& table, const std::string& where) {
        return Value("select count(*) from " + table + " where " + where);
    }
    std::string SettingsRows(const std::string& id) {
        return Count(catalogue::Views().View_A049, "條件編號='" + id + "'");
    }
    std::string Trades(const std::string& id) {
        return Count(catalogue::FunStr_TableDefViewName("A080"), "條件代號='" + id + "'");
    }
    std::string DayRecords(const std::string& id) {
        return Count(catalogue::FunStr_TableDefViewName("A048"), "代號='" + id + "'");
    }
    int Successes() const {
        int count = 0;
        for (const ui::MessageBoxRequest& message : prompter_->Messages()) count += message.prompt == "儲存成功！";
        return count;
    }
};

TEST_F(WizardSave, ANewDecisionIsSavedFromThePeriodPageThenWithItsResultsFromTheReportPage) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    const std::string settings_id = SaveOnPeriodPage("百元股回測設定");
    ASSERT_EQ(prompter_->Inputs().size(), 1u);
    EXPECT_EQ(prompter_->Inputs()[0].title, "輸入條件名稱");
    EXPECT_EQ(prompter_->Inputs()[0].prompt, "請輸入條件名稱：");
    ASSERT_FALSE(settings_id.empty());
    EXPECT_EQ(SettingsRows(settings_id), "1");
    EXPECT_EQ(Value("select 操作方式 + '|' + 期間起 + '|' + 期間迄 from " + catalogue::Views().View_A049 +
                    " where 條件編號='" + settings_id + "'"),
              "作多|20240603|20240628");
    EXPECT_EQ(Value("select 哪一面 from " + catalogue::Views().View_A036 + " where 條件編號='" + settings_id + "'"),
              "B");
    EXPECT_EQ(
        Value("select 條件名稱 + '|' + 權限 + '|' + 使用者名稱 from sysclece where 條件編號='" + settings_id + "'"),
        "百元股回測設定|\\使用者|PC01");
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "儲存成功！");
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kInformation);
    EXPECT_EQ(prompter_->Messages()[0].title, "QVDATA");
    EXPECT_TRUE(wizard.Enabled);
    EXPECT_EQ(DayRecords(settings_id), "0");  // nothing was computed yet

    wizard.Cmd下一步().UserClick();
    ASSERT_EQ(wizard.Variables().CurrentPage, 5);
    ASSERT_EQ(wizard.Cmd下一步().Caption(), "儲存(&S)");
    const std::string days = Value("select count(*) from " + wizard.Variables().NewDayRecordTable);
    ASSERT_NE(days, "0");

    // A decision that was not opened is saved as a new one, under the name given now.
    prompter_->QueueInput("百元股回測結果");
    wizard.Cmd下一步().UserClick();
    const std::string id = wizard.Variables().CurrentConditionId;
    ASSERT_NE(id, settings_id);
    EXPECT_EQ(Successes(), 2);
    EXPECT_EQ(DayRecords(id), days);
    // The statistics' trade scratch table was emptied into the decision's trade details.
    EXPECT_NE(Trades(id), "0");
    EXPECT_EQ(Value("select count(*) from " + backtest::TradeStatistics().StockDetailTempTableName), "0");
    EXPECT_EQ(Count(catalogue::FunStr_TableDefViewName("B050"), "代號='" + id + "'"), "1");
    // The report saved with the decision, and shown, carries the overall statistics.
    EXPECT_EQ(wizard.Txt歷史報酬分析報告().Text().find("尚未計算"), std::string::npos);
    EXPECT_EQ(Value("select count(*) from " + catalogue::Views().View_A049 + " where 條件編號='" + id +
                    "' and 報告內容 like '%尚未計算%'"),
              "0");
    // The results are saved: Next is done, and the export reads the stored rows of the saved decision.
    EXPECT_FALSE(wizard.Cmd下一步().Enabled);
    EXPECT_TRUE(wizard.Enabled);
    EXPECT_EQ(wizard.Variables().OpenedConditionId, id);
    EXPECT_EQ(wizard.Variables().NewDayRecordTable, wizard.Variables().DayRecordTable);
    EXPECT_TRUE(LastWizardRun().DetailsStored);
    const std::string workbook = (Home() / "saved.xlsx").string();
    prompter_->QueueInput(workbook);
    wizard.Cmd預覽().UserClick();
    EXPECT_TRUE(std::filesystem::exists(workbook));

    // Opened again and computed once more, the decision finds its stored results.
    Frm歷史報酬分析精靈& reopened = OpenWizardOnDecision(id, "B");
    for (int click = 0; click < 3; ++click) reopened.Cmd下一步().UserClick();
    ASSERT_EQ(reopened.Variables().CurrentPage, 4);
    const std::size_t asked = prompter_->Messages().size();
    prompter_->QueueAnswer(ui::kNo);
    reopened.Cmd下一步().UserClick();
    ASSERT_EQ(prompter_->Messages().size(), asked + 1);
    EXPECT_EQ(prompter_->Messages().back().prompt, FunStr_ResultsExistQuestion("20240603", "20240628", "20240628"));
    EXPECT_EQ(prompter_->Messages().back().title, kResultsExistTitle);
    // No: the report reads the stored records of the saved decision followed by the new ones.
    EXPECT_EQ(reopened.Variables().RecomputeAnswer, 7);
    EXPECT_NE(LastWizardRun().RecordSource.find("代號='" + id + "' UNION ALL"), std::string::npos);
}

TEST_F(WizardSave, AnOpenedDecisionOfThisComputerIsSavedAgainInPlace) {
    const std::string id = SaveOnPeriodPage("百元股回測");
    ASSERT_FALSE(id.empty());
    Run("insert into " + catalogue::FunStr_TableDefViewName("A048") + " (代號,日期) values ('" + id + "','20240603')");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision(id, "B");
    for (int click = 0; click < 3; ++click) wizard.Cmd下一步().UserClick();
    ASSERT_EQ(wizard.Variables().CurrentPage, 4);
    // A changed setting: the stored day records no longer belong to the decision.
    wizard.Options().Txt限制持股上限檔數[0].SetText("7");
    wizard.Options().Check限制持股上限[0].SetValue(1);
    ASSERT_EQ(wizard.Public().SettingsChanged, -1);
    wizard.Cmd預覽().UserClick();
    EXPECT_EQ(prompter_->Inputs().size(), 1u);  // only the first save asked for a name
    EXPECT_EQ(Successes(), 2);
    EXPECT_EQ(wizard.Variables().CurrentConditionId, id);
    EXPECT_EQ(SettingsRows(id), "1");
    EXPECT_EQ(Value("select 作多持股上限 from " + catalogue::Views().View_A049 + " where 條件編號='" + id + "'"), "7");
    EXPECT_EQ(Count("sysclece", "條件編號='" + id + "'"), "1");
    EXPECT_EQ(DayRecords(id), "0");
}

// Opened by its id typed in lower case, the decision is still saved under its stored id: the settings, the
// header and the opened id keep the case they were stored in.
TEST_F(WizardSave, ADecisionOpenedByItsIdInLowerCaseIsSavedUnderItsStoredId) {
    const std::string id = SaveOnPeriodPage("百元股回測");
    ASSERT_NE(vb::LCase(id), id);
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision(vb::LCase(id), "B");
    EXPECT_EQ(wizard.Variables().OpenedConditionId, id);
    for (int click = 0; click < 3; ++click) wizard.Cmd下一步().UserClick();
    ASSERT_EQ(wizard.Variables().CurrentPage, 4);
    wizard.Options().Txt限制持股上限檔數[0].SetText("7");
    wizard.Options().Check限制持股上限[0].SetValue(1);
    wizard.Cmd預覽().UserClick();
    EXPECT_EQ(Successes(), 2);
    EXPECT_EQ(wizard.Variables().CurrentConditionId, id);
    EXPECT_EQ(Value("select 條件編號 from " + catalogue::Views().View_A049 + " where 條件編號='" + id + "'"), id);
    EXPECT_EQ(Value("select 條件編號 from " + catalogue::Views().View_A036 + " where 條件編號='" + id + "'"), id);
    EXPECT_EQ(Value("select 條件編號 from sysclece where 條件編號='" + id + "'"), id);
}

TEST_F(WizardSave, ACancelledSaveStoresNothing) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    const std::string settings_before = Count(catalogue::Views().View_A049, "1=1");
    const std::string days_before = Count(catalogue::FunStr_TableDefViewName("A048"), "1=1");
    prompter_->QueueInput(std::nullopt);
    wizard.Cmd預覽().UserClick();
    wizard.Cmd下一步().UserClick();
    ASSERT_EQ(wizard.Variables().CurrentPage, 5);
    prompter_->QueueInput(std::nullopt);
    wizard.Cmd下一步().UserClick();
    EXPECT_EQ(prompter_->Inputs().size(), 2u);
    EXPECT_EQ(Successes(), 0);
    EXPECT_EQ(Count(catalogue::Views().View_A049, "1=1"), settings_before);
    EXPECT_EQ(Count(catalogue::FunStr_TableDefViewName("A048"), "1=1"), days_before);
    EXPECT_EQ(wizard.Variables().CurrentConditionId, "");
    // The results can still be saved.
    EXPECT_TRUE(wizard.Cmd下一步().Enabled);
    EXPECT_TRUE(wizard.Enabled);
}

// The service's usage-row writer installed for one test, as the composition point installs it.
struct InstalledUsageWriter {
    InstalledUsageWriter() { SetUsageRecordWriter(&service::Sub_WriteUsageRecord); }
    ~InstalledUsageWriter() { SetUsageRecordWriter({}); }
};

TEST_F(WizardSave, ANewDecisionQueuedInRemoteModeIsSavedAndItsNewNumberNamesTheQueueRows) {
    const InstalledUsageWriter writer;
    foundation::Context().AccessMode = "X";
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Cmd上一步().UserClick();
    wizard.Cmd下一步().UserClick();
    ASSERT_EQ(wizard.Cmd下一步().Caption(), "背景計算(&S)");
    const std::string queued_before = Count("sysBkCount", "1=1");
    // Without a name nothing is saved or queued, and the wizard stays on the period page.
    prompter_->QueueInput(std::nullopt);
    wizard.Cmd下一步().UserClick();
    EXPECT_EQ(Count("sysBkCount", "1=1"), queued_before);
    EXPECT_TRUE(prompter_->Messages().empty());
    ASSERT_TRUE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());
    EXPECT_EQ(wizard.Variables().CurrentPage, 4);

    prompter_->QueueInput("背景百元股回測");
    wizard.Cmd下一步().UserClick();
    const std::string id = Value("select 條件編號 from sysclece where 條件名稱='背景百元股回測'");
    EXPECT_EQ(SettingsRows(id), "1");
    EXPECT_EQ(Count("sysVerifySv", "條件編號='" + id + "'"), "1");
    EXPECT_EQ(Count("sysBkCount", "條件編號='" + id + "' and 排入時間 is not null"), "1");
    EXPECT_EQ(Count("[Clients]", "Program='▲' and UserName='PC01'"), "1");
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "您所設定的決策報酬分析，已進入背景計算。請於[計算]功能查詢進度。");
    EXPECT_EQ(prompter_->Messages()[0].title, "提示訊息");
    EXPECT_FALSE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());
}

}  // namespace
}  // namespace qv::wizard
