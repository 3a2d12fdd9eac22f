// Layout and handlers of the wizard's strategy-group controls.
#include "wizard/strategy_group_pages.h"

#include <initializer_list>

#include "catalogue/sample_members.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/strategy_groups.h"
#include "wizard/analysis_wizard.h"
#include "wizard/chooser_exchange.h"
#include "wizard/control_arrays.h"
#include "wizard/form_helpers.h"

namespace qv::wizard {
namespace {

// These two captions are also the state of the advanced display: the code compares the text of
// Cmd進階設定 with them to learn whether the advanced rows are open. The button names the action it
// offers, so kShowAdvanced on it means they are closed.
constexpr const char* kShowAdvanced = "顯示進階設定";
constexpr const char* kHideAdvanced = "隱藏進階設定";
// Added to the control names of the short side, and looked for again by IsShort.
constexpr const char* kShortSuffix = "_作空";
constexpr const char* kBothSides = "多空雙向";
constexpr const char* kShortOnly = "作空";

// Every button and marker of the rows visible exactly when the box is not unticked.
void Sub_ShowGroupRowsByCheck(const ui::CheckBox& box, std::array<ui::CommandButton, 3>& buttons,
                              std::array<ui::Label, 3>& markers) {
    // The test is "not 0" rather than "equal to 1", so a greyed box shows the rows as a ticked one
    // does.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].Visible = box.Value() != 0;
        markers[i].Visible = box.Value() != 0;
    }
}

// Sets the event buttons and markers without looking at Check顯示事件設定; the caller decides whether
// its tick matters.
void ShowEventRows(StrategyGroupSide& side, bool visible) {
    for (std::size_t i = 0; i < side.Cmd事件設定.size(); ++i) {
        side.Cmd事件設定[i].Visible = visible;
        side.Label指向進出設定符號[i].Visible = visible;
    }
}

// More than a matter of looks: CountedRows passes the visibility of these boxes to the group test,
// so a caller that changes it has to refresh the Next button afterwards.
void ShowEnableBoxes(StrategyGroupSide& side, bool visible) {
    side.Label啟用標題.Visible = visible;
    for (ui::CheckBox& box : side.Check啟用) box.Visible = visible;
}

}  // namespace

// Builds one side from controls named with `suffix`, empty for the long side. Both sides get the
// same controls and layout and differ only in captions. Place runs last, when each control already
// has its container, because its positions are meant relative to that container.
StrategyGroupSide::StrategyGroupSide(ui::Form* form, ui::Frame& page, const std::string& suffix)
    : Frame進出條件(ControlArray<ui::Frame, 3>(form, "Frame進出條件" + suffix)),
      Check啟用(ControlArray<ui::CheckBox, 3>(form, "Check啟用" + suffix)),
      Cmd樣本設定(ControlArray<ui::CommandButton, 3>(form, "Cmd樣本設定" + suffix)),
      Cmd事件設定(ControlArray<ui::CommandButton, 3>(form, "Cmd事件設定" + suffix)),
      Cmd買進條件設定(ControlArray<ui::CommandButton, 3>(form, "Cmd買進條件設定" + suffix)),
      Cmd賣出條件設定(ControlArray<ui::CommandButton, 3>(form, "Cmd賣出條件設定" + suffix)),
      Label指向進出設定符號(ControlArray<ui::Label, 3>(form, "Label指向進出設定符號" + suffix)),
      Label指向群組設定符號(ControlArray<ui::Label, 3>(form, "Label指向群組設定符號" + suffix)),
      Combo進出策略可設定組數(form, "Combo進出策略可設定組數" + suffix),
      Check顯示事件設定(form, "Check顯示事件設定" + suffix),
      Check顯示群組設定(form, "Check顯示群組設定" + suffix),
      Cmd進階設定(form, "Cmd進階設定" + suffix),
      Label啟用標題(form, "Label啟用標題" + suffix),
      Label頁面標題(form, "Label頁面標題" + suffix),
      Label頁面副標題(form, "Label頁面副標題" + suffix),
      Label進出策略組數(form, "Label進出策略組數" + suffix),
      Label組(form, "Label組" + suffix) {
    // On the short side the sell condition opens the position and the buy condition covers it. The
    // members keep their buy and sell names on both sides, so only the captions tell the user
    // which is which.
    const bool short_side = !suffix.empty();
    for (std::size_t i = 0; i < Frame進出條件.size(); ++i) {
        Frame進出條件[i].Container = &page;
        Frame進出條件[i].BorderStyle = 0;
        for (ui::Control* control : std::initializer_list<ui::Control*>{
                 &Check啟用[i], &Cmd樣本設定[i], &Cmd事件設定[i], &Cmd買進條件設定[i], &Cmd賣出條件設定[i],
                 &Label指向進出設定符號[i], &Label指向群組設定符號[i]}) {
            control->Container = &Frame進出條件[i];
        }
        Cmd樣本設定[i].SetCaption("設定分析樣本...");
        Cmd事件設定[i].SetCaption("設定事件...");
        Cmd買進條件設定[i].SetCaption(short_side ? "設定回補條件..." : "設定買進條件...");
        Cmd賣出條件設定[i].SetCaption(short_side ? "設定券空條件..." : "設定賣出條件...");
        Label指向進出設定符號[i].SetCaption("{");
        Label指向群組設定符號[i].SetCaption(">");
    }
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &Combo進出策略可設定組數, &Check顯示事件設定, &Check顯示群組設定, &Cmd進階設定, &Label啟用標題,
             &Label頁面標題, &Label頁面副標題, &Label進出策略組數, &Label組}) {
        control->Container = &page;
    }
    Label頁面標題.SetCaption(short_side ? "作空選擇進出策略條件" : "選擇進出策略條件");
    Label頁面標題.FontSize = 12;
    Label頁面標題.FontBold = true;
    Label頁面副標題.SetCaption("設定進出策略條件");
    Label進出策略組數.SetCaption("進出策略組數：");
    Label組.SetCaption("組");
    Combo進出策略可設定組數.Style = 2;
    // The entries are read back as text: some code compares with "1", other code converts with
    // Val, so they have to stay plain digits.
    for (const char* count : {"1", "2", "3"}) Combo進出策略可設定組數.AddItem(count);
    Check顯示事件設定.SetCaption("設定事件");
    Check顯示群組設定.SetCaption("設定分析樣本");
    // The side starts with its advanced rows closed.
    Cmd進階設定.SetCaption(kShowAdvanced);
    Label啟用標題.SetCaption("啟用");
    Place();
}

