/*
 * Drives the modal condition chooser the way a user does, then checks what it hands back through
 * the shared exchange and what it stores in the database. A test first queues its actions with
 * WhileOpen, along with an answer for the name prompt if one is expected, and then opens the
 * chooser through Open or a wizard button. That call blocks until the queued actions press 確定 or
 * 離開, so they have to end with one of the two. What follows the call reads the exchange, the
 * prompter's record and the tables.
 */
#include "wizard/condition_chooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/prompter.h"
#include "wizard/analysis_wizard.h"
#include "wizard/chooser_exchange.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The chooser on the sample database (computer "PC01"), opened as the wizard opens it, with the user's
// actions queued for its modal loop and the name prompt answered by a script.
class ConditionChooser : public conditions::testing::ConditionsDatabase {
protected:
    void SetUp() override {
        conditions::WizardStart().WizardAnalysisKind = "B";
        // The fixture keeps its own share of the prompter, so a test can queue answers beforehand
        // and read the recorded prompts and messages after the chooser has closed.
        ui::SetPrompter(prompter);
    }

    // Queues what the user does once the chooser is on screen. Its loading queries yield to the message
    // loop, so the user's turn waits until the window shows.
    static void WhileOpen(std::function<void(Frm決策分析選條件&)> act) {
        // The closure posts itself again until the form is visible and then runs the actions once.
        // Exists() comes first and short-circuits, so Default() is not called while there is no
        // form.
        ui::PostAction([act = std::move(act)] {
            if (ui::DefaultInstance<Frm決策分析選條件>::Exists() && Frm決策分析選條件::Default().Visible())
                act(Frm決策分析選條件::Default());
            else
                WhileOpen(act);
        });
    }
    // Opens the chooser on the exchange as a caller sets it.
    static ChooserExchange& Open(const std::string& kind, const std::string& id, const std::string& aspect,
                                 const std::string& tooltip = "") {
        // This is the shared exchange, not a copy: a reference kept from one opening also shows
        // the results of the next one.
        ChooserExchange& exchange = Chooser();
        exchange.ChooserKindOrText = kind;
        exchange.ChooserConditionId = id;
        exchange.ChooserToolTip = tooltip;
        exchange.ChooserSideOrNot = aspect;
        // The sample table is emptied on each opening, so conditions are offered without a sample
        // restriction left over from earlier.
        exchange.CurrentSampleTable.clear();
        Frm決策分析選條件::Install();
        ShowConditionChooser();
        return exchange;
    }
    // A condition's key is 選股條件編號, its aspect and its id, so 選股條件編號1S00101 is S00101 of aspect 1.
    // A category's key is the aspect followed by 選股, as in 3選股.
    static void Pick(Frm決策分析選條件& chooser, const std::string& key) {
        chooser.TreeView可選擇的條件().SelectNode(key);
    }
    static std::vector<std::string> RowTexts(Frm決策分析選條件& chooser) {
        std::vector<std::string> texts;
        for (int row = 1; row <= chooser.List選擇的條件().Count(); ++row)
            texts.push_back(chooser.List選擇的條件().Item(row).text);
        return texts;
    }
    static std::vector<std::string> Entries(ui::ListBox& box) {
        std::vector<std::string> entries;
        for (int i = 0; i < box.ListCount(); ++i) entries.push_back(box.List(i));
        return entries;
    }
    // Compared before and after an opening to show that no condition was added; it stays text
    // because the comparison needs no number.
    std::string MainRowCount() { return Value("SELECT COUNT(*) FROM sysdisher"); }

    std::shared_ptr<ui::ScriptedPrompter> prompter = std::make_shared<ui::ScriptedPrompter>();
};

