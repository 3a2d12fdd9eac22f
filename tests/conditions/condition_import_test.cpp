/*
 * Tests what happens when an imported condition has the same content as an existing one.
 * GSub_ResolveImportedConditionName reads the existing header, asks about a differing name, then
 * clears the import marks, renames if told to and reports the outcome. The fixture seeds two
 * conditions with their marks set and a third header that shares an id but belongs to PC02. A
 * scripted prompter records the messages and gives the answers, which must be queued before the
 * call. Clearing and renaming succeed or fail together.
 */
#include "conditions/condition_import.h"

#include <memory>

#include <gtest/gtest.h>

#include "condition_rows.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "platform/ui/prompter.h"

namespace qv::conditions::testing {
namespace {

// Every import mark of condition S09001 in the tables that carry one, as "table=mark" texts.
constexpr const char* kMarksOfImported =
    "select 'A036=' + cast(主表暫存 as nvarchar) from sysdisher where 條件編號='S09001' "
    "union all select 'A033=' + cast(副表暫存 as nvarchar) from sysa033 where 條件編號='S09001' "
    "union all select 'A031=' + cast(副表暫存 as nvarchar) from sysa031 where 概念編號='S09001' "
    "union all select 'A042=' + cast(副表暫存 as nvarchar) from sysa042 where 編號='S09001' "
    "union all select 'A049=' + cast(副表暫存 as nvarchar) from sysa049 where 條件編號='S09001' "
    "union all select 'forma=' + cast(副表暫存 as nvarchar) from sysforma where 公式編號='S09001' "
    "union all select 'A083=' + cast(副表暫存 as nvarchar) from sysa083 where 條件編號='S09001' "
    "union all select 'header=' + cast(關聯暫存 as nvarchar) from sysclece where 條件編號='S09001' "
    "order by 1";

// The order follows the query's "order by 1", so a row for another table must go in at its sorted
// place. PC02's header mark is not included, and a test that needs it appends it.
const std::vector<std::vector<std::string>> kMarked = {{"A031=1"}, {"A033=1"}, {"A036=1"},  {"A042=1"},
                                                       {"A049=1"}, {"A083=1"}, {"forma=1"}, {"header=1"}};
const std::vector<std::vector<std::string>> kCleared = {{"A031=0"}, {"A033=0"}, {"A036=0"},  {"A042=0"},
                                                        {"A049=0"}, {"A083=0"}, {"forma=0"}, {"header=0"}};

class ConditionImport : public ConditionsDatabase {
protected:
    ConditionImport() {
        // The member has a default initializer, so it is already built when the constructor body
        // runs, although it is declared last.
        ui::SetPrompter(prompter_);
        // An imported condition not yet confirmed, and a neighbour of another id whose marks stay set.
        for (const char* id : {"S09001", "S09002"})
            Run(InsertConditionSql({.id = id, .name = "舊名稱", .import_mark = 1}) +
                "insert into sysa033 (條件編號, 內容編號, 副表暫存) values ('" + id + "', '1', 1) " +
                "insert into sysa031 (概念編號, 欄位名稱編號, 副表暫存) values ('" + id + "', '1', 1) " +
                "insert into sysa042 (編號, 副表暫存) values ('" + id + "', 1) " +
                "insert into sysa049 (條件編號, 內容編號, 副表暫存) values ('" + id + "', 1, 1) " +
                "insert into sysforma (公式編號, 副表暫存) values ('" + id + "', 1) " +
                "insert into sysa083 (條件編號, 副表暫存) values ('" + id + "', 1) ");
        // The same id as another computer's condition keeps its header mark.
        Run(InsertConditionSql({.id = "S09001", .name = "別台", .owner = "PC02", .import_mark = 1}));
    }
    // The prompter is shared by the whole program, so it must not stay set for tests of other
    // fixtures.
    ~ConditionImport() override { ui::SetPrompter(nullptr); }

    // Looks at the last message only; tests in which the number of messages matters assert it
    // themselves. The first check is an ASSERT because back() on an empty list is undefined.
    void ExpectOneMessage(const std::string& prompt, int style) {
        ASSERT_FALSE(prompter_->Messages().empty());
        EXPECT_EQ(prompter_->Messages().back().prompt, prompt);
        EXPECT_EQ(prompter_->Messages().back().style, style);
        EXPECT_EQ(prompter_->Messages().back().title, "");
    }

