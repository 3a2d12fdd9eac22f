// Layout, grid loading, in-cell editing and handlers of the wizard's holding-ratio controls.
#include "wizard/holding_ratio_page.h"

#include <initializer_list>
#include <vector>

#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/box_numbers.h"
#include "wizard/control_arrays.h"

namespace qv::wizard {
namespace {

constexpr const char* kHighest = "最高";
constexpr const char* kLowest = "最低";
constexpr const char* kMark = "★";

struct GridColumn {
    const char* header;
    int width;
    int alignment;
};
constexpr GridColumn kGridColumns[] = {
    {"選取", 450, 4},   {"事件名稱", 2000, 1},      {"符合時持股比例(%)", 1800, 7}, {"不符合時持股比例(%)", 1800, 7},
    {"條件編號", 0, 0}, {"事件提示所選代號", 0, 0}, {"事件提示所選代號表", 0, 0},   {"條件哪一面", 0, 0}};
// The record columns of data columns 1 and 4 to 7; columns 2 and 3 start at "100".
constexpr const char* kRecordColumns[] = {"條件名稱", "條件編號", "事件提示所選代號", "參數一", "哪一面"};
constexpr int kRecordGridColumns[] = {1, 4, 5, 6, 7};

std::string SideWord(int side) {
    return side == 0 ? "作多" : "作空";
}

// Header row and one empty data row, with the columns' widths, alignments and headers.
void ShapeGrid(ui::FlexGrid& grid) {
    grid.SetRows(2);
    grid.SetCols(8);
    for (int c = 0; c < 8; ++c) {
        grid.SetColWidth(c, kGridColumns[c].width);
        grid.SetColAlignment(c, kGridColumns[c].alignment);
        grid.SetTextMatrix(0, c, kGridColumns[c].header);
    }
}

}  // namespace

HoldingRatioSide::HoldingRatioSide(ui::Form* form, int side)
    : MSHGrid持股比例條件(form, "MSHGrid" + SideWord(side) + "持股比例條件"),
      cpvSlider比重計(form, "cpvSlider比重計_" + SideWord(side)),
      Label持股比例(form, "Label" + SideWord(side) + "持股比例"),
      Label調整(form, side == 0 ? "Label10" : "Label33"),
      Label調整結尾(form, side == 0 ? "Label11" : "Label32"),
      Label同時符合條件時取樣比例(form, "Label同時符合條件時取樣比例", side),
      Frame取最高或最低(form, "Frame取最高或最低", side),
      Option同時符合條件時取樣比例(
          ControlArray<ui::OptionButton, 2>(form, "Option" + SideWord(side) + "同時符合條件時取樣比例")),
      Check優先考慮符合條件(form, "Check" + SideWord(side) + "優先考慮符合條件"),
      Check設定單一個股持股上限(form, "Check設定單一個股" + SideWord(side) + "持股上限"),
      Slider設定單一個股持股上限(form, "Slider設定單一個股" + SideWord(side) + "持股上限"),
      Txt設定單一個股持股上限(form, "Txt設定單一個股" + SideWord(side) + "持股上限") {
    MSHGrid持股比例條件.FixedCols = 0;
    cpvSlider比重計.Max = 100;
    cpvSlider比重計.SetValue(100);
    Label調整.SetCaption("%   (調整：");
    Label調整結尾.SetCaption(")");
    Label同時符合條件時取樣比例.SetCaption("同時符合條件時取樣比例：");
    for (std::size_t i = 0; i < Option同時符合條件時取樣比例.size(); ++i) {
        Option同時符合條件時取樣比例[i].Container = &Frame取最高或最低;
        Option同時符合條件時取樣比例[i].SetCaption(i == 0 ? kHighest : kLowest);
    }
    Check優先考慮符合條件.SetCaption("優先考慮符合條件");
    Check設定單一個股持股上限.SetCaption("設定單一個股持股上限");
    Slider設定單一個股持股上限.Max = 100;
    Txt設定單一個股持股上限.SetText("100");
}

void HoldingRatioSide::PlaceOnPage(ui::TabStrip& tabs, int tab) {
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &MSHGrid持股比例條件, &cpvSlider比重計, &Label持股比例, &Label調整, &Label調整結尾,
             &Label同時符合條件時取樣比例, &Frame取最高或最低, &Check優先考慮符合條件, &Check設定單一個股持股上限,
             &Slider設定單一個股持股上限, &Txt設定單一個股持股上限}) {
        tabs.PlaceOnPage(*control, tab);
    }
    // The fixed ratio reads "100%   (調整：" above its slider, which ends in ")"; by conditions the grid
    // and the rule for several met rows take that room. The single-stock cap sits below either.
    MSHGrid持股比例條件.Move(120, 120, 8460, 3000);
    Label持股比例.Move(300, 240, 495, 255);
    Label持股比例.Alignment = 1;
    Label調整.Move(840, 240, 1500, 255);
    cpvSlider比重計.Move(300, 600, 3495, 375);
    Label調整結尾.Move(3840, 660, 240, 255);
    Label同時符合條件時取樣比例.Move(120, 3330, 2400, 255);
    Frame取最高或最低.Move(2580, 3180, 2160, 510);
    for (std::size_t i = 0; i < Option同時符合條件時取樣比例.size(); ++i) {
        Option同時符合條件時取樣比例[i].Move(120 + static_cast<int>(i) * 1020, 150, 900, 300);
    }
    Check優先考慮符合條件.Move(4920, 3300, 2400, 300);
    Check設定單一個股持股上限.Move(120, 3960, 2400, 300);
    Slider設定單一個股持股上限.Move(2640, 3930, 3000, 375);
    Txt設定單一個股持股上限.Move(5760, 3960, 900, 300);
}