void StrategyGroupSide::Place() {
    // The titles on top; the count and the display boxes below them; one row per group below those, each
    // reading left to right: enable box, own sample ">", event "{", then the entry condition above the
    // exit condition.
    Label頁面標題.Move(240, 120, 6000, 360);
    Label頁面副標題.Move(480, 540, 6000, 255);
    Label進出策略組數.Move(240, 945, 1320, 255);
    Combo進出策略可設定組數.Move(1620, 900, 720, 300);
    Label組.Move(2400, 945, 300, 255);
    Cmd進階設定.Move(6960, 870, 2040, 375);
    Check顯示事件設定.Move(240, 1380, 1500, 300);
    Check顯示群組設定.Move(1860, 1380, 1800, 300);
    Label啟用標題.Move(240, 1800, 600, 255);
    for (std::size_t i = 0; i < Frame進出條件.size(); ++i) {
        // The rows stand 1080 apart and are 960 high, which leaves a gap of 120: their tops are at
        // 2100, 3180 and 4260, and the last one ends at 5220.
        Frame進出條件[i].Move(240, 2100 + static_cast<int>(i) * 1080, 8745, 960);
        Check啟用[i].Move(60, 330, 360, 300);
        Cmd樣本設定[i].Move(480, 285, 1800, 375);
        Label指向群組設定符號[i].Move(2340, 345, 240, 255);
        Cmd事件設定[i].Move(2640, 285, 1800, 375);
        Label指向進出設定符號[i].Move(4500, 120, 300, 720);
        // The large font stretches the brace across both condition buttons, which together reach
        // from 60 to 885 within the row.
        Label指向進出設定符號[i].FontSize = 24;
        Cmd買進條件設定[i].Move(4860, 60, 2100, 375);
        Cmd賣出條件設定[i].Move(4860, 510, 2100, 375);
    }
}

// The side keeps no flag of its own; the answer comes from the name its control was built with.
// Renaming that control or changing the suffix in one place only would make the short side pass
// for the long one.
bool StrategyGroupSide::IsShort() const {
    return Check顯示事件設定.Name() == std::string("Check顯示事件設定") + kShortSuffix;
}

