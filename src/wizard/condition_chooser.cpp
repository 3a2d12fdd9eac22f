// Opening, picking, chosen-list editing and OK of Frm決策分析選條件.
#include "wizard/condition_chooser.h"

#include <array>
#include <vector>

#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_content.h"
#include "conditions/condition_names.h"
#include "conditions/condition_passwords.h"
#include "conditions/condition_writers.h"
#include "conditions/one_transaction.h"
#include "conditions/wizard_start_values.h"
#include "foundation/condition_ids.h"
#include "foundation/desktop_hooks.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ui/prompter.h"
#include "platform/vb/text.h"
#include "wizard/chooser_exchange.h"
#include "wizard/chosen_list.h"
#include "wizard/condition_tree.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

// Lets the user pick conditions from a tree, arrange them in rows joined by AND and OR, and hands
// the result back through the thread's chooser exchange. Loading reads the exchange, selects a
// source and rebuilds the rows of the current condition; a node click then stores the pick and the
// add buttons append it. Row n of the chosen list belongs to entry n - 1 of the number and aspect
// boxes, and all edits must keep that. OK answers with an existing condition where one suffices,
// otherwise it stores a new combined condition in one transaction. Leaving without changes keeps
// the exchange's answer fields untouched.
constexpr const char* kEventKind = "事件";
constexpr const char* kCategoryAspects[] = {"0", "T", "1", "3", "2", "4", "6", "5", "7", "E", "F", "I", "8", "J"};
constexpr const char* kWarningTitle = "注意";
// Counted in bytes because the key functions below cut a std::string by byte position.
const std::size_t kPrefixBytes = std::string(kConditionNodePrefix).size();

// Category nodes carry the aspect followed by 選股, as in "T選股". The whole key must match, so a
// condition key that merely starts with the same character is not taken for a category.
bool IsCategoryKey(const std::string& key) {
    for (const char* aspect : kCategoryAspects)
        if (key == std::string(aspect) + "選股") return true;
    return false;
}

bool IsConditionKey(const std::string& key) {
    // The key must be longer than the prefix, which guarantees that the aspect character exists
    // when KeyAspect cuts it out.
    return key.size() > kPrefixBytes && key.compare(0, kPrefixBytes, kConditionNodePrefix) == 0;
}

// The aspect (the character after the prefix) and the number (the rest) of a condition node's key.
std::string KeyAspect(const std::string& key) {
    return IsConditionKey(key) ? key.substr(kPrefixBytes, 1) : std::string();
}
std::string KeyNumber(const std::string& key) {
    // For a key of prefix and aspect alone the start equals the key's size, for which substr gives
    // the empty text instead of throwing.
    return IsConditionKey(key) ? key.substr(kPrefixBytes + 1) : std::string();
}

// The text after the first "}", or all of it when it has none.
std::string AfterFirstBrace(const std::string& text) {
    const std::size_t brace = text.find('}');
    return brace == std::string::npos ? text : text.substr(brace + 1);
}

// The aspect of a new combined condition: combined events for an event condition, else screening.
std::string CombinedAspect() {
    return Chooser().ChooserKindOrText == kEventKind ? "J" : "0";
}

// Finds the word anywhere and in any letter case, so it recognises a negated part in a joined
// entry such as "12|NOT 15" as well as in "NOT 12".
bool ContainsNot(const std::string& text) {
    return vb::InStr(text, "NOT", vb::CompareMode::Text) > 0;
}

// Builds the form "NOT {source}name". AfterFirstBrace relies on the closing brace to recover the
// bare name; an aspect without a known source gives "{}name", which still splits correctly.
std::string EntryText(const std::string& aspect, const std::string& name, bool with_not) {
    return std::string(with_not ? "NOT " : "") + "{" + GFunStr_LookupSourceName(aspect) + "}" + name;
}

std::vector<std::string> Entries(const ui::ListBox& box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box.ListCount(); ++i) entries.push_back(box.List(i));
    return entries;
}

}  // namespace