TEST_F(ConditionChooser, TwoRowsChosenOnTheWizardsBuyButtonAreStoredAsANewCombinedCondition) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Show();
    StrategyGroupSide& side = wizard.Groups().Long;
    // Two rows cannot be returned as one existing condition, so 確定 will ask for a name and this
    // answers it.
    prompter->QueueInput("營收非高價或外資");
    // Has to be queued before the button is clicked below, since that click does not return until
    // the chooser is closed.
    WhileOpen([](Frm決策分析選條件& chooser) {
        EXPECT_EQ(chooser.Caption, "選擇買進條件");
        EXPECT_EQ(chooser.Cob來源().Text(), "來源：組合篩選條件");
        EXPECT_EQ(chooser.CheckNOT().Caption(), "採不符合賣出條件");
        // Entry 0 offers combined conditions and entry 1 single ones; the choice of parts starts
        // from the single ones.
        chooser.Cob來源().SetListIndex(1);
        EXPECT_TRUE(chooser.Check不符合().Visible);
        // Under the rule the form opens with, AND and AND NOT extend the last row and OR starts a
        // new one. The first AND finds an empty list and makes row 1, AND NOT appends S00103 to
        // it, and OR puts S00102 into row 2.
        Pick(chooser, "選股條件編號1S00101");
        chooser.Cmd_AND().UserClick();
        EXPECT_FALSE(chooser.Cmd_OR().Enabled);  // pick again before the next add
        Pick(chooser, "選股條件編號3S00103");
        chooser.Cmd_ANDNOT().UserClick();
        Pick(chooser, "選股條件編號2S00102");
        chooser.Cmd_OR().UserClick();
        EXPECT_EQ(RowTexts(chooser), (std::vector<std::string>{"{基本面}累計營收逾十億,NOT {技術面}收盤價百元以上",
                                                               "{籌碼面}外資連三日買超"}));
        // Ids and aspects of one row are joined by a bar and paired by position: S00101 goes with
        // 1 and NOT S00103 with 3. The NOT prefix lives in the id entry and has no counterpart in
        // the aspect entry, while the visible row text separates its parts with a comma.
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00101|NOT S00103", "S00102"}));
        EXPECT_EQ(Entries(chooser.List選擇的條件哪一面()), (std::vector<std::string>{"1|3", "2"}));
        EXPECT_EQ(chooser.Txt規則說明().Text(),
                  "([{基本面}累計營收逾十億] 且 [NOT {技術面}收盤價百元以上]) 或 ([{籌碼面}外資連三日買超])");
        // With rows chosen, taking the opposite of the other side is no longer on offer: the two
        // choices exclude each other.
        EXPECT_FALSE(chooser.CheckNOT().Enabled);
        chooser.Cmd確定().UserClick();
    });
    side.Cmd買進條件設定[0].UserClick();
    // The form is gone once the click returns, so the second opening below builds its state from
    // the stored condition and not from leftover controls.
    EXPECT_FALSE(ui::DefaultInstance<Frm決策分析選條件>::Exists());

    ASSERT_EQ(prompter->Inputs().size(), 1u);
    EXPECT_EQ(prompter->Inputs()[0].prompt, "請輸入條件名稱：");
    EXPECT_EQ(prompter->Inputs()[0].default_text, "");  // the button had no tooltip yet
    // The new id is generated, so the test checks its length alone and uses it to find the stored
    // rows.
    const std::string id = side.Groups.BuyConditionId[0];
    ASSERT_EQ(id.size(), 6u);
    // Aspect "0" marks a combined condition as a whole; its parts keep their own aspects in
    // sysa037.
    EXPECT_EQ(side.Groups.BuyAspect[0], "0");
    EXPECT_EQ(side.Cmd買進條件設定[0].ToolTipText, "營收非高價或外資");
    EXPECT_EQ(wizard.Public().SettingsChanged, -1);
    // Each list row becomes one sysa037 row, numbered from 1, with the bar-joined entries stored
    // as they stand and the rule repeated on both rows.
    EXPECT_EQ(Rows("SELECT 內容流水號, 內容編號, 內容哪一面, 組合規則 FROM sysa037 WHERE 條件編號 = '" + id +
                   "' ORDER BY 內容流水號"),
              (Table{{"1", "S00101|NOT S00103", "1|3", "1"}, {"2", "S00102", "2", "1"}}));
    // An empty 參數一 means that the combination as a whole is not negated, although one of its parts
    // is.
    EXPECT_EQ(Rows("SELECT 哪一面, ISNULL(參數一, ''), 是否含有指定日期, ISNULL(所屬樣本表, '') FROM sysdisher "
                   "WHERE 條件編號 = '" +
                   id + "'"),
              (Table{{"0", "", "0", ""}}));
    EXPECT_EQ(
        Rows("SELECT 條件名稱, 權限, 使用者名稱, ISNULL(條件密碼, '') FROM sysclece WHERE 條件編號 = '" + id + "'"),
        (Table{{"營收非高價或外資", "\\使用者", "PC01", ""}}));
    // The update time differs on each run, so its length is checked instead of its value.
    EXPECT_EQ(Value("SELECT LEN(條件更新時間) FROM sysclece WHERE 條件編號 = '" + id + "'"), "14");

    // Opened again on that condition: the single conditions, the two rows, and OK without a change
    // leaves the group as it is.
    WhileOpen([id](Frm決策分析選條件& chooser) {
        // The name in the caption comes from the button's tooltip, which the first run set.
        EXPECT_EQ(chooser.Caption, "選擇買進條件(組合條件名稱：營收非高價或外資)");
        EXPECT_EQ(chooser.Cob來源().ListIndex(), 1);
        EXPECT_EQ(RowTexts(chooser), (std::vector<std::string>{"{基本面}累計營收逾十億,NOT {技術面}收盤價百元以上",
                                                               "{籌碼面}外資連三日買超"}));
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00101|NOT S00103", "S00102"}));
        EXPECT_EQ(Entries(chooser.List選擇的條件哪一面()), (std::vector<std::string>{"1|3", "2"}));
        chooser.Cmd確定().UserClick();
    });
    // The first run left -1 here. Clearing it makes a wrongly reported change visible after the
    // second run.
    wizard.Public().SettingsChanged = 0;
    side.Cmd買進條件設定[0].UserClick();
    EXPECT_EQ(side.Groups.BuyConditionId[0], id);
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
}