// Gives the zero-based rows that count as groups, in ascending order. Each row is judged by its
// index, the text of the count list, and the value and visibility of its enable box. The Next
// button, the joined texts and CountedGroups all rely on this one choice.
std::vector<int> StrategyGroupSide::CountedRows() const {
    std::vector<int> rows;
    const std::string& count = Combo進出策略可設定組數.Text();
    for (int i = 0; i < static_cast<int>(Check啟用.size()); ++i) {
        const ui::CheckBox& box = Check啟用[static_cast<std::size_t>(i)];
        const screening::StrategyGroupBox state{static_cast<std::int16_t>(box.Value()), box.Visible};
        if (screening::FunBool_CountsAsGroup(static_cast<std::size_t>(i), count, state)) rows.push_back(i);
    }
    return rows;
}

StrategyGroupPages::StrategyGroupPages(Frm歷史報酬分析精靈& wizard, ui::Frame& long_page, ui::Frame& short_page,
                                       ui::Frame& period_page)
    : Long(&wizard, long_page, ""),
      Short(&wizard, short_page, kShortSuffix),
      Check多空雙向使用的進出策略分離(&wizard, "Check多空雙向使用的進出策略分離"),
      Label分析樣本設定(&wizard, "Label分析樣本設定"),
      Line分析樣本設定(ControlArray<ui::Control, 2>(&wizard, "Line分析樣本設定")),
      Cmd群組設定(&wizard, "Cmd群組設定"),
      wizard_(wizard) {
    Check多空雙向使用的進出策略分離.Container = &long_page;
    Check多空雙向使用的進出策略分離.SetCaption("多空雙向使用不同策略");
    Check多空雙向使用的進出策略分離.Move(2880, 900, 2640, 300);
    Check多空雙向使用的進出策略分離.Click = [this] { Check多空雙向使用的進出策略分離_Click(); };
    for (ui::Control* control : std::initializer_list<ui::Control*>{&Label分析樣本設定, &Line分析樣本設定[0],
                                                                    &Line分析樣本設定[1], &Cmd群組設定}) {
        control->Container = &period_page;
    }
    Label分析樣本設定.SetCaption("設定分析樣本(&N)：");
    Cmd群組設定.SetCaption("設定分析樣本(&G)...");
    // The common sample stands right of the period and the cycle: its caption, the list (the wizard's),
    // then its button.
    Label分析樣本設定.Move(6480, 300, 2625, 255);
    Cmd群組設定.Move(6480, 3660, 2625, 375);
    Cmd群組設定.Click = [this] { Cmd群組設定_Click(); };
    WireSide(Long);
    WireSide(Short);
}

// The handlers keep `this` and a reference to `side`, so this object must stay at its address for
// as long as the controls can raise events.
void StrategyGroupPages::WireSide(StrategyGroupSide& side) {
    side.Combo進出策略可設定組數.Click = [this, &side] {
        Sub_ApplyStrategyGroupCount(side);
        MarkChanged();
    };
    for (ui::CheckBox& box : side.Check啟用) {
        box.Click = [this, &side] {
            Sub_UpdateNextButtonState(side);
            MarkChanged();
        };
    }
    side.Check顯示事件設定.Click = [this, &side] { Check顯示事件設定_Click(side); };
    side.Check顯示群組設定.Click = [this, &side] { Check顯示群組設定_Click(side); };
    side.Cmd進階設定.Click = [this, &side] {
        // This has to come before the toggle, which changes the caption tested here. While the
        // caption still offers to show, the click is about to open the rows, so the sample box
        // appears; otherwise it goes away.
        if (!side.IsShort()) side.Check顯示群組設定.Visible = side.Cmd進階設定.Caption() == kShowAdvanced;
        Sub_ToggleAdvancedGroupRows(side);
    };
    for (int i = 0; i < 3; ++i) {
        const auto row = static_cast<std::size_t>(i);
        // The last argument is the aspect offered to the chooser when the group has none stored
        // yet.
        side.Cmd事件設定[row].Click = [this, &side, i] { Sub_EditStrategyCondition("事件", i, side, "J"); };
        side.Cmd買進條件設定[row].Click = [this, &side, i] { Sub_EditStrategyCondition("買進", i, side, "0"); };
        side.Cmd賣出條件設定[row].Click = [this, &side, i] { Sub_EditStrategyCondition("賣出", i, side, "0"); };
        // The sample is looked up at the time of the click, so resizing the groups after wiring
        // leaves no stale reference behind.
        side.Cmd樣本設定[row].Click = [this, &side, row] { Sub_EditSampleSetting(side.Groups.AnalysisSample[row]); };
    }
}

void StrategyGroupPages::MarkChanged() {
    wizard_.Public().SettingsChanged = -1;
}

