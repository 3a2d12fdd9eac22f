// The busy state, the sample list, the count caption and combo type-ahead of the wizard's handlers.
#include "wizard/form_helpers.h"

#include "catalogue/group_sample.h"
#include "catalogue/sample_members.h"
#include "catalogue/stock_list.h"
#include "foundation/ui_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/screen.h"
#include "platform/vb/text.h"

namespace qv::wizard {
namespace {

constexpr std::int16_t kEnter = 13;
// The selection length that reaches past any item's end.
constexpr int kRestOfText = 10000;

// The member codes of the current group sample: the selection when there is one, else every code.
std::string CurrentMemberList() {
    const catalogue::SampleMemberState& members = catalogue::SampleMembers();
    return members.GroupSampleSelection.empty() ? members.GroupSampleSource : members.GroupSampleSelection;
}

}  // namespace

void GSub_SetBusyState(ui::Form& form, bool enabled, std::int16_t mouse_pointer, ui::Control& status,
                       const std::string& caption, ui::Control* second_status, const std::string& second_caption) {
    form.Enabled = enabled;
    ui::SetScreenMousePointer(mouse_pointer);
    foundation::Sub_SetCaptionDoEvents(status, caption);
    if (second_status != nullptr) foundation::Sub_SetCaptionDoEvents(*second_status, second_caption);
}

std::string GFunStr_FillSampleListView(ui::ListView& list, const std::string& given, std::int16_t clear,
                                       const std::string& sample, ui::Label* label, const std::string& selected_count) {
    if (clear) list.Clear();
    catalogue::GSub_定義群組樣本變數(sample);
    std::string result = given;
    std::int32_t search_position = 0;
    for (const std::string& code : vb::Split(vb::Replace(CurrentMemberList(), "'", ""), ",")) {
        if (!clear && vb::InStr(given, code, vb::CompareMode::Text) > 0) continue;
        const std::string name = catalogue::FunStr_StockName(code, sample, search_position);
        list.Add(0, "", code + "=>" + name);
        result += ",'" + code + "'";
    }
    if (label != nullptr) GSub_ShowSelectedCount(*label, list, selected_count);
    return result;
}

void GSub_ShowSelectedCount(ui::Label& label, const ui::ListView& list, const std::string& selected_count) {
    const std::string selected = selected_count.empty() ? "0" : selected_count;
    label.SetCaption("選取" + selected + "檔/全部" + std::to_string(list.Count()) + "檔");
}

void GSub_ComboKeyPress(ui::ComboBox& combo, std::int16_t& key_ascii) {
    if (key_ascii == kEnter) {
        GFun_ComboFindText(combo);
    } else {
        GSub_ComboAutoComplete(key_ascii, combo);
    }
}

void GSub_ComboAutoComplete(std::int16_t& key_ascii, ui::ComboBox& combo) {
    const std::string typed = vb::UCase(vb::Left(combo.Text(), combo.SelStart) + vb::Chr(key_ascii));
    const long typed_length = vb::Len(typed);
    for (int i = combo.ListIndex() < 0 ? 0 : combo.ListIndex(); i < combo.ListCount(); ++i) {
        const std::string item = combo.List(i);
        if (vb::Left(item, typed_length) != typed) continue;
        combo.SetText(item);
        combo.SelStart = static_cast<int>(typed_length);
        combo.SelLength = kRestOfText;
        key_ascii = 0;
        return;
    }
}

std::int16_t GFun_ComboFindText(ui::ComboBox& combo) {
    const std::string text = vb::Trim(combo.Text());
    for (int i = 0; i < combo.ListCount(); ++i) {
        if (vb::InStr(combo.List(i), text, vb::CompareMode::Text) == 0) continue;
        combo.SetListIndex(i);
        combo.SelStart = 0;
        combo.SelLength = static_cast<int>(vb::Len(combo.Text()));
        return -1;
    }
    return 0;
}

}  // namespace qv::wizard