TEST_F(ConditionChooser, CancellingTheNameLeavesTheCallersConditionAndStoresNothing) {
    const std::string before = MainRowCount();
    // No value stands for pressing cancel, as opposed to confirming an empty name.
    prompter->QueueInput(std::nullopt);
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號1S00101");
        chooser.Cmd_AND().UserClick();
        // Negating the whole choice turns even a single row into something new that needs a name;
        // without this click 確定 would return S00101 and ask nothing.
        chooser.Check不符合().UserClick();
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "", "0", "{基本面}舊條件");
    ASSERT_EQ(prompter->Inputs().size(), 1u);
    // The proposed name is the caller's tooltip without its leading braces and with _1 appended:
    // {基本面}舊條件 becomes 舊條件_1.
    EXPECT_EQ(prompter->Inputs()[0].default_text, "舊條件_1");
    EXPECT_EQ(exchange.ChooserConditionId, "");
    EXPECT_EQ(MainRowCount(), before);
}

TEST_F(ConditionChooser, OneRowOfOneConditionReturnsThatConditionAndStoresNothing) {
    const std::string before = MainRowCount();
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號2S00102");
        // On an empty list the choice of button makes no difference to the grouping: OR creates
        // the first row just as AND does.
        chooser.Cmd_OR().UserClick();
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("賣出", "", "0");
    // A lone plain condition is handed back under its own id and aspect. The name loses the {籌碼面}
    // prefix that the list row shows.
    EXPECT_EQ(exchange.ChooserKindOrText, "外資連三日買超");
    EXPECT_EQ(exchange.ChooserConditionId, "S00102");
    EXPECT_EQ(exchange.ChooserSideOrNot, "2");
    EXPECT_TRUE(prompter->Inputs().empty());
    EXPECT_EQ(MainRowCount(), before);
}

TEST_F(ConditionChooser, AndNotMakesEvenOneConditionANewNegatedCombination) {
    prompter->QueueInput("非外資");
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號2S00102");
        // The NOT makes this row differ from the plain condition of the previous test, so it
        // cannot be returned as S00102 and is stored under a new id.
        chooser.Cmd_ANDNOT().UserClick();
        EXPECT_EQ(RowTexts(chooser), std::vector<std::string>{"NOT {籌碼面}外資連三日買超"});
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "", "0");
    EXPECT_EQ(exchange.ChooserKindOrText, "非外資");
    EXPECT_EQ(exchange.ChooserSideOrNot, "0");
    // The negation is part of the stored id, NOT S00102, while the aspect remains the plain 2.
    EXPECT_EQ(Rows("SELECT 內容編號, 內容哪一面 FROM sysa037 WHERE 條件編號 = '" + exchange.ChooserConditionId + "'"),
              (Table{{"NOT S00102", "2"}}));
}