// The tick alone is not enough: it may remain from an earlier mode, and it counts only while the
// operation mode is the two-sided one.
bool StrategyGroupPages::SeparateShortStrategies() const {
    return wizard_.Public().OperationMode == kBothSides && Check多空雙向使用的進出策略分離.Value() == 1;
}

// Unless the short side has strategies of its own, both sides are given the same number of rows.
void StrategyGroupPages::Sub_ResizeStrategyGroupArrays(int n) {
    Long.Groups.Resize(n);
    if (!SeparateShortStrategies()) {
        Short.Groups.Resize(n);
    } else {
        // Restored short strategies keep their own rows; rows the count can show still get entries.
        Short.Groups.EnsureRows();
    }
}

void StrategyGroupPages::Sub_ApplyStrategyGroupCount(StrategyGroupSide& side) {
    const double count = vb::Val(side.Combo進出策略可設定組數.Text());
    // A count of "2" shows rows 0 and 1 and hides row 2; an empty text converts to 0 and hides all
    // three.
    for (std::size_t i = 0; i < side.Frame進出條件.size(); ++i) side.Frame進出條件[i].Visible = count > i;
    // The second row's visibility stands for "at least two groups" here and in
    // Sub_ToggleAdvancedGroupRows, so the frames must be set first.
    const bool several_rows = side.Frame進出條件[1].Visible;
    const bool several = side.Cmd進階設定.Caption() == kHideAdvanced && several_rows;
    ui::CheckBox& show_event = side.Check顯示事件設定;
    if (several_rows) {
        // Several groups always show their events: the box is ticked and locked.
        if (show_event.Value() != 1) {
            // The change of value runs Check顯示事件設定_Click, which shows the event buttons.
            show_event.SetValue(1);
        } else {
            // The box is ticked already and setting it again would change nothing, so its handler
            // is called directly to bring the event buttons up to date.
            Check顯示事件設定_Click(side);
        }
        show_event.Enabled = false;
        show_event.Visible = true;
    } else {
        show_event.Enabled = true;
        // With one group and the advanced rows closed, the event controls are hidden but the tick
        // is kept, so opening the rows again brings them back. Row 0 is enough, as the frames of
        // the other rows are hidden.
        if (side.Cmd進階設定.Caption() == kShowAdvanced) {
            show_event.Visible = false;
            side.Cmd事件設定[0].Visible = false;
            side.Label指向進出設定符號[0].Visible = false;
        }
    }
    Sub_ShowGroupRowsByCheck(side.Check顯示群組設定, side.Cmd樣本設定, side.Label指向群組設定符號);
    ShowEnableBoxes(side, several);
    // With one group, the tick for separate strategies is what keeps the sample box on show here.
    if (Check多空雙向使用的進出策略分離.Value() == 1 || several) {
        side.Check顯示群組設定.Visible = true;
    } else {
        side.Check顯示群組設定.Visible = false;
        // A hidden box must not leave the groups on their own samples. Clearing it runs its
        // handler, which hides the sample buttons and, on the long side, shows the common sample
        // again.
        side.Check顯示群組設定.SetValue(0);
    }
    // While a saved decision is being put back, this last refresh of the Next button is left out.
    if (wizard_.Variables().SettingsLoading) return;
    Sub_UpdateNextButtonState(side);
}

// Reads the present state from the caption, then flips it. Closing hides the enable boxes, but
// with several groups the event rows stay, since those always show their events.
void StrategyGroupPages::Sub_ToggleAdvancedGroupRows(StrategyGroupSide& side) {
    const bool several_rows = side.Frame進出條件[1].Visible;
    const bool events_shown = side.Check顯示事件設定.Value() == 1;
    if (side.Cmd進階設定.Caption() == kShowAdvanced) {
        side.Cmd進階設定.SetCaption(kHideAdvanced);
        if (several_rows) ShowEnableBoxes(side, true);
        if (events_shown) ShowEventRows(side, true);
        side.Check顯示事件設定.Visible = true;
    } else {
        side.Cmd進階設定.SetCaption(kShowAdvanced);
        ShowEnableBoxes(side, false);
        if (!several_rows) {
            ShowEventRows(side, false);
            side.Check顯示事件設定.Visible = false;
        }
    }
    // The enable boxes may have appeared or gone, which can change the rows that count.
    Sub_UpdateNextButtonState(side);
}