HoldingRatioPage::HoldingRatioPage(Frm歷史報酬分析精靈& wizard, ui::Frame& home_page, ui::Frame& ratio_page)
    : Check設定持股比例(&wizard, "Check設定持股比例"),
      Option固定(&wizard, "Option固定"),
      Option自訂(&wizard, "Option自訂"),
      SSTab持股比例條件(&wizard, "SSTab持股比例條件"),
      Long(&wizard, 0),
      Short(&wizard, 1),
      wizard_(wizard) {
    Check設定持股比例.Container = &home_page;
    Check設定持股比例.SetCaption("設定持股比例(&Q)");
    Check設定持股比例.Move(1920, 2640, 3000, 300);
    Check設定持股比例.Click = [this] {
        wizard_.Variables().HoldingRatioOn = Check設定持股比例.Value() != 0 ? -1 : 0;
        MarkChanged();
    };
    for (ui::Control* control : std::initializer_list<ui::Control*>{&Option固定, &Option自訂, &SSTab持股比例條件}) {
        control->Container = &ratio_page;
    }
    Option固定.Move(240, 240, 1200, 300);
    Option自訂.Move(1560, 240, 1800, 300);
    SSTab持股比例條件.Move(240, 660, 8745, 5955);
    Option固定.SetCaption("固定");
    Option自訂.SetCaption("依事件判斷");
    // Switching the way of setting the ratios alone is no edit of a setting.
    Option固定.Click = [this] { ShowConditionLayout(false); };
    Option自訂.Click = [this] { ShowConditionLayout(true); };
    SSTab持股比例條件.SetTabs(2);
    SSTab持股比例條件.Page(0).caption = "作多持股比例";
    SSTab持股比例條件.Page(1).caption = "作空持股比例";
    Long.PlaceOnPage(SSTab持股比例條件, 0);
    Short.PlaceOnPage(SSTab持股比例條件, 1);
    SSTab持股比例條件.TabClick = [this](int previous_tab) { RatioTab_Event16(previous_tab); };
    WireSide(Long);
    WireSide(Short);
}