// Sets the fixed captions and connects the controls to the methods below. The handlers capture
// this, so the form must stay at its address while its controls live. Captions naming 買進 are only
// defaults that Form_Load replaces with the kind being chosen.
Frm決策分析選條件::Frm決策分析選條件() : Form("Frm決策分析選條件") {
    cob_source_.Style = 2;
    cob_source_.Click = [this] { Sub_按下切換來源選單所執行的事(false, sample_table_); };
    images_.ListImages = {{"OpenForder", {}}, {"CloseForder", {}}, {"\\暫存的", {}},
                          {"\\管理者", {}},   {"\\使用者", {}},    {"\\系統的", {}}};
    tree_.NodeClick = [this](ui::TreeView::Node& node) { Sub_OnConditionNodeSelected(node.key, node.text, node.tag); };
    // A double click on a condition adds it as AND would.
    tree_.DblClick = [this] {
        // The double click bypasses the button, so its enabled state is tested here too; without
        // that, a second combined condition could be added where only one is allowed.
        if (!PickedNodeKey.empty() && cmd_and_.Enabled) AddPicked(true, false);
    };
    chosen_.ItemClick = [this](int) { RefreshListButtons(); };
    // The number and aspect lists stand outside the visible area.
    chosen_ids_.Move(-10000, 900, 1200, 1200);
    chosen_aspects_.Move(-10000, 900, 1200, 1200);
    const std::array<std::pair<ui::CommandButton*, const char*>, 4> adds = {
        {{&cmd_and_, "AND>"}, {&cmd_or_, "OR>"}, {&cmd_and_not_, "AND NOT>"}, {&cmd_or_not_, "OR    NOT>"}}};
    // Gives the four add buttons the tops 2340, 2880, 3420 and 3960, which puts the remove button
    // at 4500 next in the same spacing. LayOut reads these tops back, so it has to run after this.
    int top = 2340;
    for (const auto& [button, caption] : adds) {
        button->SetCaption(caption);
        button->ToolTipText = "右移所選項目";
        button->Top = top;
        top += 540;
    }
    cmd_and_.Click = [this] { AddPicked(true, false); };
    cmd_or_.Click = [this] { AddPicked(false, false); };
    cmd_and_not_.Click = [this] { AddPicked(true, true); };
    cmd_or_not_.Click = [this] { AddPicked(false, true); };
    cmd_remove_.SetCaption("<");
    cmd_remove_.ToolTipText = "左移所選項目";
    cmd_remove_.Top = 4500;
    cmd_remove_.Click = [this] {
        Sub_RemoveSelectedChosenRow();
        RefreshListButtons();
    };
    cmd_up_.SetCaption("↑\n");
    cmd_up_.ToolTipText = "上移所選項目";
    cmd_up_.Enabled = false;
    cmd_up_.Click = [this] { MoveSelectedUp(); };
    cmd_down_.SetCaption("↓");
    cmd_down_.ToolTipText = "下移所選項目";
    cmd_down_.Enabled = false;
    cmd_down_.Click = [this] { MoveSelectedDown(); };
    const std::string and_first = "上下表示\"或者\",左右表示\"而且\"";
    const std::string or_first = "上下表示\"而且\",左右表示\"或者\"";
    option_and_first_.SetCaption(and_first);
    option_and_first_.ToolTipText = and_first;
    option_or_first_.SetCaption(or_first);
    option_or_first_.ToolTipText = or_first;
    // The default is set before the Click handlers are attached, so construction does not run
    // SelectRule.
    option_and_first_.SetValue(true);
    option_and_first_.Click = [this] { SelectRule("1"); };
    option_or_first_.Click = [this] { SelectRule("2"); };
    txt_rule_.Change = [this] {
        // An empty rule text stands for an empty chosen list. The opposite-side tick is therefore
        // offered only while nothing is chosen, and a change of the text counts as an edit that OK
        // must write.
        SelectionChanged = true;
        check_not_.Enabled = txt_rule_.Text().empty();
    };
    check_not_.SetCaption("不符合賣出條件");
    check_not_.Click = [this] { CheckNOT_Click(); };
    check_negate_.SetCaption("不符合");
    check_negate_.Click = [this] {
        NegateCombination = check_negate_.Value() != 0;
        SelectionChanged = true;
    };
    cmd_content_.SetCaption("條件內容(&R)...");
    cmd_content_.Click = [this] { Cmd內容_Click(); };
    cmd_new_.SetCaption("新增條件(&W)...");
    cmd_new_.Click = [this] { Cmd新增_Click(); };
    cmd_ok_.SetCaption("確定(&Y)");
    cmd_ok_.Click = [this] { Cmd確定_Click(); };
    cmd_leave_.SetCaption("離開(&E)");
    cmd_leave_.Click = [this] { Unload(); };
    label_title_.SetCaption("選擇買進條件");
    label_available_.SetCaption("可選擇的買進條件：");
    label_chosen_.SetCaption("選擇的買進條件：");
    label_rule_.SetCaption("規則說明：");
    LayOut();
}

