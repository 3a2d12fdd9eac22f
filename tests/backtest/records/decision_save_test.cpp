// Saving a decision: new, system, own, foreign, administrator and imported decisions, the copies of a
// new decision and the day records a save leaves or deletes.
#include <gtest/gtest.h>

#include "backtest/records/decision_records_database.h"
#include "backtest/records/decision_save.h"

namespace qv::backtest {
namespace {

// Runs decision saves against the test database and reads back the header in sysclece, the
// settings in sysa049 and the day records in sysa048. A test takes a new or stored wizard state,
// queues the dialog answers before the save that will ask for them, and saves. Comparing
// saved_condition_number with decision_id then tells whether the decision was overwritten in place
// or got a new number. Deleting day records comes after the save, because it depends on that
// outcome.
class DecisionSave : public testing::DecisionRecordsDatabase {
protected:
    // sysclece columns of a number's headers, one row per header.
    std::vector<std::vector<std::string>> Headers(const std::string& id) {
        // Sorting by user name gives a fixed row order when a number has several headers; a number
        // without a header gives an empty list.
        return Rows("select 條件名稱, 權限, 使用者名稱 from sysclece where 條件編號 = '" + id +
                    "' order by 使用者名稱");
    }
    std::string Count(const std::string& where) { return Value("select count(*) from sysclece where " + where); }
    std::string Side(const std::string& id) {
        return Value("select 操作方式 from sysa049 where 條件編號 = '" + id + "'");
    }
    void AddDayRecord(const std::string& id) {
        // sysa048 is the table NewDecision names as saved_day_table, and its 代號 holds the decision
        // number.
        Run("insert into sysa048 (代號, 日期) values ('" + id + "', '20240603')");
    }
    std::string DayRecords(const std::string& id) {
        return Value("select count(*) from sysa048 where 代號 = '" + id + "'");
    }
};

TEST_F(DecisionSave, NewDecisionAsksOnceAndIsStoredAtUserScope) {
    DecisionSaveState state = NewDecision();
    prompter_->QueueInput("百元股每日回測");
    ASSERT_TRUE(Fun_SaveDecision(state));
    // ASSERT stops the test here if no dialog was shown, before the lines below index the first
    // one.
    ASSERT_EQ(prompter_->Inputs().size(), 1u);
    EXPECT_EQ(prompter_->Inputs()[0].title, "輸入條件名稱");
    EXPECT_EQ(prompter_->Inputs()[0].prompt, "請輸入條件名稱：");
    EXPECT_EQ(prompter_->Inputs()[0].default_text, "");
    const std::string id = state.saved_condition_number;
    EXPECT_EQ(Headers(id), (std::vector<std::vector<std::string>>{{"百元股每日回測", "\\使用者", "PC01"}}));
    // Joins two columns to check them in one query: the mode letter B and the sample table code
    // B001 from NewDecision.
    EXPECT_EQ(Value("select 哪一面 + '|' + 所屬樣本表 from sysdisher where 條件編號 = '" + id + "'"), "B|B001");
    EXPECT_EQ(Side(id), "作多");
}

TEST_F(DecisionSave, CancelledNameStoresNothing) {
    // No input is queued, which the scripted prompter reports as a cancelled dialog. The row count
    // is compared with its earlier value, so rows already in the database do not matter.
    DecisionSaveState state = NewDecision();
    const std::string before = Value("select count(*) from sysa049");
    EXPECT_FALSE(Fun_SaveDecision(state));
    EXPECT_EQ(Value("select count(*) from sysa049"), before);
}

TEST_F(DecisionSave, SystemDecisionIsSavedAsNewUserDecision) {
    DecisionSaveState state = NewDecision();
    state.opened_from_saved = true;
    state.decision_id = "S00140";
    state.decision_name = "百元股週檢查回測";
    // The header stored for S00140 is of user scope, as the check below shows; the scope held in
    // the wizard state is what makes this a system decision.
    state.opened_scope = "\\系統的";
    state.settings.操作方式 = "作空";
    prompter_->QueueInput("百元股週檢查回測之二");
    ASSERT_TRUE(Fun_SaveDecision(state));
    EXPECT_EQ(prompter_->Inputs().at(0).title, "輸入條件名稱");
    EXPECT_EQ(prompter_->Inputs().at(0).prompt, "請輸入條件名稱：");
    EXPECT_EQ(prompter_->Inputs().at(0).default_text, "百元股週檢查回測");
    EXPECT_NE(state.saved_condition_number, "S00140");
    // The source decision must keep its name, scope and user, as the save went to another number.
    EXPECT_EQ(Headers("S00140"), (std::vector<std::vector<std::string>>{{"百元股週檢查回測", "\\使用者", "PC01"}}));
    EXPECT_EQ(Headers(state.saved_condition_number),
              (std::vector<std::vector<std::string>>{{"百元股週檢查回測之二", "\\使用者", "PC01"}}));
    EXPECT_EQ(Side(state.saved_condition_number), "作空");
}

TEST_F(DecisionSave, OwnUserDecisionIsOverwrittenInPlaceKeepingItsStyle) {
    // The owner is passed empty, yet the header below carries PC01: the save fills in this
    // computer's name.
    DecisionSaveState state = StoredDecision("本機回測", "\\使用者", "", true, 255);
    const std::string id = state.decision_id;
    // Read before the overwrite, so the comparison shows that the bold flag and colour 255 survive
    // a save that changes the settings.
    const auto style = Rows("select 粗體, 文字顏色 from sysclece where 條件編號 = '" + id + "'");
    state.settings.操作方式 = "作空";
    state.settings_changed = true;
    ASSERT_TRUE(Fun_SaveDecision(state));
    EXPECT_TRUE(prompter_->Inputs().empty());
    EXPECT_TRUE(prompter_->Messages().empty());
    EXPECT_EQ(state.saved_condition_number, id);
    EXPECT_EQ(Headers(id), (std::vector<std::vector<std::string>>{{"本機回測", "\\使用者", "PC01"}}));
    EXPECT_EQ(Rows("select 粗體, 文字顏色 from sysclece where 條件編號 = '" + id + "'"), style);
    EXPECT_EQ(style.at(0).at(1), "255");
    EXPECT_EQ(Side(id), "作空");
    // One row means the overwrite replaced the old entry and did not add a second one under the
    // same number.
    EXPECT_EQ(Value("select count(*) from sysdisher where 條件編號 = '" + id + "'"), "1");
}

TEST_F(DecisionSave, NumberHeldByAnotherComputerIsSavedAs) {
    // The scope is the user's own kind, so it is the owner PC02, differing from this computer's
    // PC01, that prevents overwriting.
    DecisionSaveState state = StoredDecision("他機回測", "\\使用者", "PC02");
    const std::string id = state.decision_id;
    prompter_->QueueInput("他機回測之複本");
    ASSERT_TRUE(Fun_SaveDecision(state));
    ASSERT_EQ(prompter_->Inputs().size(), 1u);
    // This title differs from the one for new and system decisions, and the old name is offered as
    // default.
    EXPECT_EQ(prompter_->Inputs()[0].title, "另存新條件");
    EXPECT_EQ(prompter_->Inputs()[0].prompt, "請輸入條件名稱：");
    EXPECT_EQ(prompter_->Inputs()[0].default_text, "他機回測");
    EXPECT_NE(state.saved_condition_number, id);
    EXPECT_EQ(Headers(id), (std::vector<std::vector<std::string>>{{"他機回測", "\\使用者", "PC02"}}));
}

TEST_F(DecisionSave, AdministratorDecisionIsNeverOverwritten) {
    DecisionSaveState state = StoredDecision("管理者回測", "\\管理者", "\\管理者");
    const std::string id = state.decision_id;
    state.settings.操作方式 = "作空";
    // Even Yes to overwriting stores nothing: the save returns false, asks for no name and leaves
    // the side at 作多 although the state says 作空.
    prompter_->QueueAnswer(ui::kYes);
    EXPECT_FALSE(Fun_SaveDecision(state));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "條件已經存在,是否覆蓋？");
    EXPECT_EQ(prompter_->Messages()[0].title, "詢問");
    EXPECT_EQ(Side(id), "作多");
    EXPECT_TRUE(prompter_->Inputs().empty());

