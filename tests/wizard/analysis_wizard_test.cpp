/*
 * Drives the wizard form through its life cycle and checks what the first touch loads, which
 * opening values loading copies and what unloading discards. Input reaches the form through shared
 * globals (start values, opening record, request context), so a test fills them before Load and
 * reads the outcome from Variables() or the controls. The fixture resets shared state around each
 * test and sends the logs to a temporary folder, which lets the last test count log entries.
 * Default() hands out the current instance without loading it, and after Unload it yields a new
 * one.
 */
#include "wizard/analysis_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "conditions/wizard_start_values.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"
#include "screening/screening_lists.h"
#include "support/error_number.h"
#include "support/temp_home.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

namespace fs = std::filesystem;

class AnalysisWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the context is filled, so nothing left by an earlier test in the same
        // process leaks in and the settings below stay in place.
        ResetThreadState();
        foundation::Context().LogDir = home.path().string();
        foundation::Context().ComputerName = "PC01";
        foundation::Context().AdminName = "\\管理者";
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the reset happens while
    // the temporary folder still exists.
    void TearDown() override { ResetThreadState(); }

    // Everything the logs under the home folder hold.
    std::string AllLogText() const {
        // Files are joined in directory order, which the standard leaves unspecified: callers can
        // search or count, but not rely on the order between files.
        std::string text;
        for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            // Each file needs its own stream: inserting an empty file's buffer sets failbit, and a
            // shared stream would then drop the text of later files.
            std::stringstream content;
            content << in.rdbuf();
            text += content.str();
        }
        return text;
    }

    qv::testing::TempHome home;
};

TEST_F(AnalysisWizard, ANewDecisionOpensOnTheFirstPageWithTheButtonsAsDesigned) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    EXPECT_FALSE(wizard.IsLoaded());
    EXPECT_EQ(wizard.Cmd下一步().Caption(), "下一步(&N)>");  // the first touch loads it
    EXPECT_TRUE(wizard.IsLoaded());
    for (int page = 0; page < 6; ++page) {
        EXPECT_EQ(wizard.Frame歷史報酬分析精靈(page).Caption(), "") << page;  // design captions cleared
        EXPECT_EQ(wizard.Frame歷史報酬分析精靈(page).Visible, page == 0) << page;
    }
    EXPECT_EQ(wizard.Variables().CurrentPage, 0);
    EXPECT_EQ(wizard.Cmd上一步().Caption(), "<上一步(&B)");
    EXPECT_FALSE(wizard.Cmd上一步().Enabled);
    EXPECT_TRUE(wizard.Cmd下一步().Enabled);
    EXPECT_EQ(wizard.Cmd取消().Caption(), "離開(&E)");
    EXPECT_TRUE(wizard.Cmd取消().Enabled);
    EXPECT_EQ(wizard.Cmd預覽().Caption(), "匯出分析報表(&V)...");
    EXPECT_FALSE(wizard.Cmd預覽().Visible);
    EXPECT_EQ(wizard.Cmd顯示圖表().Caption(), "避險策略分析(&P)...");
    EXPECT_FALSE(wizard.Cmd顯示圖表().Visible);
    EXPECT_EQ(wizard.Check建立複本().Caption(), "建立多組買賣複本");
    EXPECT_FALSE(wizard.Check建立複本().Visible);
    EXPECT_EQ(wizard.Option多空選項(2).Caption(), "多空雙向(&D)");
    EXPECT_EQ(wizard.Txt計算週轉一次交易成本().Text(), "0.3");
    EXPECT_EQ(wizard.Txt交易手續費().Text(), "0.1425");
    EXPECT_EQ(wizard.Label29().Caption(), "決策報酬分析報告");
    // The frames are numbered 0 to 5, so 6 is the first index past the end and must raise an error
    // rather than return a frame.
    EXPECT_EQ(qv::testing::ErrorNumberOf([&] { wizard.Frame歷史報酬分析精靈(6); }), 340);
}

TEST_F(AnalysisWizard, LoadingCopiesTheOpeningValuesAndSetsTheStartValuesOfTheFormVariables) {
    // Both records are filled by position, so moving a field in either struct shifts these values.
    // They have to be in place before Load, which copies them into Variables().
    conditions::WizardStart() = {"B", "\\使用者", -1, ""};
    Opening() = {-1, "我的決策", "000123", -1, 255, "", ""};
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Load();
    const WizardFormVariables& v = wizard.Variables();
    EXPECT_EQ(v.ModeLetter, "B");
    EXPECT_EQ(v.OpenedSaved, -1);
    EXPECT_EQ(v.OpenedScope, "\\使用者");
    EXPECT_EQ(v.OpenedTemporary, -1);
    EXPECT_EQ(v.OpenedName, "我的決策");
    EXPECT_EQ(v.OpenedConditionId, "000123");
    EXPECT_EQ(v.OpenedBold, -1);
    EXPECT_EQ(v.OpenedColor, 255);
    EXPECT_EQ(v.CurrentPage, 5);  // an opened decision shows its results
    EXPECT_TRUE(wizard.Frame歷史報酬分析精靈(5).Visible);
    EXPECT_FALSE(wizard.Frame歷史報酬分析精靈(0).Visible);
    EXPECT_EQ(v.SaveCaption, "儲存(&S)");
    EXPECT_EQ(v.LongHoldingCap, 30);
    EXPECT_EQ(v.ShortHoldingCap, 30);
    EXPECT_EQ(v.DailyReturnOn, -1);
    EXPECT_EQ(v.AdjustedCloseOn, -1);
    EXPECT_EQ(v.HoldingRatioOn, 0);
    EXPECT_EQ(v.FirstActivation, -1);
    EXPECT_EQ(v.SettingsLoading, 0);
    EXPECT_EQ(v.Money.StartCapital, 100);
    EXPECT_EQ(v.Money.WeightMethod, "3");
    EXPECT_EQ(v.SelectedMonths, "01|02|03|04|05|06|07|08|09|10|11|12");
    EXPECT_EQ(v.OptionsGroupId, "");  // no connection: no group
}