void Frm決策分析選條件::LayOut() {
    // The conditions to pick on the left, the buttons that move them in the middle (their tops are the
    // design's; the picker's layout moves two of them), the chosen list on the right; the rule and the
    // commands below.
    label_title_.Move(240, 120, 8745, 360);
    label_title_.FontSize = 12;
    label_title_.FontBold = true;
    label_available_.Move(240, 600, 3600, 255);
    cob_source_.Move(240, 900, 3600, 300);
    tree_.Move(240, 1260, 3600, 4080);
    for (ui::CommandButton* button : {&cmd_and_, &cmd_or_, &cmd_and_not_, &cmd_or_not_, &cmd_remove_}) {
        button->Move(3960, button->Top, 1200, 375);
    }
    label_chosen_.Move(5280, 600, 3705, 255);
    chosen_.Move(5280, 900, 3705, 3960);
    cmd_up_.Move(5280, 4965, 1800, 375);
    cmd_down_.Move(7185, 4965, 1800, 375);
    option_and_first_.Move(240, 5520, 3600, 300);
    option_or_first_.Move(3960, 5520, 3600, 300);
    label_rule_.Move(240, 5940, 1080, 255);
    txt_rule_.Move(1320, 5880, 7665, 300);
    check_not_.Move(240, 6360, 2400, 300);
    check_negate_.Move(2760, 6360, 1200, 300);
    cmd_content_.Move(240, 6840, 1620, 375);
    cmd_new_.Move(1980, 6840, 1620, 375);
    cmd_ok_.Move(6360, 6840, 1200, 375);
    cmd_leave_.Move(7785, 6840, 1200, 375);
}

void Frm決策分析選條件::Install() {
    // The form instance is looked up when the chooser is shown, not when it is installed.
    // Installation applies to the calling thread alone.
    SetConditionChooser([] { Default().Show(true); });
}

// Prepares the form from the exchange in a fixed order: captions and source entries first, then
// the source selection, and last the parts of the current condition. The parts come last because
// they are looked up among the tree's nodes and because switching the source passes the chosen
// lists to the clearing helper.
void Frm決策分析選條件::Form_Load() {
    ChooserExchange& exchange = Chooser();
    const std::string kind = exchange.ChooserKindOrText;
    // Remembered because both editor commands overwrite the caller's name; Form_Unload puts it
    // back.
    SavedEditorCaller = exchange.ConditionEditorCaller;
    Height = 7695;
    Width = 9225;
    LoadPending = true;
    sample_table_ = exchange.CurrentSampleTable;
    Caption = "選擇" + kind + "條件";
    label_title_.SetCaption(Caption);
    label_available_.SetCaption("可選擇的" + kind + "條件：");
    label_chosen_.SetCaption("選擇的" + kind + "條件：");
    cob_source_.Clear();
    const std::string& side = exchange.ChooserSideOrNot;
    if (side == "8" || side == "J") {
        cob_source_.AddItem("來源：組合事件條件");
        cob_source_.AddItem("來源：單一事件條件");
        check_not_.Visible = false;
    } else {
        cob_source_.AddItem("來源：組合篩選條件");
        cob_source_.AddItem("來源：單一篩選條件");
        check_not_.Visible = true;
        // Names the opposite side: choosing 買進 offers "採不符合賣出條件". WriteOkAnswer returns this
        // caption as the display text, so its wording reaches the wizard.
        check_not_.SetCaption("採不符合" + std::string(kind == "買進" ? "賣出" : "買進") + "條件");
    }
    // Equals no list index, so the first source selection is not mistaken for a repeat and
    // skipped.
    SourceMode = -3;
    CombinationRule = "1";
    tree_.Images = &images_;
    // Entry 0 offers combined conditions and entry 1 single ones. A single aspect opens on entry
    // 1, and so does a combined condition that already has a number, because its parts are single
    // conditions to be edited. Only "0" or "J" without a number opens on entry 0.
    if (side != "0" && side != "J") {
        cob_source_.SetListIndex(1);
        Caption += "(單一條件名稱：" + exchange.ChooserToolTip + ")";
    } else if (!exchange.ChooserConditionId.empty()) {
        cob_source_.SetListIndex(1);
        Caption += "(組合條件名稱：" + exchange.ChooserToolTip + ")";
    } else {
        cob_source_.SetListIndex(0);
    }
    if (!exchange.ChooserConditionId.empty()) {
        Sub_LoadCombinedConditionParts(exchange.ChooserConditionId);
    } else if (side == "NOT") {
        check_not_.SetValue(1);
    }
}