    // Two headers carry the id S09001, so the owner decides which is read: 舊名稱 for PC01 or 別台 for
    // PC02.
    std::string NameOf(const std::string& owner) {
        return Value("select 條件名稱 from sysclece where 條件編號='S09001' and 使用者名稱='" + owner + "'");
    }

    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

TEST_F(ConditionImport, TheSameNameAsksNothingAndClearsTheMarksOfTheImportedRows) {
    GSub_ResolveImportedConditionName("S09001", "\\使用者", "舊名稱", "1");
    // A single message means that no question came before the success notice.
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    ExpectOneMessage("儲存成功!", ui::kInformation);
    // Nine rows come back for eight sources because the id has two headers. PC01's is cleared,
    // while PC02's gives the last row, header=1.
    EXPECT_EQ(Rows(kMarksOfImported), (std::vector<std::vector<std::string>>{{"A031=0"},
                                                                             {"A033=0"},
                                                                             {"A036=0"},
                                                                             {"A042=0"},
                                                                             {"A049=0"},
                                                                             {"A083=0"},
                                                                             {"forma=0"},
                                                                             {"header=0"},
                                                                             {"header=1"}}));
    // Other ids keep their marks.
    EXPECT_EQ(Value("select sum(副表暫存) from sysa033 where 條件編號='S09002'"), "1");
    EXPECT_EQ(Value("select 主表暫存 from sysdisher where 條件編號='S09002'"), "1");
    EXPECT_EQ(NameOf("PC01"), "舊名稱");
}

TEST_F(ConditionImport, AnotherNameIsAskedAboutAndTakenOnYes) {
    prompter_->QueueAnswer(ui::kYes);
    GSub_ResolveImportedConditionName("S09001", "\\使用者", "新名稱", "1");
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    const ui::MessageBoxRequest& question = prompter_->Messages()[0];
    EXPECT_EQ(question.prompt,
              "匯入條件與現存條件內容相同，\r\n是否以匯入條件名稱'新名稱'取代現存名稱'舊名稱'？\r\n"
              "按[是(Y)]採用新名稱，按[否(N)]保留舊名稱。");
    EXPECT_EQ(question.style, ui::kQuestion | ui::kYesNo);
    EXPECT_EQ(question.title, "詢問");
    ExpectOneMessage("儲存成功!", ui::kInformation);
    EXPECT_EQ(NameOf("PC01"), "新名稱");
    // The rename is limited to the owner's header; going by the id alone would have renamed PC02's
    // condition too.
    EXPECT_EQ(NameOf("PC02"), "別台");
}

TEST_F(ConditionImport, NoKeepsTheOldName) {
    prompter_->QueueAnswer(ui::kNo);
    GSub_ResolveImportedConditionName("S09001", "\\使用者", "新名稱", "1");
    EXPECT_EQ(NameOf("PC01"), "舊名稱");
    ExpectOneMessage("儲存成功!", ui::kInformation);
    // Answering No turns down only the name. The import is still confirmed, so the marks are
    // cleared as they are after Yes.
    EXPECT_EQ(Value("select 主表暫存 from sysdisher where 條件編號='S09001'"), "0");
}

TEST_F(ConditionImport, WithoutAHeaderRowTheQuestionNamesNoOldName) {
    prompter_->QueueAnswer(ui::kYes);
    // No header is stored under \管理者 for this id, so there is no old name to quote in the
    // question. The update then matches no header, which is not an error, and success is still
    // reported.
    GSub_ResolveImportedConditionName("S09001", "\\管理者", "新名稱", "1");
    EXPECT_EQ(prompter_->Messages()[0].prompt,
              "匯入條件與現存條件內容相同，\r\n是否以匯入條件名稱'新名稱'取代現存名稱？\r\n"
              "按[是(Y)]採用新名稱，按[否(N)]保留舊名稱。");
    ExpectOneMessage("儲存成功!", ui::kInformation);
    EXPECT_EQ(NameOf("PC01"), "舊名稱");  // only the administrator's header would be renamed
    // Clearing the header mark follows the same owner rule as the rename, so PC01's mark stays 1.
    EXPECT_EQ(Value("select 關聯暫存 from sysclece where 條件編號='S09001' and 使用者名稱='PC01'"), "1");
}

TEST_F(ConditionImport, AFailedBatchChangesNothingAndSaysSo) {
    // A name longer than the column fails the renaming after every clearing statement has run.
    prompter_->QueueAnswer(ui::kYes);
    GSub_ResolveImportedConditionName("S09001", "\\使用者", std::string(101, 'n'), "1");
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    // Calling rfind with position 0 tests for a prefix. Whatever follows the first line of the
    // message is left open, and is printed if the check fails.
    EXPECT_EQ(prompter_->Messages()[1].prompt.rfind("儲存失敗!\r\n", 0), 0u) << prompter_->Messages()[1].prompt;
    EXPECT_EQ(prompter_->Messages()[1].style, ui::kCritical);
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    std::vector<std::vector<std::string>> marked = kMarked;
    // The second header=1 is PC02's. It sorts last, so appending it keeps the list in query order.
    marked.push_back({"header=1"});
    // The marks are set again although their clearing statements ran before the failing rename,
    // which shows that the batch is undone as a whole.
    EXPECT_EQ(Rows(kMarksOfImported), marked);
    EXPECT_EQ(NameOf("PC01"), "舊名稱");
}

TEST_F(ConditionImport, AFailedHeaderQueryAsksAndSaysNothing) {
    // Without this table the lookup of the existing name fails, and the routine must stop there,
    // before the question and before any mark is cleared.
    Run("drop table sysclece");
    GSub_ResolveImportedConditionName("S09001", "\\使用者", "新名稱", "1");
    EXPECT_TRUE(prompter_->Messages().empty());
    // The mark is read from sysdisher alone, since the combined marks query also needs the dropped
    // table.
    EXPECT_EQ(Value("select 主表暫存 from sysdisher where 條件編號='S09001'"), "1");
}

}  // namespace
}  // namespace qv::conditions::testing