void HoldingRatioPage::WireSide(HoldingRatioSide& side) {
    std::int16_t& single_stock_cap =
        &side == &Long ? wizard_.Variables().LongSingleStockCap : wizard_.Variables().ShortSingleStockCap;
    for (std::size_t i = 0; i < side.Option同時符合條件時取樣比例.size(); ++i) {
        side.Option同時符合條件時取樣比例[i].Click = [this, &side, i] {
            side.RatioChoice = i == 0 ? kHighest : kLowest;
            MarkChanged();
        };
    }
    // Under 固定 the slider is the fixed ratio: moving it rewrites the label, whose change stores it.
    side.cpvSlider比重計.Scroll = [this, &side] {
        if (Option固定.Value()) side.Label持股比例.SetCaption(std::to_string(side.cpvSlider比重計.Value()));
    };
    side.cpvSlider比重計.Change = [this] { MarkChanged(); };
    side.Label持股比例.Change = [&side] { side.FixedRatio = BoxInteger(side.Label持股比例.Caption()); };
    ui::FlexGrid& grid = side.MSHGrid持股比例條件;
    grid.MouseDown = [this, &side] { Sub_EditGridCell(side, 0); };
    grid.LeaveCell = [this, &side] { Sub_EditGridCell(side, 0); };
    grid.MouseUp = [this, &side] {
        Sub_EditGridCell(side, -1);
        MarkChanged();
    };
    side.Check優先考慮符合條件.Click = [this, &side] {
        side.PreferMet = side.Check優先考慮符合條件.Value() == 1;
        MarkChanged();
    };
    side.Check設定單一個股持股上限.Click = [this, &side] {
        side.Slider設定單一個股持股上限.Enabled = side.Check設定單一個股持股上限.Value() == 1;
        MarkChanged();
    };
    side.Slider設定單一個股持股上限.Scroll = [&side] {
        side.Txt設定單一個股持股上限.SetText(std::to_string(side.Slider設定單一個股持股上限.Value()));
    };
    side.Txt設定單一個股持股上限.Change = [this, &side, &single_stock_cap] {
        const std::string& text = side.Txt設定單一個股持股上限.Text();
        single_stock_cap = BoxInteger(text);
        // The slider follows a whole number typed in the box within its range, so the two never disagree;
        // the slider then writes the same text back, which changes nothing.
        ui::Slider& slider = side.Slider設定單一個股持股上限;
        const bool whole =
            !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
        if (whole && single_stock_cap >= slider.Min && single_stock_cap <= slider.Max)
            slider.SetValue(single_stock_cap);
        MarkChanged();
    };
}

void HoldingRatioPage::MarkChanged() {
    wizard_.Public().SettingsChanged = -1;
}

void HoldingRatioPage::Sub_LoadHoldingRatioConditions() {
    const std::string admin = foundation::SqlTextValue(wizard_.UserScopeAdminName());
    const std::string user = foundation::SqlTextValue(wizard_.UserScopeComputerName());
    const std::string& view = catalogue::Views().View_A036;
    auto records = foundation::FunRs_Execute(
        " SELECT * FROM " + view + " INNER JOIN sysclece ON " + view + ".條件編號 = sysclece.條件編號 WHERE (" + view +
            ".是否含有指定日期=0) and (" + view +
            ".哪一面='8') and ( sysclece.權限='\\系統的' or  (sysclece.權限='\\管理者' and "
            "sysclece.使用者名稱='" +
            admin + "') or  (sysclece.權限='\\使用者' and sysclece.使用者名稱='" + user + "')) order by " + view +
            ".條件編號",
        "錯誤'277'：");
    for (HoldingRatioSide* side : {&Long, &Short}) ShapeGrid(side->MSHGrid持股比例條件);
    if (!foundation::QueryRunner().QueryOk || !records) return;
    int row = 0;
    for (; !records->Eof(); records->MoveNext()) {
        ++row;
        for (HoldingRatioSide* side : {&Long, &Short}) {
            ui::FlexGrid& grid = side->MSHGrid持股比例條件;
            if (row >= grid.Rows()) grid.SetRows(row + 1);
            grid.SetRowHeight(row, 255);
            for (std::size_t c = 0; c < std::size(kRecordColumns); ++c) {
                const std::string value = catalogue::TextValue(records->Fields(kRecordColumns[c]).Value());
                grid.SetTextMatrix(row, kRecordGridColumns[c], vb::Trim(value));
            }
            grid.SetTextMatrix(row, 2, "100");
            grid.SetTextMatrix(row, 3, "100");
        }
    }
    foundation::Sub_CloseRecordset(records);
}

void HoldingRatioPage::Sub_PlaceGridEditor(HoldingRatioSide& side) {
    ui::FlexGrid& grid = side.MSHGrid持股比例條件;
    ui::Slider& slider = side.cpvSlider比重計;
    const int line = 15 * grid.GridLineWidth;
    slider.SetValue(vb::CLng(vb::Val(grid.Text())));
    slider.Left = grid.Left + grid.ColPos(grid.Col()) + line + 10;
    slider.Top = grid.Top + grid.RowPos(grid.Row()) + line + 10;
    slider.Width = grid.ColWidth(grid.Col()) - line;
    slider.Height = 245;
    slider.Visible = true;
    slider.SetFocus();
}