void Frm決策分析選條件::Form_Activate() {
    // A form can be activated repeatedly, but only the first activation after loading clears the
    // change flag, which filling the form may have set. Clearing it later would make OK discard
    // the user's edits.
    if (!LoadPending) return;
    LoadPending = false;
    SelectionChanged = false;
}

void Frm決策分析選條件::Form_Unload(int& /*cancel*/) {
    Chooser().ConditionEditorCaller = SavedEditorCaller;
    foundation::Sub_NoOpEndProgram();
}

// Switches between combined (0) and single (1) conditions, starting over with the chosen list.
// Selecting the current source again returns early and so keeps the rows, unless `force` asks for
// a rebuild, for instance for another `sample`.
void Frm決策分析選條件::Sub_按下切換來源選單所執行的事(bool force, const std::string& sample) {
    const int index = cob_source_.ListIndex();
    if (index == SourceMode && !force) return;
    SourceMode = static_cast<std::int16_t>(index);
    Sub_ClearConditionPicker(chosen_, chosen_ids_, chosen_aspects_, txt_rule_, NegateCombination);
    Sub_LayoutConditionPicker(SourceMode, option_and_first_, option_or_first_, cmd_and_, cmd_or_, cmd_and_not_,
                              cmd_or_not_, cmd_remove_, tree_, sample, "B", Chooser().ChooserKindOrText);
    // Negating the whole combination applies only to single conditions; with source 0 the negation
    // comes from the NOT of the chosen entry.
    check_negate_.Visible = SourceMode == 1;
}

void Frm決策分析選條件::Sub_EnableConditionButtons(bool enabled) {
    for (ui::CommandButton* button : {&cmd_and_, &cmd_or_, &cmd_and_not_, &cmd_or_not_}) button->Enabled = enabled;
}

void Frm決策分析選條件::Sub_OnConditionNodeSelected(const std::string& key, const std::string& text,
                                                    const std::string& tag) {
    // A category cannot be added, so the earlier pick is dropped; otherwise the buttons or the
    // content command would act on a condition no longer highlighted.
    if (IsCategoryKey(key)) {
        PickedNodeKey.clear();
        PickedNodeText.clear();
        PickedNodeTag.clear();
        Sub_EnableConditionButtons(false);
        return;
    }
    PickedNodeKey = key;
    PickedNodeText = text;
    PickedNodeTag = tag;
    // Source 0 allows one combined condition, so the buttons come on only while the chosen list is
    // empty. Source 1 takes any number of them.
    if (SourceMode == 1 || chosen_.Count() == 0) Sub_EnableConditionButtons(true);
}

