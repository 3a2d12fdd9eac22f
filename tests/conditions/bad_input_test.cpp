// What bad names and ids get from the name prompt, the import confirmation and the lookups: each its
// own answer or message, and not one stored row changed.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "condition_rows.h"
#include "conditions/background_marks.h"
#include "conditions/code_names.h"
#include "conditions/condition_import.h"
#include "conditions/condition_names.h"
#include "conditions_database.h"
#include "platform/ui/prompter.h"

namespace qv::conditions::testing {
namespace {

class BadInput : public ConditionsDatabase {
protected:
    BadInput() {
        Run(InsertConditionSql({.id = "S09001", .name = "我的條件", .import_mark = 1}) +
            "insert into sysBkCount (條件編號, 狀態, 已開啟) values ('S09001', '1', 0)");
    }
    ~BadInput() override { ui::SetPrompter(nullptr); }

    // Every stored row the calls below could touch.
    std::vector<std::vector<std::string>> StoredRows() {
        return Rows(
            "select 條件編號, 條件名稱, 權限, 使用者名稱, cast(關聯暫存 as nvarchar) from sysclece "
            "union all select 條件編號, 哪一面, '', '', cast(主表暫存 as nvarchar) from sysdisher "
            "union all select 條件編號, 狀態, '', '', cast(已開啟 as nvarchar) from sysBkCount order by 1, 2, 3, 4");
    }
};

TEST_F(BadInput, EachBadNameOrIdGetsItsOwnAnswerAndNoRowChanges) {
    const auto ask = [] { return GFunStr_InputConditionName("請輸入條件名稱：", "另存新條件", "", 100, "1"); };
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> typed;  // what the user types, in turn
        std::function<std::string()> call;
        std::string answer;
        std::vector<std::string> messages;
    } cases[] = {
        {"name of 101 characters", {std::string(101, 'a')}, ask, "", {"您輸入的內容超過100個字！"}},
        {"name of 101 characters once stripped", {std::string(100, 'a') + "[]'_"}, ask, std::string(100, 'a'), {}},
        {"empty name", {""}, ask, "", {}},
        {"blank name", {"   "}, ask, "", {}},
        {"cancelled prompt", {std::nullopt}, ask, "", {}},
        {"duplicate name", {"我的條件"}, ask, "", {"您輸入的內容'我的條件'已經有存在了,請再重新設定！"}},
        {"duplicate name in other case of brackets",
         {"[我的_條件]"},
         ask,
         "",
         {"您輸入的內容'我的條件'已經有存在了,請再重新設定！"}},
        {"quotes in a name", {"O'Neil's 條件"}, ask, "ONeils 條件", {}},
        {"quote that would end the literal", {"x' or '1'='1"}, ask, "x or 1=1", {}},
        {"brackets in a name", {"[a]]b[c"}, ask, "abc", {}},
        {"Chinese punctuation in a name", {"營收「成長」，好！"}, ask, "營收「成長」，好！", {}},
        {"folder number that is not a number", {}, [] { return FunStr_CodeName("產業S1 or 1=1"); }, "", {}},
        {"folder number with a statement after it",
         {},
         [] { return FunStr_CodeName("產業M1; delete from sysclece"); },
         "",
         {}},
        {"condition id with a quote in a name lookup",
         {},
         [] { return FunStr_CodeName("動態,S09001' or '1'='1"); },
         "",
         {}},
        {"condition id with a quote in the background mark",
         {},
         [] {
             GSub_MarkBkConditionOpened("S09001' or '1'='1");
             return std::string();
         },
         "",
         {}},
        {"condition id with a quote in the import confirmation",
         {},
         [] {
             GSub_ResolveImportedConditionName("S09001' or '1'='1", "\\使用者", "我的條件", "1");
             return std::string();
         },
         "",
         {"匯入條件與現存條件內容相同，\r\n是否以匯入條件名稱'我的條件'取代現存名稱？\r\n"
          "按[是(Y)]採用新名稱，按[否(N)]保留舊名稱。",
          "儲存成功!"}},
        {"imported name with a quote",
         {},
         [] {
             GSub_ResolveImportedConditionName("S09002", "\\使用者", "a'; drop table sysclece --", "1");
             return std::string();
         },
         "",
         {"匯入條件與現存條件內容相同，\r\n是否以匯入條件名稱'a'; drop table sysclece --'取代現存名稱？\r\n"
          "按[是(Y)]採用新名稱，按[否(N)]保留舊名稱。",
          "儲存成功!"}},
    };
    const auto before = StoredRows();
    for (const Case& c : cases) {
        auto prompter = std::make_shared<ui::ScriptedPrompter>();
        for (const auto& text : c.typed) prompter->QueueInput(text);
        prompter->QueueAnswer(ui::kYes);  // a question is answered Yes; later prompts are cancelled
        ui::SetPrompter(prompter);
        EXPECT_EQ(c.call(), c.answer) << c.what;
        std::vector<std::string> messages;
        for (const auto& message : prompter->Messages()) messages.push_back(message.prompt);
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(StoredRows(), before) << c.what;
    }
}

}  // namespace
}  // namespace qv::conditions::testing
