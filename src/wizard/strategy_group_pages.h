// The strategy-group controls of the analysis wizard: per side (page 2 long, page 3 short, whose control
// names end in "_作空") three group rows with their enable box and condition and sample buttons, the
// group count, the show-event and show-sample boxes and the advanced toggle; the box that gives the
// short side strategies of its own; and the common sample area of page 4. The handlers keep the group
// arrays, the rows shown and the Next button. Owned by the wizard form. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "wizard/strategy_groups.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

struct StrategyGroupSide {
    StrategyGroupSide(ui::Form* form, ui::Frame& page, const std::string& suffix);

    bool IsShort() const;
    // Places the side's controls on its page.
    void Place();
    // The rows that count as groups of the decision, in row order.
    std::vector<int> CountedRows() const;

    std::array<ui::Frame, 3> Frame進出條件;
    std::array<ui::CheckBox, 3> Check啟用;
    std::array<ui::CommandButton, 3> Cmd樣本設定;
    std::array<ui::CommandButton, 3> Cmd事件設定;
    std::array<ui::CommandButton, 3> Cmd買進條件設定;  // the cover on the short side
    std::array<ui::CommandButton, 3> Cmd賣出條件設定;  // the short sale on the short side
    std::array<ui::Label, 3> Label指向進出設定符號;    // "{"
    std::array<ui::Label, 3> Label指向群組設定符號;    // ">"
    ui::ComboBox Combo進出策略可設定組數;
    ui::CheckBox Check顯示事件設定;
    ui::CheckBox Check顯示群組設定;
    ui::CommandButton Cmd進階設定;
    ui::Label Label啟用標題;
    // The page's titles and the words around the group count: "進出策略組數：" before it, "組" after it.
    ui::Label Label頁面標題;
    ui::Label Label頁面副標題;
    ui::Label Label進出策略組數;
    ui::Label Label組;
    StrategyGroupSet Groups;
};

class StrategyGroupPages {
public:
    StrategyGroupPages(Frm歷史報酬分析精靈& wizard, ui::Frame& long_page, ui::Frame& short_page,
                       ui::Frame& period_page);

    // Sizes the fourteen arrays to rows 0..n (never fewer than 0 to 2); short arrays that hold strategies
    // of their own (both sides, separate strategies) keep theirs.
    void Sub_ResizeStrategyGroupArrays(int n);
    // Enables Next exactly when the side has a counted group and every counted group is complete.
    void Sub_UpdateNextButtonState(StrategyGroupSide& side);
    // The stored form of a side: the seven members of the counted groups joined by "|", then "True" or
    // "False" for the show-event and the show-sample box.
    std::array<std::string, 9> Fun_JoinEnabledGroupSettings(const StrategyGroupSide& side) const;
    // The counted groups of a side, in row order.
    std::vector<StrategyGroup> CountedGroups(const StrategyGroupSide& side) const;
    bool SeparateShortStrategies() const;

    StrategyGroupSide Long;
    StrategyGroupSide Short;
    ui::CheckBox Check多空雙向使用的進出策略分離;
    // The common analysis sample of page 4.
    ui::Label Label分析樣本設定;
    std::array<ui::Control, 2> Line分析樣本設定;
    ui::CommandButton Cmd群組設定;
    // The reference a sample dialog compares the edited selection with; nothing sets it here.
    std::string SampleSettingBaseline;

private:
    void WireSide(StrategyGroupSide& side);
    void Sub_ApplyStrategyGroupCount(StrategyGroupSide& side);
    void Sub_ToggleAdvancedGroupRows(StrategyGroupSide& side);
    void Sub_ToggleGroupSettingDisplay(StrategyGroupSide& side);
    void Check顯示事件設定_Click(StrategyGroupSide& side);
    void Check顯示群組設定_Click(StrategyGroupSide& side);
    void Check多空雙向使用的進出策略分離_Click();
    void Sub_EditStrategyCondition(const std::string& kind, int row, StrategyGroupSide& side,
                                   const std::string& default_aspect);
    void Sub_EditSampleSetting(std::string& sample);
    void Cmd群組設定_Click();
    void MarkChanged();

    Frm歷史報酬分析精靈& wizard_;
};

}  // namespace qv::wizard