TEST_F(ConditionChooser, UnderRuleTwoAndStartsARowAndOrJoinsTheLastOne) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        // The rule is set before anything is added because it decides what the add buttons do.
        // Here AND opens row 1 with S00101, OR joins S00102 to it, and AND opens row 2 with
        // S00103.
        chooser.Option先或後且().UserClick();
        Pick(chooser, "選股條件編號1S00101");
        chooser.Cmd_AND().UserClick();
        Pick(chooser, "選股條件編號2S00102");
        chooser.Cmd_OR().UserClick();
        Pick(chooser, "選股條件編號3S00103");
        chooser.Cmd_AND().UserClick();
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00101|S00102", "S00103"}));
        EXPECT_EQ(chooser.Txt規則說明().Text(),
                  "([{基本面}累計營收逾十億] 或 [{籌碼面}外資連三日買超]) 且 ([{技術面}收盤價百元以上])");
        chooser.Cmd離開().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "S00999", "0", "原條件");
    EXPECT_EQ(exchange.ChooserConditionId, "S00999");  // 離開 leaves the caller's choice
    // This field carries the kind in and the chosen name out, so still reading 買進 shows that
    // nothing was written back.
    EXPECT_EQ(exchange.ChooserKindOrText, "買進");
}

TEST_F(ConditionChooser, RemovingTakesTheLowestSelectedRowAndMovingStopsAtTheEdge) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        // Under the opening rule three ORs give three rows of one condition each, which makes
        // removals and moves easy to follow.
        for (const char* key : {"選股條件編號1S00101", "選股條件編號2S00102", "選股條件編號3S00103"}) {
            Pick(chooser, key);
            chooser.Cmd_OR().UserClick();
        }
        ui::ListView& list = chooser.List選擇的條件();
        list.SelectItem(1);
        EXPECT_TRUE(chooser.Cmd上移所選項目().Enabled);
        // Flags a second row directly, next to the row selected above, so that the removal has two
        // candidates.
        list.Item(2).selected = true;
        chooser.Cmd左移所選項目().UserClick();
        // S00102 is gone, so "lowest" means furthest down the list, the higher row number. One
        // click removes one row even when two are selected.
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00101", "S00103"}));
        // Row 2 is S00103 after the removal, and it is also the last row.
        list.SelectItem(2);
        chooser.Cmd下移所選項目().UserClick();  // already the last row
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00101", "S00103"}));
        chooser.Cmd上移所選項目().UserClick();
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00103", "S00101"}));
        EXPECT_EQ(Entries(chooser.List選擇的條件哪一面()), (std::vector<std::string>{"3", "1"}));
        // The rule text is rebuilt after a move, so it lists the rows in their new order.
        EXPECT_EQ(chooser.Txt規則說明().Text(), "([{技術面}收盤價百元以上]) 或 ([{基本面}累計營收逾十億])");
        chooser.Cmd離開().UserClick();
    });
    Open("買進", "", "0");
}

TEST_F(ConditionChooser, TheNotChoiceDisablesTheChoosingControlsAndUntickingRestoresThem) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        EXPECT_EQ(chooser.CheckNOT().Value(), 1);
        // The explicit element type converts the different control pointers to their common base,
        // which lets one loop check them all.
        for (ui::Control* control : std::initializer_list<ui::Control*>{
                 &chooser.Cob來源(), &chooser.TreeView可選擇的條件(), &chooser.Cmd_AND(), &chooser.List選擇的條件(),
                 &chooser.Txt規則說明(), &chooser.Option先且後或(), &chooser.Cmd內容()})
            EXPECT_FALSE(control->Enabled) << control->Name();
        // The box opened ticked because the caller's aspect is "NOT", so this click clears it.
        chooser.CheckNOT().UserClick();
        EXPECT_TRUE(chooser.Cob來源().Enabled);
        EXPECT_TRUE(chooser.TreeView可選擇的條件().Enabled);
        EXPECT_TRUE(chooser.Option先且後或().Enabled);  // "NOT" opens on the single conditions
        // The move button does not come back with the others: it depends on a selected row, and
        // the list is empty.
        EXPECT_FALSE(chooser.Cmd上移所選項目().Enabled);
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "", "NOT");
    // Unticking counts as a change, and with no rows chosen the result is an empty choice. Name,
    // id and aspect are cleared instead of keeping the caller's values.
    EXPECT_EQ(exchange.ChooserKindOrText, "");
    EXPECT_EQ(exchange.ChooserConditionId, "");
    EXPECT_EQ(exchange.ChooserSideOrNot, "");
}

