#include "platform/ui/prompter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/system/thread_state.h"
#include "support/temp_home.h"

namespace qv::ui {
namespace {

TEST(Prompter, HeadlessDefaultAnswersAsACancellingUser) {
    struct Case {
        int style;
        MsgBoxResult answer;
    };
    const Case cases[] = {
        {kOkOnly, kOk},
        {kOkCancel | kQuestion, kCancel},
        {kAbortRetryIgnore, kAbort},
        {kYesNoCancel | kDefaultButton2, kCancel},
        {kYesNo | kExclamation, kNo},
        {kRetryCancel | kCritical, kCancel},
    };
    qv::testing::TempHome home;
    ResetThreadState();
    for (const auto& c : cases) EXPECT_EQ(MsgBox("問題", c.style, "注意"), c.answer) << c.style;
    EXPECT_EQ(InputBox("請輸入名稱", "新增", "預設"), "");
}

TEST(Prompter, HeadlessDefaultWritesEveryBoxToThePromptLog) {
    qv::testing::TempHome home;
    ResetThreadState();
    MsgBox("錯誤'669'：下載檔案解壓縮失敗(3)，請聯絡Drevona人員！", kExclamation, "注意");
    InputBox("條件名稱", "另存");
    std::ifstream in(home.path() / "prompts.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("MsgBox [注意] 錯誤'669'：下載檔案解壓縮失敗(3)，請聯絡Drevona人員！ -> OK"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("InputBox [另存] 條件名稱 -> Cancel"), std::string::npos) << text.str();
}

TEST(Prompter, ScriptedPrompterAnswersInOrderRecordsQuestionsThenCancels) {
    auto scripted = std::make_shared<ScriptedPrompter>();
    scripted->QueueAnswer(kYes);
    scripted->QueueInput(std::string("我的條件"));
    scripted->QueueInput(std::nullopt);
    SetPrompter(scripted);
    EXPECT_EQ(MsgBox("覆蓋嗎？", kYesNo | kQuestion, "注意"), kYes);
    EXPECT_EQ(MsgBox("再一次？", kYesNo), kNo);  // script used up: a cancelling user
    EXPECT_EQ(InputBox("名稱", "新增", "x"), "我的條件");
    EXPECT_EQ(InputBox("名稱", "新增", "x"), "");
    ASSERT_EQ(scripted->Messages().size(), 2u);
    EXPECT_EQ(scripted->Messages()[0].prompt, "覆蓋嗎？");
    EXPECT_EQ(scripted->Messages()[0].Buttons(), kYesNo);
    EXPECT_EQ(scripted->Messages()[0].Icon(), kQuestion);
    EXPECT_EQ(scripted->Inputs()[1].default_text, "x");
    ResetThreadState();  // back to the headless default
    EXPECT_NE(&CurrentPrompter(), scripted.get());
}

TEST(Prompter, InstalledPrompterIsPerThread) {
    auto scripted = std::make_shared<ScriptedPrompter>();
    SetPrompter(scripted);
    Prompter* other = nullptr;
    std::thread([&] { other = &CurrentPrompter(); }).join();
    EXPECT_NE(other, scripted.get());
    EXPECT_EQ(&CurrentPrompter(), scripted.get());
    SetPrompter(nullptr);
}

}  // namespace
}  // namespace qv::ui