void Frm決策分析選條件::AddPicked(bool to_last_row_under_rule_one, bool with_not) {
    if (!PickedNodeKey.empty() && !PickedNodeText.empty()) {
        AddWithNot = with_not;
        // Under rule 1 the parts within a row are joined by AND, under rule 2 by OR. AND with rule
        // 1 and OR with rule 2 thus extend the last row (true == true, false == false), while AND
        // with rule 2 and OR with rule 1 start a new one.
        const bool to_last_row = to_last_row_under_rule_one == (CombinationRule == "1");
        const std::string number = KeyNumber(PickedNodeKey);
        const std::string aspect = KeyAspect(PickedNodeKey);
        if (to_last_row)
            Sub_AddToLastChosenRow(PickedNodeText, number, aspect);
        else
            Sub_AddChosenRow(PickedNodeText, number, aspect);
        SelectionChanged = true;
    }
    // Another node click is needed before the next addition, so pressing a button twice does not
    // add the same condition twice.
    Sub_EnableConditionButtons(false);
}

void Frm決策分析選條件::Sub_AddChosenRow(const std::string& name, const std::string& id, const std::string& aspect) {
    chosen_.Add(0, {}, EntryText(aspect, name, AddWithNot));
    chosen_ids_.AddItem((AddWithNot ? "NOT " : "") + id);
    chosen_aspects_.AddItem(aspect);
    Render();
}

// Extends all three lists by one part. With "12" in the last row, adding 15 negated gives the
// numbers "12|NOT 15" and an aspect entry with one more code, while the visible text is joined by
// a comma. The parts of numbers and aspects must stay equal in count and order.
void Frm決策分析選條件::Sub_AddToLastChosenRow(const std::string& name, const std::string& id,
                                               const std::string& aspect) {
    if (chosen_.Count() == 0) {
        Sub_AddChosenRow(name, id, aspect);
        return;
    }
    const int last = chosen_.Count();
    chosen_.Item(last).text += "," + EntryText(aspect, name, AddWithNot);
    chosen_ids_.SetList(last - 1, chosen_ids_.List(last - 1) + "|" + (AddWithNot ? "NOT " : "") + id);
    chosen_aspects_.SetList(last - 1, chosen_aspects_.List(last - 1) + "|" + aspect);
    Render();
}

// Removes one row, the lowest selected one, together with its entries. Searching from the bottom
// and stopping at once means no index is used after the rows have shifted.
void Frm決策分析選條件::Sub_RemoveSelectedChosenRow() {
    for (int row = chosen_.Count(); row >= 1; --row) {
        if (!chosen_.Item(row).selected) continue;
        chosen_.Remove(row);
        chosen_ids_.RemoveItem(row - 1);
        chosen_aspects_.RemoveItem(row - 1);
        break;
    }
    Render();
}

void Frm決策分析選條件::Render() {
    txt_rule_.SetText(GFunStr_DescribeCombinationRule(CombinationRule, chosen_));
}

void Frm決策分析選條件::RefreshListButtons() {
    GSub_EnableByListSelection(chosen_, cmd_remove_, cmd_up_, cmd_down_);
}

// Works from the top so that selected neighbours keep their order: with rows 2 and 3 selected, 2
// goes to 1, then 3 to 2. A selected first row cannot move and ends the loop, which stops rows
// below from overtaking it.
void Frm決策分析選條件::MoveSelectedUp() {
    for (int row = 1; row <= chosen_.Count(); ++row) {
        if (!chosen_.Item(row).selected) continue;
        if (GFun_MoveListItemUp(chosen_, chosen_ids_, chosen_aspects_, row)) break;
        Render();
    }
}

void Frm決策分析選條件::MoveSelectedDown() {
    // Runs from the bottom for the same reason; going downwards, a moved row would be met again at
    // its next position and carried on to the end.
    for (int row = chosen_.Count(); row >= 1; --row) {
        if (!chosen_.Item(row).selected) continue;
        if (GFun_MoveListItemDown(chosen_, chosen_ids_, chosen_aspects_, row)) break;
        Render();
    }
}

void Frm決策分析選條件::SelectRule(const std::string& rule) {
    CombinationRule = rule;
    Render();
}