TEST_F(ConditionChooser, TheSellButtonsNotChoiceTakesWhateverDoesNotMeetTheBuyCondition) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.Show();
    StrategyGroupSide& side = wizard.Groups().Long;
    WhileOpen([](Frm決策分析選條件& chooser) {
        // The caption names the opposite side, so the sell button offers whatever does not meet
        // the buy condition.
        EXPECT_EQ(chooser.CheckNOT().Caption(), "採不符合買進條件");
        chooser.CheckNOT().UserClick();
        chooser.Cmd確定().UserClick();
    });
    side.Cmd賣出條件設定[0].UserClick();
    // The aspect alone carries this choice, with no stored condition behind it, and the tooltip
    // takes the caption of the check box as its name.
    EXPECT_EQ(side.Groups.SellAspect[0], "NOT");
    EXPECT_EQ(side.Cmd賣出條件設定[0].ToolTipText, "採不符合買進條件");
    EXPECT_EQ(wizard.Public().SettingsChanged, -1);
}

TEST_F(ConditionChooser, EventsOfferTheEventSourcesWithoutTheNotChoice) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        EXPECT_EQ(chooser.Caption, "選擇事件條件");
        EXPECT_EQ(chooser.Cob來源().List(0), "來源：組合事件條件");
        // The kind 事件 replaces both source entries: index 0 becomes combined events and index 1
        // single events.
        EXPECT_EQ(chooser.Cob來源().List(1), "來源：單一事件條件");
        EXPECT_EQ(chooser.Cob來源().ListIndex(), 0);
        EXPECT_FALSE(chooser.CheckNOT().Visible);
        EXPECT_FALSE(chooser.Check不符合().Visible);
        EXPECT_EQ(chooser.TreeView可選擇的條件().NodeAt(1).key, "J選股");
        chooser.Cmd確定().UserClick();  // nothing changed: nothing written
    });
    ChooserExchange& exchange = Open("事件", "", "J");
    EXPECT_EQ(exchange.ChooserKindOrText, "事件");
    EXPECT_EQ(exchange.ChooserSideOrNot, "J");
}

TEST_F(ConditionChooser, ASingleConditionOpensOnItsRowUnderTheSingleSource) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        // The caption says 單一 here, where an opened combination is announced as 組合.
        EXPECT_EQ(chooser.Caption, "選擇買進條件(單一條件名稱：累計營收逾十億)");
        EXPECT_EQ(chooser.Cob來源().Text(), "來源：單一篩選條件");
        // The caller passes the bare name; the braces in front come from the condition's aspect.
        EXPECT_EQ(RowTexts(chooser), std::vector<std::string>{"{基本面}累計營收逾十億"});
        EXPECT_EQ(Entries(chooser.List選擇的條件哪一面()), std::vector<std::string>{"1"});
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "S00101", "1", "累計營收逾十億");
    EXPECT_EQ(exchange.ChooserConditionId, "S00101");
    EXPECT_EQ(exchange.ChooserKindOrText, "買進");  // not written without a change
}

TEST_F(ConditionChooser, APartMissingFromTheTreeKeepsItsNumberAndStoredAspect) {
    // The second part of S00111 becomes another computer's condition.
    Run("UPDATE sysclece SET 權限 = '\\使用者', 使用者名稱 = 'PC02' WHERE 條件編號 = 'S00104'");
    WhileOpen([](Frm決策分析選條件& chooser) {
        EXPECT_TRUE(chooser.Option先或後且().Value());  // stored rule "2"
        // A row's label is taken from the tree, so the missing part leaves an empty text, while
        // the id with its NOT and the aspect come from the stored rows.
        EXPECT_EQ(RowTexts(chooser), (std::vector<std::string>{"{基本面}累計營收逾十億", ""}));
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), (std::vector<std::string>{"S00101", "NOT S00104"}));
        EXPECT_EQ(Entries(chooser.List選擇的條件哪一面()), (std::vector<std::string>{"1", "4"}));
        chooser.Cmd離開().UserClick();
    });
    Open("買進", "S00111", "0", "營收且非量增");
}

TEST_F(ConditionChooser, ANegatedCombinationOpensWithItsNegationTicked) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        EXPECT_EQ(chooser.Check不符合().Value(), 1);
        // The negation of the whole is shown by the check box and not in the rule text, which
        // reads the same as for the plain combination.
        EXPECT_EQ(chooser.Txt規則說明().Text(), "([{基本面}累計營收逾十億]) 或 ([{籌碼面}外資連三日買超])");
        chooser.Cmd離開().UserClick();
    });
    Open("買進", "S00114", "0", "非營收或外資");
}