    // No: a new decision under the name the user gives.
    prompter_->QueueAnswer(ui::kNo);
    prompter_->QueueInput("管理者回測之複本");
    ASSERT_TRUE(Fun_SaveDecision(state));
    // Index 0 is the dialog of this second save, since the first one asked for no name.
    EXPECT_EQ(prompter_->Inputs().at(0).title, "另存新條件");
    EXPECT_EQ(prompter_->Inputs().at(0).prompt, "請輸入條件名稱：");
    EXPECT_NE(state.saved_condition_number, id);
    EXPECT_EQ(Side(id), "作多");
    EXPECT_EQ(Side(state.saved_condition_number), "作空");
}

TEST_F(DecisionSave, UnknownScopeIsSavedAsNewDecision) {
    // The owner is this computer, so the unfamiliar scope alone leads to a new number.
    DecisionSaveState state = StoredDecision("暫存回測", "\\暫存的", "PC01");
    const std::string id = state.decision_id;
    prompter_->QueueInput("暫存回測之複本");
    ASSERT_TRUE(Fun_SaveDecision(state));
    EXPECT_EQ(prompter_->Inputs().at(0).title, "另存新條件");
    EXPECT_EQ(prompter_->Inputs().at(0).prompt, "請輸入條件名稱：");
    EXPECT_NE(state.saved_condition_number, id);
}

// Yes to keeping the changes stores them under a new number with the old name and without a name
// dialog, so two headers named 匯入回測 exist afterwards: the imported one and the new one.
TEST_F(DecisionSave, ChangedImportSavedWithNewContentMakesNewDecision) {
    DecisionSaveState state = StoredDecision("匯入回測", "\\使用者", "");
    const std::string id = state.decision_id;
    state.import_pending = true;
    state.settings_changed = true;
    prompter_->QueueAnswer(ui::kYes);
    ASSERT_TRUE(Fun_SaveDecision(state));
    EXPECT_EQ(
        prompter_->Messages().at(0).prompt,
        "條件內容經修改，\r\n是否用您更改後的條件內容存檔？\r\n按[是(Y)]以新條件內容存檔，按[否(N)]以原條件內容存檔。");
    // The style is the sum of a button set and an icon.
    EXPECT_EQ(prompter_->Messages()[0].style, ui::kYesNoCancel + ui::kQuestion);
    EXPECT_NE(state.saved_condition_number, id);
    EXPECT_EQ(Count("條件名稱 = '匯入回測'"), "2");
}

TEST_F(DecisionSave, ImportKeptOrCancelledStoresNoDecision) {
    struct Case {
        bool changed;
        std::vector<ui::MsgBoxResult> answers;
    };
    // The three ways to end without a new decision: keep the original content, cancel, or have no
    // changes. The last queues no answer, as nothing should be asked.
    for (const Case& c : {Case{true, {ui::kNo}}, Case{true, {ui::kCancel}}, Case{false, {}}}) {
        DecisionSaveState state = StoredDecision("匯入回測", "\\使用者", "");
        state.import_pending = true;
        state.settings_changed = c.changed;
        const std::string headers = Value("select count(*) from sysclece");
        for (ui::MsgBoxResult answer : c.answers) prompter_->QueueAnswer(answer);
        EXPECT_FALSE(Fun_SaveDecision(state));
        // False does not mean the number is unset: it still points to the imported decision.
        EXPECT_EQ(state.saved_condition_number, state.decision_id);
        EXPECT_EQ(Value("select count(*) from sysclece"), headers);
        // Removes the header so that the next round can store the same name from a clean start.
        Run("delete from sysclece where 條件編號 = '" + state.decision_id + "'");
    }
}

TEST_F(DecisionSave, CopiesWithoutRangeStoreTheDecisionTwice) {
    DecisionSaveState state = NewDecision();
    state.make_copies = true;
    prompter_->QueueInput("複本回測");
    ASSERT_TRUE(Fun_SaveDecision(state));
    // One dialog serves both copies; they share the name and differ in their number.
    EXPECT_EQ(prompter_->Inputs().size(), 1u);
    EXPECT_EQ(Count("條件名稱 = '複本回測' and 權限 = '\\使用者'"), "2");
    EXPECT_EQ(Value("select count(*) from sysa049 where 條件編號 in (select 條件編號 from sysclece where 條件名稱 = "
                    "'複本回測')"),
              "2");
}

TEST_F(DecisionSave, CopiesWithRangeSkipEveryCombination) {
    // The range belongs to S00103, the buy condition of NewDecision, and is what separates this
    // case from the copies test above.
    Run("insert into sysa033 (條件編號, 內容編號, 分析類別, 設定範圍) values ('S00103', 0, '1', '90|110|10')");
    DecisionSaveState state = NewDecision();
    state.make_copies = true;
    prompter_->QueueInput("範圍回測");
    ASSERT_TRUE(Fun_SaveDecision(state));
    // The pattern would also catch copies with a suffix after the name, so a count of 1 leaves
    // just the decision itself.
    EXPECT_EQ(Count("條件名稱 like '範圍回測%'"), "1");
}

TEST_F(DecisionSave, DayRecordsAreDeletedOnlyForTheOverwrittenNumber) {
    // A decision saved under a new number keeps the records of the one it was opened on.
    DecisionSaveState copy = StoredDecision("他機回測", "\\使用者", "PC02");
    AddDayRecord(copy.decision_id);
    // Changed settings alone are not enough to delete: this save goes to a new number, so the
    // records of the opened decision stay.
    copy.settings_changed = true;
    prompter_->QueueInput("他機回測之複本");
    ASSERT_TRUE(Fun_SaveDecision(copy));
    Sub_DeleteDecisionRecords(copy, false);
    EXPECT_EQ(DayRecords(copy.decision_id), "1");

    // An own decision overwritten with changed settings loses its records.
    DecisionSaveState own = StoredDecision("本機回測", "\\使用者", "");
    AddDayRecord(own.decision_id);
    own.settings_changed = true;
    // Here the save keeps the number, and together with the changed settings that makes the old
    // day records go.
    ASSERT_TRUE(Fun_SaveDecision(own));
    Sub_DeleteDecisionRecords(own, false);
    EXPECT_EQ(DayRecords(own.decision_id), "0");

    // Unchanged: kept unless forced.
    AddDayRecord(own.decision_id);
    own.settings_changed = false;
    Sub_DeleteDecisionRecords(own, false);
    EXPECT_EQ(DayRecords(own.decision_id), "1");
    // The second argument forces the deletion although the settings are unchanged.
    Sub_DeleteDecisionRecords(own, true);
    EXPECT_EQ(DayRecords(own.decision_id), "0");
}

TEST_F(DecisionSave, NewDecisionDeletesNoRecords) {
    AddDayRecord("S00140");
    DecisionSaveState state = NewDecision();
    // A number is present, but the state is not marked as opened from a saved decision. The save
    // therefore counts as new, and the records of S00140 must survive despite the changed
    // settings.
    state.decision_id = "S00140";
    state.settings_changed = true;
    prompter_->QueueInput("新回測");
    ASSERT_TRUE(Fun_SaveDecision(state));
    Sub_DeleteDecisionRecords(state, false);
    EXPECT_EQ(DayRecords("S00140"), "1");
}

}  // namespace
}  // namespace qv::backtest