// Choosing "not the other side's condition" excludes picking conditions, so a tick disables the
// picking controls. Each one's enabled state is kept in its Tag, so unticking brings back a button
// that was disabled before as disabled.
void Frm決策分析選條件::CheckNOT_Click() {
    SelectionChanged = true;
    ui::Control* const choosing[] = {&option_and_first_, &option_or_first_, &cob_source_, &tree_,
                                     &cmd_new_,          &cmd_content_,     &cmd_and_,    &cmd_or_,
                                     &cmd_and_not_,      &cmd_or_not_,      &cmd_remove_, &check_negate_,
                                     &chosen_,           &txt_rule_,        &cmd_up_,     &cmd_down_};
    const bool ticked = check_not_.Value() == 1;
    for (ui::Control* control : choosing) {
        if (ticked) {
            control->Tag = control->Enabled ? "True" : "False";
            control->Enabled = false;
        } else {
            control->Enabled = control->Tag == "True";
        }
    }
}

void Frm決策分析選條件::Cmd內容_Click() {
    if (PickedNodeKey.empty()) {
        ui::MsgBox("您尚未選取條件！", ui::kOkOnly | ui::kExclamation, kWarningTitle);
        return;
    }
    // The tag ends with twelve password characters (blanks without a password) and the unlocked flag.
    const std::string& tag = PickedNodeTag;
    // The last 13 characters are 12 of password and one flag, so a tag of 40 is cut from position
    // 27 for 12. A shorter tag counts as having no password.
    const std::string password = tag.size() >= 13 ? vb::Trim(tag.substr(tag.size() - 13, 12)) : std::string();
    const bool unlocked = !tag.empty() && tag.back() == '1';
    if (!password.empty() && !unlocked) {
        ui::MsgBox("條件加密中！", ui::kOkOnly | ui::kExclamation, kWarningTitle);
        return;
    }
    ChooserExchange& exchange = Chooser();
    exchange.ShowingConditionContent = true;
    exchange.ConditionEditorCaller = Name();
    // The opening values must be set before the call, since the editor learns from them which
    // condition to show; the call itself passes only the aspect.
    WizardOpening& opening = Opening();
    opening.WizardConditionName = PickedNodeText;
    opening.WizardConditionId = KeyNumber(PickedNodeKey);
    Sub_NoOpShowConditionContent(KeyAspect(PickedNodeKey), true, exchange.ConditionEditorCaller, "");
    exchange.ShowingConditionContent = false;
}

void Frm決策分析選條件::Cmd新增_Click() {
    // The picked condition's aspect, else that of the selected node (a category key starts with it).
    std::string aspect;
    if (!PickedNodeKey.empty()) {
        aspect = KeyAspect(PickedNodeKey);
    } else if (!tree_.SelectedKey().empty()) {
        aspect = vb::Left(tree_.SelectedKey(), 1);
    }
    ChooserExchange& exchange = Chooser();
    exchange.ConditionEditorCaller = Name();
    conditions::GSub_SetSampleSource(aspect, sample_table_);
    Sub_NoOpShowConditionContent(aspect, false, exchange.ConditionEditorCaller, sample_table_);
}

void Frm決策分析選條件::Cmd確定_Click() {
    // Without a change the exchange keeps its incoming values and no new condition is created.
    if (SelectionChanged) WriteOkAnswer();
    Unload();
}