void StrategyGroupPages::Sub_ToggleGroupSettingDisplay(StrategyGroupSide& side) {
    Sub_ShowGroupRowsByCheck(side.Check顯示群組設定, side.Cmd樣本設定, side.Label指向群組設定符號);
    // The common sample controls exist once and follow the long side's box alone.
    if (side.IsShort()) return;
    // Either every group carries its own sample or all share the common one of page 4.
    const bool common = side.Check顯示群組設定.Value() == 0;
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &Line分析樣本設定[0], &Line分析樣本設定[1], &Label分析樣本設定, &wizard_.ListNow(), &Cmd群組設定}) {
        control->Visible = common;
    }
}

void StrategyGroupPages::Check顯示事件設定_Click(StrategyGroupSide& side) {
    Sub_ShowGroupRowsByCheck(side.Check顯示事件設定, side.Cmd事件設定, side.Label指向進出設定符號);
    Sub_UpdateNextButtonState(side);
    MarkChanged();
}

void StrategyGroupPages::Check顯示群組設定_Click(StrategyGroupSide& side) {
    Sub_ToggleGroupSettingDisplay(side);
    if (!side.IsShort() && SeparateShortStrategies()) {
        // Setting the short box runs this same handler for the short side. The IsShort test stops
        // it there, so the value is not passed back and forth.
        Short.Check顯示群組設定.SetValue(side.Check顯示群組設定.Value());
    }
    MarkChanged();
}

void StrategyGroupPages::Check多空雙向使用的進出策略分離_Click() {
    const bool ticked = Check多空雙向使用的進出策略分離.Value() == 1;
    // With several groups the sample box depends on the advanced rows as well, so this handler
    // changes its visibility only when there is one group.
    if (Long.Combo進出策略可設定組數.Text() == "1") {
        for (StrategyGroupSide* side : {&Long, &Short}) {
            side->Check顯示群組設定.Visible = ticked;
            if (!ticked) side->Check顯示群組設定.SetValue(0);
        }
    }
    // Short strategies that have just become separate take over the long side's choice between own
    // samples and the common one.
    if (SeparateShortStrategies()) Short.Check顯示群組設定.SetValue(Long.Check顯示群組設定.Value());
    MarkChanged();
}

void StrategyGroupPages::Sub_EditStrategyCondition(const std::string& kind, int row, StrategyGroupSide& side,
                                                   const std::string& default_aspect) {
    StrategyGroupSet& groups = side.Groups;
    const auto i = static_cast<std::size_t>(row);
    // The three pointers start at the sell condition and are redirected for the other two kinds,
    // so any unknown `kind` edits the sell condition. They point into the side's own storage
    // across the chooser call; the groups must not be resized while it is open.
    std::string* id = &groups.SellConditionId[i];
    std::string* aspect = &groups.SellAspect[i];
    ui::CommandButton* button = &side.Cmd賣出條件設定[i];
    if (kind == "事件") {
        id = &groups.EventConditionId[i];
        aspect = &groups.EventAspect[i];
        button = &side.Cmd事件設定[i];
    } else if (kind == "買進") {
        id = &groups.BuyConditionId[i];
        aspect = &groups.BuyAspect[i];
        button = &side.Cmd買進條件設定[i];
    }
    ChooserExchange& chooser = Chooser();
    const std::string& sample_table = wizard_.Variables().SampleTable;
    // This field works both ways: it takes the kind to the chooser and brings back the text that
    // becomes the button's tooltip. ChooserSideOrNot likewise takes the aspect in and returns the
    // chosen one or "NOT".
    chooser.ChooserKindOrText = kind;
    chooser.ChooserConditionId = *id;
    chooser.ChooserToolTip = button->ToolTipText;
    chooser.ChooserSideOrNot = aspect->empty() ? default_aspect : *aspect;
    chooser.CurrentSampleTable = sample_table;
    ShowConditionChooser();
    // Written again so that the shared exchange holds the wizard's sample table whatever the
    // chooser left there.
    chooser.CurrentSampleTable = sample_table;
    if (chooser.ChooserConditionId == *id) return;  // no choice, or the condition the group has
    *id = chooser.ChooserConditionId;
    *aspect = chooser.ChooserSideOrNot;
    button->ToolTipText = chooser.ChooserKindOrText;
    Sub_UpdateNextButtonState(side);
    MarkChanged();
    // "NOT" means the group does without this condition: the aspect stays stored and the id is
    // emptied. For a buy or sell condition, the main test in Sub_UpdateNextButtonState accepts
    // that aspect in place of an id.
    if (chooser.ChooserSideOrNot == "NOT") id->clear();
}