TEST_F(ConditionChooser, AWholeCombinedConditionComesBackItselfOrAsANegatedCopy) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        Pick(chooser, "選股條件編號0S00111");
        // Whole combinations cannot be joined with one another, so the OR button is hidden under
        // this source.
        EXPECT_FALSE(chooser.Cmd_OR().Visible);
        chooser.Cmd_AND().UserClick();
        Pick(chooser, "選股條件編號0S00114");
        EXPECT_FALSE(chooser.Cmd_AND().Enabled);  // one combined condition at most
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "", "0");
    // A combination taken unchanged is returned under its own id; no name is queued for this
    // opening because none is asked for.
    EXPECT_EQ(exchange.ChooserConditionId, "S00111");
    EXPECT_EQ(exchange.ChooserSideOrNot, "0");

    prompter->QueueInput("非營收且非量增");
    WhileOpen([](Frm決策分析選條件& chooser) {
        Pick(chooser, "選股條件編號0S00111");
        // Negating needs a new condition, since S00111 itself must stay as it is for its other
        // users.
        chooser.Cmd_ANDNOT().UserClick();
        chooser.Cmd確定().UserClick();
    });
    Open("買進", "", "0");
    // Reads the result of the second opening through the reference obtained from the first.
    const std::string id = exchange.ChooserConditionId;
    EXPECT_EQ(exchange.ChooserKindOrText, "非營收且非量增");
    // The parts of S00111 are copied under the new id with their rule "2". The NOT before S00104
    // belongs to the source combination; the new negation is not written into the parts but into
    // 參數一, checked below.
    EXPECT_EQ(Rows("SELECT 內容流水號, 內容編號, 內容哪一面, 組合規則 FROM sysa037 WHERE 條件編號 = '" + id +
                   "' ORDER BY 內容流水號"),
              (Table{{"1", "S00101", "1", "2"}, {"2", "NOT S00104", "4", "2"}}));
    EXPECT_EQ(Value("SELECT 參數一 FROM sysdisher WHERE 條件編號 = '" + id + "'"), "NOT");
}

TEST_F(ConditionChooser, AFailedWriteStoresNoneOfTheRowsAndReturnsNoChangeWithAWarning) {
    // A header table that refuses new rows: its extra column must be filled and nothing fills it.
    Run("SELECT * INTO sysclece_kept FROM sysclece");
    Run("DROP TABLE sysclece");
    Run("CREATE TABLE sysclece (條件編號 nvarchar(20), 條件名稱 nvarchar(100), 權限 nvarchar(10), 使用者名稱 "
        "nvarchar(50), 條件更新時間 nvarchar(14), 條件自訂是否顯示 nvarchar(2), 條件自訂不顯示之電腦名稱 "
        "nvarchar(255), "
        "條件解密之電腦名稱 nvarchar(255), 條件密碼 nvarchar(255), 粗體 bit, 文字顏色 int, 關聯暫存 smallint, "
        "必填 int NOT NULL)");
    // The columns are named because the rebuilt table has one more than the copy; the old rows get
    // 0 there.
    const std::string columns =
        "條件編號, 條件名稱, 權限, 使用者名稱, 條件更新時間, 條件自訂是否顯示, 條件自訂不顯示之電腦名稱, "
        "條件解密之電腦名稱, 條件密碼, 粗體, 文字顏色, 關聯暫存";
    Run("INSERT INTO sysclece (" + columns + ", 必填) SELECT " + columns + ", 0 FROM sysclece_kept");
    // Both counts are taken before the opening. Whichever table is written first, its new rows
    // have to be undone when the header insert fails.
    const std::string contents = Value("SELECT COUNT(*) FROM sysa037");
    const std::string mains = MainRowCount();
    prompter->QueueInput("兩列條件");
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號1S00101");
        chooser.Cmd_OR().UserClick();
        Pick(chooser, "選股條件編號2S00102");
        chooser.Cmd_OR().UserClick();
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "S00999", "0", "原條件");
    // All three exchange fields keep what the caller set, so a failed save looks like leaving
    // without a change.
    EXPECT_EQ(exchange.ChooserConditionId, "S00999");
    EXPECT_EQ(exchange.ChooserSideOrNot, "0");
    EXPECT_EQ(exchange.ChooserKindOrText, "買進");
    ASSERT_FALSE(prompter->Messages().empty());
    // Takes the last message, so an earlier one about the error itself would not disturb the
    // check.
    EXPECT_EQ(prompter->Messages().back().prompt, "組合條件儲存失敗，未作任何變更！");
    EXPECT_EQ(prompter->Messages().back().title, "注意");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysa037"), contents);
    EXPECT_EQ(MainRowCount(), mains);
}

