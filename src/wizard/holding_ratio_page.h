// The holding-ratio controls of the analysis wizard: the box on page 0 that turns the ratios on, and on
// page 1 the choice between fixed ratios and ratios by market-level conditions, with one tab per side
// holding the condition grid (★ rows, met and unmet ratios), the slider that is both the fixed ratio and
// the grid's in-cell editor, the 最高/最低 choice, the preference for met conditions and the single-stock
// cap. Owned by the wizard form; handlers run when code sets a control. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// The four ";" lists of a grid's ★ rows: condition numbers, met ratios, unmet ratios and aspects.
struct HoldingRatioLists {
    std::string ConditionIds, MetRatios, UnmetRatios, Aspects;
};

// One side's tab; names carry 作多 or 作空, arrays index 0 long and 1 short.
struct HoldingRatioSide {
    HoldingRatioSide(ui::Form* form, int side);
    // Puts the side's controls on page `tab` of `tabs`, each at its place on the page.
    void PlaceOnPage(ui::TabStrip& tabs, int tab);

    ui::FlexGrid MSHGrid持股比例條件;
    ui::Slider cpvSlider比重計;
    ui::Label Label持股比例;
    // The labels around the fixed-ratio slider: "%   (調整：" after the ratio, ")" after the slider
    // (Label10 and Label11 on the long side, Label33 and Label32 on the short one).
    ui::Label Label調整;
    ui::Label Label調整結尾;
    ui::Label Label同時符合條件時取樣比例;
    ui::Frame Frame取最高或最低;
    std::array<ui::OptionButton, 2> Option同時符合條件時取樣比例;  // 0 "最高", 1 "最低"
    ui::CheckBox Check優先考慮符合條件;
    ui::CheckBox Check設定單一個股持股上限;
    ui::Slider Slider設定單一個股持股上限;
    ui::TextBox Txt設定單一個股持股上限;

    std::int16_t FixedRatio = 0;  // the fixed ratio (%) the label shows
    std::string RatioChoice;      // "最高" or "最低"
    bool PreferMet = false;       // 是否優先考慮符合條件
    // The grid cell under the mouse at the last grid event: where the editor's value goes.
    long GridRow = 0, GridCol = 0;
};

class HoldingRatioPage {
public:
    HoldingRatioPage(Frm歷史報酬分析精靈& wizard, ui::Frame& home_page, ui::Frame& ratio_page);

    // Fills both grids with the market-level conditions the user may see; a failed query leaves the
    // header and one empty row.
    void Sub_LoadHoldingRatioConditions();
    // Commits the grid's pending editor value; with `mouse` -1 also handles the click (★ on column 0,
    // the editor on columns 2 and 3); then remembers the mouse cell.
    void Sub_EditGridCell(HoldingRatioSide& side, std::int16_t mouse);
    // The ★ rows of a grid as their four lists.
    static HoldingRatioLists Sub_CollectHoldingRatioGrid(const ui::FlexGrid& grid);
    // Marks the rows of the saved ids with ★ and their saved ratios, and sets the side's choice and
    // preference; ids that no row carries are skipped.
    void Sub_LoadHoldingRatioGrid(HoldingRatioSide& side, const std::string& choice, const HoldingRatioLists& lists,
                                  int prefer_met);

    std::string HoldingRatioMethod;  // "1" by conditions, "2" fixed

    ui::CheckBox Check設定持股比例;
    ui::OptionButton Option固定;
    ui::OptionButton Option自訂;
    ui::TabStrip SSTab持股比例條件;
    HoldingRatioSide Long;
    HoldingRatioSide Short;

private:
    void WireSide(HoldingRatioSide& side);
    void Sub_PlaceGridEditor(HoldingRatioSide& side);
    void ShowConditionLayout(bool by_conditions);
    void RatioTab_Event16(int tab);
    void MarkChanged();

    Frm歷史報酬分析精靈& wizard_;
};

}  // namespace qv::wizard