TEST_F(AnalysisWizard, KindLetterAndScopeDecideModeLetterAndSaveCaption) {
    struct Case {
        const char* kind;
        std::int16_t flag;
        const char* scope;
        const char* mode_letter;
        const char* save_caption;
    };
    // The "X" case shows that a kind other than "B" or "V" ends as "V". The last three cases
    // isolate the caption: a system scope with flag 0 keeps 儲存, the same scope with flag -1 gives
    // 另存, and flag -1 with the administrator name from SetUp gives 儲存 again.
    for (const Case& c : {Case{"B", 0, "", "B", "儲存(&S)"}, Case{"V", 0, "", "V", "儲存(&S)"},
                          Case{"X", 0, "\\系統的", "V", "儲存(&S)"}, Case{"B", -1, "\\系統的", "B", "另存(&S)"},
                          Case{"B", -1, "\\管理者", "B", "儲存(&S)"}}) {
        conditions::WizardStart() = {c.kind, c.scope, c.flag, ""};
        Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
        wizard.Load();
        EXPECT_EQ(wizard.Variables().ModeLetter, c.mode_letter) << c.kind << c.scope;
        EXPECT_EQ(wizard.Variables().SaveCaption, c.save_caption) << c.kind << c.flag << c.scope;
        // Discards this instance so that the next case loads a new one and reads its own start
        // values.
        wizard.Unload();
    }
}

TEST_F(AnalysisWizard, TheSampleComboCompletesTypedLettersAndFindsTheTextOnEnter) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    ui::ComboBox& combo = wizard.Combo選擇代號表名稱();
    for (const char* name : {"上市股票", "MSCI成分股", "OTC樣本"}) combo.AddItem(name);
    // The lowercase key matches "OTC樣本", so completion ignores case. The caret stays after the one
    // typed letter and the completed rest is selected, ready to be replaced by the next key.
    combo.UserKey('o');
    EXPECT_EQ(combo.Text(), "OTC樣本");
    EXPECT_EQ(combo.SelStart, 1);
    // The length reads back as set, although the text has only five characters.
    EXPECT_EQ(combo.SelLength, 10000);
    // "成分" stands in the middle of "MSCI成分股", so Enter (key 13) searches inside the entries, not
    // just at their start. Index 1 is the second name added: the list keeps insertion order.
    combo.SetText("成分");
    combo.UserKey(13);
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(combo.Text(), "MSCI成分股");
}

TEST_F(AnalysisWizard, PublicValuesAreUsedWithoutLoadingAndUnloadingStartsAFreshWizard) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Public().OperationMode = "作空";
    // The two code lists are not the form's own: writing through the accessors changes the shared
    // screening state, and does so without loading the form.
    wizard.ScreenCodeList() = "'2330'";
    wizard.CandidateCodeList() = "'1101'";
    EXPECT_EQ(screening::Screening().ScreenCodeList, "'2330'");
    EXPECT_EQ(screening::Screening().CandidateCodeList, "'1101'");
    EXPECT_FALSE(wizard.IsLoaded());
    wizard.Load();
    EXPECT_EQ(wizard.ScreenCodeList(), "");  // cleared at start-up
    EXPECT_EQ(wizard.CandidateCodeList(), "'1101'");
    // The instance is gone after this, so `wizard` is not used again and the next Default() call
    // is bound to a new reference.
    wizard.Unload();
    EXPECT_FALSE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());
    conditions::WizardStart().WizardAnalysisKind = "V";
    Frm歷史報酬分析精靈& fresh = Frm歷史報酬分析精靈::Default();
    EXPECT_EQ(fresh.Public().OperationMode, "");
    fresh.Load();
    EXPECT_EQ(fresh.Variables().ModeLetter, "V");  // the opening values are read again
}

TEST_F(AnalysisWizard, UserScopeNamesAreThisComputersUnlessABackgroundRequestSetsThemAndEachUseIsLogged) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    EXPECT_EQ(wizard.UserScopeComputerName(), "PC01");
    EXPECT_EQ(wizard.UserScopeAdminName(), "\\管理者");
    EXPECT_EQ(AllLogText().find("RequestComputerName"), std::string::npos);
    // The workbook path switches the request on: the names given here count only while that path
    // is not empty.
    SetBackgroundRequest((home.path() / "result.xlsx").string(), "CLIENT7", "\\管理者2");
    EXPECT_EQ(wizard.RequestComputerName(), "CLIENT7");
    EXPECT_EQ(wizard.UserScopeComputerName(), "CLIENT7");
    EXPECT_EQ(wizard.UserScopeAdminName(), "\\管理者2");
    const std::string log = AllLogText();
    std::size_t uses = 0;
    // Restarting at `at + 1` steps past the match just found; searching from `at` would find it
    // again forever.
    for (std::size_t at = log.find("RequestComputerName=CLIENT7"); at != std::string::npos;
         at = log.find("RequestComputerName=CLIENT7", at + 1)) {
        ++uses;
    }
    EXPECT_EQ(uses, 2u);  // the setting and the use
    EXPECT_NE(log.find("RequestAdminName=\\管理者2"), std::string::npos);
    // Without a results workbook the request's names are not used.
    wizard.Public().ResultWorkbookPath.clear();
    EXPECT_EQ(wizard.UserScopeComputerName(), "PC01");
}

}  // namespace
}  // namespace qv::wizard