TEST_F(ConditionChooser, ANegatedCombinationOfEventsIsStoredAsANegatedCombinedEvent) {
    prompter->QueueInput("非大漲非大跌");
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        EXPECT_EQ(chooser.TreeView可選擇的條件().NodeAt(1).key, "8選股");
        Pick(chooser, "選股條件編號8S00108");
        chooser.Cmd_OR().UserClick();
        Pick(chooser, "選股條件編號8S00113");
        chooser.Cmd_OR().UserClick();
        // Negates the pair as a whole, which is not the same as adding each event with a NOT
        // button.
        chooser.Check不符合().UserClick();
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("事件", "", "J");
    EXPECT_EQ(exchange.ChooserSideOrNot, "J");
    EXPECT_EQ(exchange.ChooserKindOrText, "非大漲非大跌");
    const std::string id = exchange.ChooserConditionId;
    // A combined event is stored with aspect "J" where a combined screening condition has "0"; NOT
    // in 參數一 carries the negation.
    EXPECT_EQ(Rows("SELECT 哪一面, 參數一 FROM sysdisher WHERE 條件編號 = '" + id + "'"), (Table{{"J", "NOT"}}));
    // The two parts stay plain and keep the aspect 8 of single events.
    EXPECT_EQ(Rows("SELECT 內容編號, 內容哪一面 FROM sysa037 WHERE 條件編號 = '" + id + "' ORDER BY 內容流水號"),
              (Table{{"S00108", "8"}, {"S00113", "8"}}));
}

TEST_F(ConditionChooser, SwitchingTheSourceEmptiesTheChoiceAndItsNegationButKeepsTheTick) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號1S00101");
        chooser.Cmd_AND().UserClick();
        chooser.Check不符合().UserClick();
        // Switching back empties the choice, because rows picked under one source make no sense
        // under the other.
        chooser.Cob來源().SetListIndex(0);
        EXPECT_EQ(chooser.List選擇的條件().Count(), 0);
        EXPECT_EQ(chooser.List選擇的條件編號().ListCount(), 0);
        EXPECT_EQ(chooser.Txt規則說明().Text(), "");
        EXPECT_FALSE(chooser.Check不符合().Visible);
        // The box still reads 1 although the negation is cleared, so its value must not be taken
        // for the negation in force.
        EXPECT_EQ(chooser.Check不符合().Value(), 1);
        // Back on the single conditions one plain condition is returned as itself: the negation was cleared.
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號1S00101");
        chooser.Cmd_AND().UserClick();
        chooser.Cmd確定().UserClick();
    });
    ChooserExchange& exchange = Open("買進", "", "0");
    EXPECT_EQ(exchange.ChooserConditionId, "S00101");
    // The missing prompt is the proof: a negation still in force would have needed a name for a
    // new condition.
    EXPECT_TRUE(prompter->Inputs().empty());
}

TEST_F(ConditionChooser, TheContentButtonWarnsWithoutAPickAndForALockedCondition) {
    // The column lists the computers on which the condition is unlocked, between backslashes. PC01
    // is not among them, so S00129 counts as locked here.
    Run("UPDATE sysclece SET 條件解密之電腦名稱 = '\\PC02\\' WHERE 條件編號 = 'S00129'");
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        // A category can be selected but is not a condition, which leads to the first warning.
        Pick(chooser, "3選股");
        chooser.Cmd內容().UserClick();
        Pick(chooser, "選股條件編號3S00129");
        chooser.Cmd內容().UserClick();
        Pick(chooser, "選股條件編號1S00121");  // protected, unlocked here
        chooser.Cmd內容().UserClick();
        chooser.Cmd離開().UserClick();
    });
    Open("買進", "", "0");
    // Three clicks give two messages: the unlocked S00121 passes without one.
    ASSERT_EQ(prompter->Messages().size(), 2u);
    EXPECT_EQ(prompter->Messages()[0].prompt, "您尚未選取條件！");
    EXPECT_EQ(prompter->Messages()[1].prompt, "條件加密中！");
    EXPECT_EQ(prompter->Messages()[1].title, "注意");
}

// What the host's condition editor was asked: the aspect, existing or new, the calling form and the sample,
// with the wizard's opening values and the editor caller's name as they stood during the call.
struct EditorCall {
    std::string aspect;
    bool existing = false;
    std::string caller, sample, opened_id, opened_name;
    bool showing = false;
    // The defaulted comparison covers every field, so comparing the vectors also checks the number
    // and order of the calls.
    bool operator==(const EditorCall&) const = default;
};

