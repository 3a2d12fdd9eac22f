/*
 * Drives the prompt for a condition name through a scripted prompter, which hands out queued
 * replies and records the input boxes and messages it was asked to show. The fixture seeds saved
 * conditions that differ in scope, owner, face and password, so a test queues replies, calls Ask
 * and compares the answer with the recorded dialogs. Replies must be queued before Ask, because a
 * refused name makes the prompt ask again and take the next one. The tests also fix the order of
 * work: trim, strip, look for a taken name, then measure the length.
 */
#include "conditions/condition_names.h"

#include <memory>

#include <gtest/gtest.h>

#include "condition_rows.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "platform/ui/prompter.h"

namespace qv::conditions::testing {
namespace {

class ConditionNames : public ConditionsDatabase {
protected:
    ConditionNames() {
        ui::SetPrompter(prompter_);
        // S09003 keeps the row defaults, owner PC01 and face 1. S09004 changes only the owner and
        // S09005 only the face, so a name that is let through can be put down to that one field.
        Run(InsertConditionSql({.id = "S09001", .name = "系統條件", .scope = "\\系統的", .owner = "\\系統的"}) +
            InsertConditionSql({.id = "S09002", .name = "管理者條件", .scope = "\\管理者", .owner = "\\管理者"}) +
            InsertConditionSql({.id = "S09003", .name = "我的條件"}) +
            InsertConditionSql({.id = "S09004", .name = "別台的條件", .owner = "PC02"}) +
            InsertConditionSql({.id = "S09005", .name = "籌碼條件", .face = "2"}) +
            InsertConditionSql({.id = "S09006", .name = "上鎖條件", .password = "1S2S"}));
    }
    ~ConditionNames() override { ui::SetPrompter(nullptr); }

    // The closing "1" is the face whose names count as taken. It equals the default face of the
    // seeded rows, so S09005 on face 2 does not compete.
    std::string Ask(const std::string& default_name = "預設", std::int16_t maximum = 100) {
        return GFunStr_InputConditionName("請輸入條件名稱：", "輸入條件名稱", default_name, maximum, "1");
    }

    // Initialised before the constructor body runs, which lets the constructor install it. A test
    // that replaces it must call SetPrompter again, or the prompt keeps using the old one.
    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

TEST(ConditionNameChars, StripRemovesBracketsQuotesAndUnderscoresEverywhere) {
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"[My_Name]", "MyName"},
        {"a'b'c", "abc"},
        {"[[x]]", "x"},
        {"__", ""},
        {" [ _ ] ", "    "},  // blanks stay
        {"營收「成長」，好", "營收「成長」，好"},
    };
    for (Case& c : cases) {
        // The function changes its argument in place, so it gets a copy and the case keeps its
        // original name for the failure text.
        std::string name = c.name;
        EXPECT_EQ(GFunStr_StripNameChars(name), c.expected) << c.name;
        EXPECT_EQ(name, c.expected) << c.name;  // written back
    }
}

TEST_F(ConditionNames, TrimsThenStripsAndAcceptsAFreeName) {
    prompter_->QueueInput("  [My_Name]  ");
    EXPECT_EQ(Ask("原名"), "MyName");
    ASSERT_EQ(prompter_->Inputs().size(), 1u);
    EXPECT_EQ(prompter_->Inputs()[0].prompt, "請輸入條件名稱：");
    EXPECT_EQ(prompter_->Inputs()[0].title, "輸入條件名稱");
    EXPECT_EQ(prompter_->Inputs()[0].default_text, "原名");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(ConditionNames, NothingLeftAfterStrippingOrACancelGivesEmptyWithoutAMessage) {
    // Trimming gives "[_']" and stripping leaves nothing, which ends the prompt at once. The
    // caller cannot tell this from the cancel queued next.
    prompter_->QueueInput(" [_'] ");
    EXPECT_EQ(Ask(), "");
    prompter_->QueueInput(std::nullopt);
    EXPECT_EQ(Ask(), "");
    EXPECT_TRUE(prompter_->Messages().empty());
    // Trimming comes first, so blanks between removed characters stay and make a name.
    prompter_->QueueInput("[ _ ]");
    EXPECT_EQ(Ask(), "  ");
}

TEST_F(ConditionNames, TooLongNamesAreRefusedAndProposedAgain) {
    // The limit is inclusive: exactly 100 characters pass.
    const std::string hundred(100, 'x');
    prompter_->QueueInput(hundred);
    EXPECT_EQ(Ask(), hundred);

    const std::string long_name = "長" + std::string(100, 'y');  // 101 characters
    prompter_->QueueInput("_" + long_name);
    prompter_->QueueInput("短名");
    EXPECT_EQ(Ask(), "短名");
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "您輸入的內容超過100個字！");
    EXPECT_EQ(prompter_->Messages()[0].title, "注意");
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kExclamation | ui::kOkOnly);
    // The first Ask used input 0. The refused name came from input 1, so the renewed proposal is
    // input 2.
    ASSERT_EQ(prompter_->Inputs().size(), 3u);
    EXPECT_EQ(prompter_->Inputs()[2].default_text, long_name);  // the stripped name
}

TEST_F(ConditionNames, NamesTakenAmongTheVisibleConditionsOfTheFaceAreRefused) {
    struct Case {
        std::string name;
        bool taken;
    } cases[] = {
        {"系統條件", true},  {"管理者條件", true},  {"我的條件", true},
        {"上鎖條件", true},  {"別台的條件", false},  // another computer's user condition
        {"籌碼條件", false},                         // another face
        {"我的_條件", true},                         // stripped before the test
    };
    for (const Case& c : cases) {
        // A new prompter for each case starts with empty records, so the message count of one case
        // does not include those before it.
        prompter_ = std::make_shared<ui::ScriptedPrompter>();
        ui::SetPrompter(prompter_);
        prompter_->QueueInput(c.name);
        // Ends the second round that follows a refusal. For a free name this reply stays unused.
        prompter_->QueueInput(std::nullopt);
        const std::string answer = Ask();
        if (c.taken) {
            EXPECT_EQ(answer, "") << c.name;
            ASSERT_EQ(prompter_->Messages().size(), 1u) << c.name;
            std::string stripped = c.name;
            EXPECT_EQ(prompter_->Messages()[0].prompt,
                      "您輸入的內容'" + GFunStr_StripNameChars(stripped) + "'已經有存在了,請再重新設定！");
        } else {
            EXPECT_EQ(answer, c.name) << c.name;
            EXPECT_TRUE(prompter_->Messages().empty()) << c.name;
        }
    }
}

TEST_F(ConditionNames, ATakenNameIsReportedEvenWhenItIsTooLong) {
    prompter_->QueueInput("我的條件");
    prompter_->QueueInput(std::nullopt);
    // The name has four characters against a maximum of two, so both tests would refuse it. The
    // single message shows that the test for a taken name comes first.
    EXPECT_EQ(Ask("", 2), "");
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "您輸入的內容'我的條件'已經有存在了,請再重新設定！");
}

TEST_F(ConditionNames, AFailedQueryAnswersAsACancel) {
    // Without this table the search for taken names fails. The new name is then not accepted
    // unchecked, and only QueryOk tells the failure from a cancel.
    Run("drop table sysdisher");
    prompter_->QueueInput("新名稱");
    EXPECT_EQ(Ask(), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_TRUE(prompter_->Messages().empty());
}

}  // namespace
}  // namespace qv::conditions::testing
