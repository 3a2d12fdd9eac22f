// Frm決策分析選條件: the modal chooser of a strategy group's event, buy or sell condition. The user picks
// stored conditions from the tree (whole combined conditions or single ones), combines them into chosen
// rows with AND, OR, AND NOT and OR NOT under one of two rules, may negate the combination, or takes the
// NOT choice (whatever does not meet the other side's condition). OK hands back one existing condition,
// the NOT choice, no condition, or a new combined condition that it stores itself in one transaction.
// Showing a condition's content and making a new condition are the host's condition editor's.
// Inputs and results travel through the chooser exchange; 離開 leaves it as the caller set it. Unloading
// releases the default instance, so every opening starts afresh. One default instance per thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

namespace qv::wizard {

class Frm決策分析選條件 : public ui::Form {
public:
    Frm決策分析選條件();
    static Frm決策分析選條件& Default() { return ui::DefaultInstance<Frm決策分析選條件>::Get(); }

    // Makes this form the chooser that the wizard's condition buttons show on this thread.
    static void Install();

    // The sample table whose conditions the tree offers.
    const std::string& ChooserSampleTable() const { return sample_table_; }

    // Rebuilds the tree for the source selected in Cob來源 when it changed, or always with `force`.
    void Sub_按下切換來源選單所執行的事(bool force, const std::string& sample);

    ui::ComboBox& Cob來源() { return Touch(cob_source_); }
    ui::TreeView& TreeView可選擇的條件() { return Touch(tree_); }
    ui::ListView& List選擇的條件() { return Touch(chosen_); }
    ui::ListBox& List選擇的條件編號() { return Touch(chosen_ids_); }
    ui::ListBox& List選擇的條件哪一面() { return Touch(chosen_aspects_); }
    ui::CommandButton& Cmd_AND() { return Touch(cmd_and_); }
    ui::CommandButton& Cmd_OR() { return Touch(cmd_or_); }
    ui::CommandButton& Cmd_ANDNOT() { return Touch(cmd_and_not_); }
    ui::CommandButton& Cmd_ORNOT() { return Touch(cmd_or_not_); }
    ui::CommandButton& Cmd左移所選項目() { return Touch(cmd_remove_); }
    ui::CommandButton& Cmd上移所選項目() { return Touch(cmd_up_); }
    ui::CommandButton& Cmd下移所選項目() { return Touch(cmd_down_); }
    ui::OptionButton& Option先且後或() { return Touch(option_and_first_); }
    ui::OptionButton& Option先或後且() { return Touch(option_or_first_); }
    ui::TextBox& Txt規則說明() { return Touch(txt_rule_); }
    ui::CheckBox& CheckNOT() { return Touch(check_not_); }
    ui::CheckBox& Check不符合() { return Touch(check_negate_); }
    ui::CommandButton& Cmd內容() { return Touch(cmd_content_); }
    ui::CommandButton& Cmd新增() { return Touch(cmd_new_); }
    ui::CommandButton& Cmd確定() { return Touch(cmd_ok_); }
    ui::CommandButton& Cmd離開() { return Touch(cmd_leave_); }
    ui::Label& Label選擇條件規則() { return Touch(label_title_); }
    ui::Label& Label可選擇的條件() { return Touch(label_available_); }
    ui::Label& Label選擇的條件() { return Touch(label_chosen_); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    // Places the controls on the window.
    void LayOut();
    std::string FunStr_CreateCombinedCondition(const std::string& name);
    bool WriteCombinedCondition(const std::string& id, const std::string& name);
    bool WriteCopiedContent(const std::string& id, std::string& negation);
    void Sub_LoadCombinedConditionParts(const std::string& id);
    void LoadSingleCondition(const std::string& id);
    void LoadCombinedCondition(const std::string& id);
    void Sub_EnableConditionButtons(bool enabled);
    void Sub_OnConditionNodeSelected(const std::string& key, const std::string& text, const std::string& tag);
    void AddPicked(bool to_last_row_under_rule_one, bool with_not);
    void Sub_AddToLastChosenRow(const std::string& name, const std::string& id, const std::string& aspect);
    void Sub_AddChosenRow(const std::string& name, const std::string& id, const std::string& aspect);
    void Sub_RemoveSelectedChosenRow();
    void Render();
    void RefreshListButtons();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void SelectRule(const std::string& rule);
    void CheckNOT_Click();
    void Cmd內容_Click();
    void Cmd新增_Click();
    void Cmd確定_Click();
    void WriteOkAnswer();

    std::string sample_table_;
    std::int16_t SourceMode = -3;
    bool NegateCombination = false;
    bool AddWithNot = false;
    std::string PickedNodeKey;
    std::string PickedNodeText;
    std::string PickedNodeTag;
    std::string CombinationRule = "1";
    bool SelectionChanged = false;
    bool LoadPending = false;
    std::string SavedEditorCaller;

    ui::ComboBox cob_source_{this, "Cob來源"};
    ui::TreeView tree_{this, "TreeView可選擇的條件"};
    ui::ImageList images_{this, "imlToolbarIcons"};
    ui::ListView chosen_{this, "List選擇的條件"};
    ui::ListBox chosen_ids_{this, "List選擇的條件編號"};
    ui::ListBox chosen_aspects_{this, "List選擇的條件哪一面"};
    ui::CommandButton cmd_and_{this, "Cmd_AND"};
    ui::CommandButton cmd_or_{this, "Cmd_OR"};
    ui::CommandButton cmd_and_not_{this, "Cmd_ANDNOT"};
    ui::CommandButton cmd_or_not_{this, "Cmd_ORNOT"};
    ui::CommandButton cmd_remove_{this, "Cmd左移所選項目"};
    ui::CommandButton cmd_up_{this, "Cmd上移所選項目"};
    ui::CommandButton cmd_down_{this, "Cmd下移所選項目"};
    ui::OptionButton option_and_first_{this, "Option先且後或"};
    ui::OptionButton option_or_first_{this, "Option先或後且"};
    ui::TextBox txt_rule_{this, "Txt規則說明"};
    ui::CheckBox check_not_{this, "CheckNOT"};
    ui::CheckBox check_negate_{this, "Check不符合"};
    ui::CommandButton cmd_content_{this, "Cmd內容"};
    ui::CommandButton cmd_new_{this, "Cmd新增"};
    ui::CommandButton cmd_ok_{this, "Cmd確定"};
    ui::CommandButton cmd_leave_{this, "Cmd離開"};
    ui::Label label_title_{this, "Label選擇條件規則"};
    ui::Label label_available_{this, "Label可選擇的條件"};
    ui::Label label_chosen_{this, "Label選擇的條件"};
    ui::Label label_rule_{this, "Label28"};
};

}  // namespace qv::wizard