class ConditionChooserEditor : public ConditionChooser {
protected:
    void SetUp() override {
        ConditionChooser::SetUp();
        // Records the state inside the callback, because the chooser changes the flag and the
        // caller's name again after the editor returns.
        SetConditionEditor(
            [this](const std::string& aspect, bool existing, const std::string& caller, const std::string& sample) {
                // The opening values name the condition to show; a new condition has none.
                calls.push_back({aspect, existing, caller, sample, existing ? Opening().WizardConditionId : "",
                                 existing ? Opening().WizardConditionName : "", Chooser().ShowingConditionContent});
            });
    }
    // The callback holds a pointer to this fixture, so it is removed before the fixture goes away.
    void TearDown() override { SetConditionEditor({}); }
    std::vector<EditorCall> calls;
};

TEST_F(ConditionChooserEditor, TheContentButtonNamesThePickedConditionToTheEditor) {
    // Stands for the form that opened the chooser; the last check expects this name back.
    Chooser().ConditionEditorCaller = "Frm主畫面";
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號2S00102");
        chooser.Cmd內容().UserClick();
        // The flag is true only around the call: the recorded entry below shows it set, and here
        // it is already cleared.
        EXPECT_FALSE(Chooser().ShowingConditionContent);
        EXPECT_EQ(Chooser().ConditionEditorCaller, "Frm決策分析選條件");
        chooser.Cmd離開().UserClick();
    });
    Open("買進", "", "0");
    EXPECT_EQ(calls, (std::vector<EditorCall>{{"2", true, "Frm決策分析選條件", "", "S00102", "外資連三日買超", true}}));
    EXPECT_TRUE(prompter->Messages().empty());
    // Closing the chooser gives the caller's name back.
    EXPECT_EQ(Chooser().ConditionEditorCaller, "Frm主畫面");
}

TEST_F(ConditionChooserEditor, TheNewButtonAsksForAConditionOfThePickedOrSelectedKind) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        Pick(chooser, "選股條件編號3S00103");
        chooser.Cmd新增().UserClick();
        Pick(chooser, "1選股");  // a category: nothing picked, its key starts with its aspect
        chooser.Cmd新增().UserClick();
        chooser.Cmd離開().UserClick();
    });
    Open("買進", "", "0");
    // Both calls ask for a new condition: "3" comes from the picked condition and "1" from the
    // category's key. The flag for showing content stays false.
    EXPECT_EQ(calls, (std::vector<EditorCall>{{"3", false, "Frm決策分析選條件", "", "", "", false},
                                              {"1", false, "Frm決策分析選條件", "", "", "", false}}));
    // The new condition's kind is the analysis kind of the next opening.
    EXPECT_EQ(conditions::WizardStart().WizardAnalysisKind, "1");
}

TEST_F(ConditionChooser, ADoubleClickOnAConditionAddsItAsAndDoes) {
    WhileOpen([](Frm決策分析選條件& chooser) {
        chooser.Cob來源().SetListIndex(1);
        // Each double click acts like a pick followed by AND, so under the opening rule the second
        // condition joins the first in a single row.
        chooser.TreeView可選擇的條件().UserDoubleClick("選股條件編號1S00101");
        chooser.TreeView可選擇的條件().UserDoubleClick("選股條件編號2S00102");
        // A category adds nothing.
        chooser.TreeView可選擇的條件().UserDoubleClick("3選股");
        EXPECT_EQ(Entries(chooser.List選擇的條件編號()), std::vector<std::string>{"S00101|S00102"});
        EXPECT_EQ(chooser.Txt規則說明().Text(), "([{基本面}累計營收逾十億] 且 [{籌碼面}外資連三日買超])");
        chooser.Cmd確定().UserClick();
    });
    // Queued after the user's actions but still in time, since the prompt appears once the chooser
    // is open.
    prompter->QueueInput("營收且外資");
    ChooserExchange& exchange = Open("買進", "", "0");
    EXPECT_EQ(exchange.ChooserKindOrText, "營收且外資");
    EXPECT_EQ(Rows("SELECT 內容編號 FROM sysa037 WHERE 條件編號 = '" + exchange.ChooserConditionId + "'"),
              (Table{{"S00101|S00102"}}));
}

}  // namespace
}  // namespace qv::wizard
