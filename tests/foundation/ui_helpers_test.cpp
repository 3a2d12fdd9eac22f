#include "foundation/ui_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/query_runner.h"
#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/prompter.h"
#include "platform/ui/screen.h"
#include "qvlink/errors.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

namespace qv::foundation {
namespace {

class UiHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThreadState();
        ui::SetPrompter(prompter_);
        // Every yield moves the clock on by a second, so the 3-second waits pass quickly.
        ui::SetYieldHook([this] { clock_->SetTick(clock_->TickCount() + 1000); });
    }
    void TearDown() override {
        ui::SetYieldHook(nullptr);
        ui::SetPrompter(nullptr);
        ResetThreadState();
    }

    qv::testing::TempHome home_;
    qv::testing::ScopedClock clock_;
    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

TEST_F(UiHelpersTest, CopyPutsTheTextOnTheClipboard) {
    EXPECT_FALSE(GFun_CopyTextToClipboard("2330,2317"));
    EXPECT_EQ(ui::ClipboardGetText(), "2330,2317");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(UiHelpersTest, LockedClipboardIsRetriedSixTimesThenTheUserIsAsked) {
    int attempts = 0;
    const auto locked = [&](const std::string&) {
        ++attempts;
        throw vb::Error(521, "無法開啟剪貼簿");
    };
    prompter_->QueueAnswer(ui::kRetry);
    prompter_->QueueAnswer(ui::kCancel);
    EXPECT_TRUE(GFun_CopyTextToClipboard("x", locked));
    EXPECT_EQ(attempts, 14);
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    const auto& question = prompter_->Messages()[0];
    EXPECT_EQ(question.prompt, "錯誤'542'：無法開啟剪貼簿,是否要重試?");
    EXPECT_EQ(question.title, "詢問");
    EXPECT_EQ(question.style, ui::kQuestion + ui::kRetryCancel);
    EXPECT_EQ(UiHelpers().CancelRequestFlag, "2");
    EXPECT_EQ(UiHelpers().ClipboardRetryCount, 0);
}

TEST_F(UiHelpersTest, ClipboardThatComesBackAfterRetriesSucceedsSilently) {
    int attempts = 0;
    std::string copied;
    const auto busy_twice = [&](const std::string& text) {
        if (++attempts <= 2) throw vb::Error(521, "busy");
        copied = text;
    };
    EXPECT_FALSE(GFun_CopyTextToClipboard("台積電", busy_twice));
    EXPECT_EQ(copied, "台積電");
    EXPECT_TRUE(prompter_->Messages().empty());
    EXPECT_EQ(UiHelpers().ClipboardRetryCount, 0);
}

TEST_F(UiHelpersTest, OtherClipboardErrorsAreShownOnce) {
    const auto broken = [](const std::string&) { throw vb::Error(7, "Out of memory"); };
    EXPECT_TRUE(GFun_CopyTextToClipboard("x", broken));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "錯誤'542'：Out of memory,請重試!");
    EXPECT_EQ(prompter_->Messages()[0].title, "注意");
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kExclamation);
    EXPECT_EQ(UiHelpers().CancelRequestFlag, "");
}

TEST_F(UiHelpersTest, FatalErrorReleasesTheConnectionAndLetsTheCallerGoOn) {
    QueryRunner().Conn = ado::Connection::Create();
    GSub_ShowErrorAndEnd("錯誤'1'：無法連線");
    EXPECT_EQ(QueryRunner().Conn, nullptr);
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "錯誤'1'：無法連線");
    EXPECT_EQ(prompter_->Messages()[0].title, "錯誤");
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kCritical);
}

TEST_F(UiHelpersTest, SelectAllCountsCharacters) {
    ui::TextBox box(nullptr, "txtName");
    box.SetText("台積電 2330");
    box.SelStart = 3;
    GSub_SelectAllText(box);
    EXPECT_EQ(box.SelStart, 0);
    EXPECT_EQ(box.SelLength, 8);
}

TEST_F(UiHelpersTest, ProgressBarStepsUpToItsMaximum) {
    ui::ProgressBar bar(nullptr, "PB1");
    bar.Max = 2;
    for (int i = 0; i < 4; ++i) Sub_StepProgressBar(bar);
    EXPECT_EQ(bar.Value, 2);
}

TEST_F(UiHelpersTest, MachineNames) {
    setenv("QVLINK_COMPUTERNAME", "Desk-07", 1);
    EXPECT_EQ(GFunStr_ComputerName(), "Desk-07");
    unsetenv("QVLINK_COMPUTERNAME");
    EXPECT_FALSE(FunStr_WindowsDir().empty());
}

}  // namespace
}  // namespace qv::foundation