void StrategyGroupPages::Sub_EditSampleSetting(std::string& sample) {
    catalogue::SampleMemberState& samples = catalogue::SampleMembers();
    // The selection is shared with the common sample, so it is lent to this group for the edit and
    // put back at the end. Without the restore, Cmd群組設定_Click would go on to use one group's
    // sample as the common one.
    const std::string kept = samples.GroupSampleSelection;
    samples.GroupSampleSelection = sample;
    wizard_.ScreenCodeList() =
        samples.GroupSampleSelection.empty() ? samples.GroupSampleSource : samples.GroupSampleSelection;
    // The sample dialog is the host program's; without one the selection stays the group's own.
    if (samples.GroupSampleSelection != SampleSettingBaseline) {
        sample = samples.GroupSampleSelection;
        MarkChanged();
    }
    samples.GroupSampleSelection = kept;
}

void StrategyGroupPages::Cmd群組設定_Click() {
    const catalogue::SampleMemberState& samples = catalogue::SampleMembers();
    std::string& codes = wizard_.ScreenCodeList();
    // The code list is set even when the handler then leaves early; only the refill of the list
    // view and the change mark are skipped. An empty selection falls back to the source.
    codes = samples.GroupSampleSelection.empty() ? samples.GroupSampleSource : samples.GroupSampleSelection;
    if (samples.GroupSampleSelection == SampleSettingBaseline) return;
    GFunStr_FillSampleListView(wizard_.ListNow(), codes, -1, wizard_.Variables().SampleTable, nullptr, "");
    MarkChanged();
}

// Enables Next when every counted group of the given side passes; the other side is not looked at.
// The loop stops at the first group that fails, and with no counted group the button stays
// disabled.
void StrategyGroupPages::Sub_UpdateNextButtonState(StrategyGroupSide& side) {
    const bool short_only = wizard_.Public().OperationMode == kShortOnly;
    const bool holding_days = wizard_.Cycle().Check設定個股持有天數.Value() == 1;
    const ui::CheckBox& show_event = side.Check顯示事件設定;
    const bool one_group = side.Combo進出策略可設定組數.Text() == "1";
    bool result = false;
    for (int row : side.CountedRows()) {
        const StrategyGroup group = side.Groups.Row(static_cast<std::size_t>(row));
        // The tick survives while the box is hidden, so visibility is tested too: a hidden box
        // asks for no event.
        const bool event_part = !show_event.Visible || show_event.Value() == 0 || !group.EventConditionId.empty();
        const bool main = event_part && (group.BuyAspect == "NOT" || !group.BuyConditionId.empty()) &&
                          (group.SellAspect == "NOT" || !group.SellConditionId.empty());
        // A group without its closing condition passes when the holding days close its positions.
        const bool fallback = short_only
                                  ? !group.SellConditionId.empty() && (!group.BuyConditionId.empty() || holding_days)
                                  : !group.BuyConditionId.empty() && (!group.SellConditionId.empty() || holding_days);
        result = main || fallback;
        if (!result || one_group) break;
    }
    wizard_.Cmd下一步().Enabled = result;
}

// Joins each member's values over the counted rows, in the order of Members(). With rows 0 and 2
// counted, the values a, b, c become "a|c". Position in the array identifies the text, so the
// order of Members() must not change without its readers.
std::array<std::string, 9> StrategyGroupPages::Fun_JoinEnabledGroupSettings(const StrategyGroupSide& side) const {
    std::array<std::string, 9> texts;
    const std::vector<int> rows = side.CountedRows();
    const auto members = side.Groups.Members();
    for (std::size_t m = 0; m < members.size(); ++m) {
        std::vector<std::string> values;
        for (int row : rows) values.push_back(members[m]->at(static_cast<std::size_t>(row)));
        texts[m] = vb::Join(values, "|");
    }
    // The two display flags take fixed places after the member texts, so Members() may fill no
    // more than places 0 to 6.
    texts[7] = side.Check顯示事件設定.Value() != 0 ? "True" : "False";
    texts[8] = side.Check顯示群組設定.Value() != 0 ? "True" : "False";
    return texts;
}

// Gives the same rows in the same order as Fun_JoinEnabledGroupSettings, as whole groups instead
// of joined texts.
std::vector<StrategyGroup> StrategyGroupPages::CountedGroups(const StrategyGroupSide& side) const {
    std::vector<StrategyGroup> groups;
    for (int row : side.CountedRows()) groups.push_back(side.Groups.Row(static_cast<std::size_t>(row)));
    return groups;
}

}  // namespace qv::wizard