// Tries the answers from simple to costly: the opposite side's negation, no condition, one
// existing condition, and last a new combined one. Cancelling the name or failing to store leaves
// the exchange as it was.
void Frm決策分析選條件::WriteOkAnswer() {
    ChooserExchange& exchange = Chooser();
    if (check_not_.Value() == 1) {
        exchange.ChooserKindOrText = check_not_.Caption();
        exchange.ChooserConditionId = "NOT";
        exchange.ChooserSideOrNot = "NOT";
        return;
    }
    if (chosen_.Count() == 0) {
        exchange.ChooserKindOrText.clear();
        exchange.ChooserConditionId.clear();
        exchange.ChooserSideOrNot.clear();
        return;
    }
    // One plain condition is returned under its own number. "12" passes this test, while "NOT 12",
    // "12|15", a second row or a negated whole need a combined condition of their own to hold the
    // rule.
    if (chosen_.Count() == 1 && vb::Split(chosen_ids_.List(0), "|").size() == 1 && !ContainsNot(chosen_ids_.List(0)) &&
        !NegateCombination) {
        exchange.ChooserKindOrText = AfterFirstBrace(chosen_.Item(1).text);
        exchange.ChooserConditionId = chosen_ids_.List(0);
        exchange.ChooserSideOrNot = chosen_aspects_.List(0);
        return;
    }
    const std::string aspect = CombinedAspect();
    // A tooltip "{source}Name" proposes "Name_1", so the new condition does not start with the
    // name of the one it derives from.
    const std::string proposed =
        exchange.ChooserToolTip.empty() ? std::string() : AfterFirstBrace(exchange.ChooserToolTip) + "_1";
    const std::string name =
        conditions::GFunStr_InputConditionName("請輸入條件名稱：", "輸入條件名稱", proposed, 100, aspect);
    if (name.empty()) return;  // cancelled: the caller keeps its condition
    const std::string id = FunStr_CreateCombinedCondition(name);
    if (id.empty()) return;
    // Written only after storing, because CombinedAspect reads the kind word from
    // ChooserKindOrText and is called again during the write; replacing that word earlier would
    // turn an event combination into a screening one.
    exchange.ChooserSideOrNot = aspect;
    exchange.ChooserKindOrText = name;
    exchange.ChooserConditionId = id;
}

std::string Frm決策分析選條件::FunStr_CreateCombinedCondition(const std::string& name) {
    std::string id;
    // The number is drawn inside the transaction together with the rows that use it. It stays in
    // `id` even when a later write fails, so `stored` alone decides whether it may be returned.
    const bool stored = conditions::RunAsOneTransaction([&] {
        id = foundation::GFunStr_NewConditionId(catalogue::Views().View_A036);
        return WriteCombinedCondition(id, name);
    });
    if (stored) return id;
    ui::MsgBox("組合條件儲存失敗，未作任何變更！", ui::kOkOnly | ui::kExclamation, kWarningTitle);
    return {};
}

// Writes the content rows, then the main row, then the header, and gives up at the first failed
// query; the false result reaches the surrounding transaction. The whole condition's negation goes
// into the main row, not into the content.
bool Frm決策分析選條件::WriteCombinedCondition(const std::string& id, const std::string& name) {
    auto& runner = foundation::QueryRunner();
    std::string negation;
    if (SourceMode == 1) {
        negation = NegateCombination ? "NOT" : "";
        std::vector<std::string> rows;
        for (int row = 1; row <= chosen_.Count(); ++row) rows.push_back(chosen_.Item(row).text);
        const bool written = conditions::GFun_AddConditionContentRows(id, rows, Entries(chosen_ids_),
                                                                      Entries(chosen_aspects_), CombinationRule) != 0;
        if (!written || !runner.QueryOk) return false;
    } else if (!WriteCopiedContent(id, negation)) {
        return false;
    }
    conditions::GSub_AddConditionMainRow(id, CombinedAspect(), 0, negation, "", sample_table_);
    if (!runner.QueryOk) return false;
    const std::string stamp = conditions::GFun_SaveConditionHeader(
        id, name, "\\使用者", foundation::Context().ComputerName, "", "", 0, 0, 0, 0);
    return runner.QueryOk && !stamp.empty();
}

// Serves source 0, where the chosen entry is itself a combined condition. For "NOT 12" it reports
// "NOT" through `negation` and copies the content rows of 12 under the new number, including their
// stored rule, so CombinationRule plays no part here.
bool Frm決策分析選條件::WriteCopiedContent(const std::string& id, std::string& negation) {
    if (SourceMode != 0 || chosen_ids_.ListCount() == 0) return false;
    const std::string& first = chosen_ids_.List(0);
    negation = ContainsNot(first) ? "NOT" : "";
    const std::string source = vb::Trim(vb::Replace(first, "NOT", ""));
    const std::string& v = catalogue::Views().View_A037;
    auto copied = foundation::FunRs_Execute(
        "insert into " + v + "(條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則, 說明, 副表暫存) select '" +
            foundation::SqlTextValue(id) +
            "' as 條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則, 說明, 副表暫存 from " + v +
            " where 條件編號='" + foundation::SqlTextValue(source) + "'",
        "錯誤'427'：");
    foundation::Sub_CloseRecordset(copied);
    return foundation::QueryRunner().QueryOk;
}