void HoldingRatioPage::Sub_EditGridCell(HoldingRatioSide& side, std::int16_t mouse) {
    ui::FlexGrid& grid = side.MSHGrid持股比例條件;
    ui::Slider& slider = side.cpvSlider比重計;
    if (slider.Visible) {
        grid.SetTextMatrix(static_cast<int>(side.GridRow), static_cast<int>(side.GridCol),
                           std::to_string(slider.Value()));
        slider.Visible = false;
    }
    if (mouse == -1 && grid.MouseRow() != 0) {
        if (grid.MouseCol() == 0) {
            const bool marked = !grid.TextMatrix(grid.MouseRow(), 0).empty();
            grid.SetTextMatrix(grid.MouseRow(), 0, marked ? "" : kMark);
        } else if (grid.MouseCol() == 2 || grid.MouseCol() == 3) {
            Sub_PlaceGridEditor(side);
        }
    }
    side.GridRow = grid.MouseRow();
    side.GridCol = grid.MouseCol();
}

HoldingRatioLists HoldingRatioPage::Sub_CollectHoldingRatioGrid(const ui::FlexGrid& grid) {
    std::vector<std::string> ids, met, unmet, aspects;
    for (int row = 1; row < grid.Rows(); ++row) {
        if (vb::Trim(grid.TextMatrix(row, 0)) != kMark) continue;
        ids.push_back(vb::Trim(grid.TextMatrix(row, 4)));
        met.push_back(vb::Trim(grid.TextMatrix(row, 2)));
        unmet.push_back(vb::Trim(grid.TextMatrix(row, 3)));
        aspects.push_back(vb::Trim(grid.TextMatrix(row, 7)));
    }
    return {vb::Join(ids, ";"), vb::Join(met, ";"), vb::Join(unmet, ";"), vb::Join(aspects, ";")};
}

void HoldingRatioPage::Sub_LoadHoldingRatioGrid(HoldingRatioSide& side, const std::string& choice,
                                                const HoldingRatioLists& lists, int prefer_met) {
    side.Option同時符合條件時取樣比例[choice == kLowest ? 1 : 0].SetValue(true);
    side.Check優先考慮符合條件.SetValue(prefer_met);
    const std::vector<std::string> ids = vb::Split(lists.ConditionIds, ";");
    const std::vector<std::string> met = vb::Split(lists.MetRatios, ";");
    const std::vector<std::string> unmet = vb::Split(lists.UnmetRatios, ";");
    ui::FlexGrid& grid = side.MSHGrid持股比例條件;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        for (int row = 1; row < grid.Rows(); ++row) {
            if (grid.TextMatrix(row, 4) != ids[k]) continue;
            grid.SetTextMatrix(row, 0, kMark);
            // A ratio list shorter than the ids leaves the row's ratio as it was.
            if (k < met.size()) grid.SetTextMatrix(row, 2, met[k]);
            if (k < unmet.size()) grid.SetTextMatrix(row, 3, unmet[k]);
            break;
        }
    }
}

void HoldingRatioPage::ShowConditionLayout(bool by_conditions) {
    for (HoldingRatioSide* side : {&Long, &Short}) {
        for (ui::Control* control :
             std::initializer_list<ui::Control*>{&side->Label同時符合條件時取樣比例, &side->Frame取最高或最低,
                                                 &side->Check優先考慮符合條件, &side->MSHGrid持股比例條件}) {
            control->Visible = by_conditions;
        }
        // The labels around the slider go with the ratio they surround.
        for (ui::Label* label : {&side->Label持股比例, &side->Label調整, &side->Label調整結尾}) {
            label->Visible = !by_conditions;
        }
        if (by_conditions) {
            side->cpvSlider比重計.Visible = false;
        } else {
            ui::Slider& slider = side->cpvSlider比重計;
            slider.Move(300, 600, 3495, slider.Height);
            slider.SetValue(vb::CLng(vb::Val(side->Label持股比例.Caption())));
        }
    }
    if (!by_conditions) {
        Long.cpvSlider比重計.Visible = SSTab持股比例條件.Tab() == 0;
        Short.cpvSlider比重計.Visible = SSTab持股比例條件.Tab() > 0;
    }
    HoldingRatioMethod = by_conditions ? "1" : "2";
}

void HoldingRatioPage::RatioTab_Event16(int tab) {
    if (Option自訂.Value()) {
        if (tab == 0) Sub_EditGridCell(Long, 0);
        if (tab == 1) Sub_EditGridCell(Short, 0);
        return;
    }
    Long.cpvSlider比重計.Visible = SSTab持股比例條件.Tab() == 0;
    Short.cpvSlider比重計.Visible = SSTab持股比例條件.Tab() > 0;
}

}  // namespace qv::wizard