void Frm決策分析選條件::Sub_LoadCombinedConditionParts(const std::string& id) {
    const std::string& side = Chooser().ChooserSideOrNot;
    if (side != "0" && side != "J")
        LoadSingleCondition(id);
    else
        LoadCombinedCondition(id);
    Render();
}

// Takes the first tree node with this number, because the name and aspect are known only from the
// node. When the tree does not offer the condition, the chosen list stays empty.
void Frm決策分析選條件::LoadSingleCondition(const std::string& id) {
    for (int i = 1; i <= tree_.Count(); ++i) {
        const ui::TreeView::Node& node = tree_.NodeAt(i);
        if (!IsConditionKey(node.key) || KeyNumber(node.key) != id) continue;
        const std::string aspect = KeyAspect(node.key);
        chosen_.Add(0, {}, EntryText(aspect, node.text, false));
        chosen_ids_.AddItem(id);
        chosen_aspects_.AddItem(aspect);
        return;
    }
}

void Frm決策分析選條件::LoadCombinedCondition(const std::string& id) {
    auto rows = conditions::GFunRs_LoadConditionContent(Chooser().ChooserSideOrNot, id, "");
    if (!rows || rows->State() != ado::adStateOpen || rows->Eof()) {
        foundation::Sub_CloseRecordset(rows);
        return;
    }
    auto field = [&rows](const char* name) { return catalogue::TextValue(rows->Fields(name).Value()); };
    // Sample table, rule and negation are taken from the first content row before the loop moves
    // on; the loop reads only the parts.
    sample_table_ = field("所屬樣本表");
    const std::string rule = vb::Trim(field("組合規則"));
    if (rule == "1")
        option_and_first_.SetValue(true);
    else if (rule == "2")
        option_or_first_.SetValue(true);
    if (ContainsNot(field("參數一"))) check_negate_.SetValue(1);
    for (; !rows->Eof(); rows->MoveNext()) {
        const std::string stored = field("內容編號");
        const std::vector<std::string> stored_aspects = vb::Split(field("內容哪一面"), "|");
        const std::vector<std::string> parts = vb::Split(stored, "|");
        std::string text;
        std::string aspects;
        // Each part is compared with the node's number plain and with "NOT " before it: in "12|NOT
        // 15" the first part finds node 12, the second finds node 15 and sets `negated`.
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const ui::TreeView::Node* found = nullptr;
            bool negated = false;
            for (int i = 1; i <= tree_.Count() && !found; ++i) {
                const ui::TreeView::Node& node = tree_.NodeAt(i);
                if (!IsConditionKey(node.key)) continue;
                const std::string number = KeyNumber(node.key);
                if (number == parts[k]) {
                    found = &node;
                } else if ("NOT " + number == parts[k]) {
                    found = &node;
                    negated = true;
                }
            }
            if (found) {
                text += EntryText(KeyAspect(found->key), found->text, negated) + ",";
                aspects += KeyAspect(found->key) + "|";
            } else if (k < stored_aspects.size()) {
                // A part the tree does not offer keeps its stored aspect, so the row still matches its numbers.
                aspects += stored_aspects[k] + "|";
            }
        }
        // Drops the separator left after the last part. The text may be empty when no part was
        // found, yet the row is still added so the three lists keep equal length.
        if (!text.empty()) text.pop_back();
        if (!aspects.empty()) aspects.pop_back();
        chosen_.Add(0, {}, text);
        // The stored numbers go back unchanged, so a part missing from the tree is absent from the
        // visible text but is still saved when the combination is written again.
        chosen_ids_.AddItem(stored);
        chosen_aspects_.AddItem(aspects);
    }
    foundation::Sub_CloseRecordset(rows);
}

}  // namespace qv::wizard
