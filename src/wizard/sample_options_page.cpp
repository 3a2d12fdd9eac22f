// Layout, sample set-up and handlers of the wizard's sample, cost, cap and other option controls.
#include "wizard/sample_options_page.h"

#include <initializer_list>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "conditions/key_filter.h"
#include "foundation/ui_helpers.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/box_numbers.h"
#include "wizard/chooser_exchange.h"
#include "wizard/control_arrays.h"
#include "wizard/form_helpers.h"
#include "wizard/period_cycle_page.h"
#include "wizard/strategy_group_pages.h"

namespace qv::wizard {
namespace {

// Builds the sample, cost, cap and other option controls on three wizard pages and turns each
// click or edit into saved settings. The constructor lays the controls out, places them and only
// then wires the handlers, which write to Settings or to the wizard's own variables and mostly end
// in MarkChanged. Picking another sample table is the widest path: it refills the sample list,
// then Sub_SetSampleTable switches controls on or off, looks up the sample's views and columns and
// rebuilds the principle lists. Because handlers also run when code sets a control, one handler
// can set off another, and the order of such calls matters.
constexpr const char* kRandom = "隨機";
// Values stored as the operation mode, in the order of Option多空選項. The restore of a saved decision
// compares the mode with these exact texts, so they stay apart from the captions, which carry
// access keys.
constexpr const char* kModes[] = {"作多", "作空", "多空雙向"};

// The filter gets each typed key and its answer replaces the key. `kind` is captured as a bare
// pointer, so it must outlive the box, as a string literal does.
void FilterKeys(ui::TextBox& box, const char* kind) {
    box.KeyPress = [kind](int& key_ascii) {
        key_ascii = conditions::GFun_FilterKeyAscii(static_cast<std::int16_t>(key_ascii), kind);
    };
}

// The handler keeps a reference to the box, so the box must stay at its address as long as the
// handler can run; the callers pass members of the page.
void SelectAllOnFocus(ui::TextBox& box) {
    box.GotFocus = [&box] { foundation::GSub_SelectAllText(box); };
}

// Settings hold truth values as -1 and 0, while a check box reports 1 when ticked; a value other
// than 1 counts as off.
std::int16_t Flag(const ui::CheckBox& box) {
    return box.Value() == 1 ? -1 : 0;
}

}  // namespace

// WireHandlers comes last so that the starting texts and ticks set by LayOut run none of this
// page's handlers: they neither mark the settings as changed nor reach into the wizard's other
// pages.
SampleOptionsPage::SampleOptionsPage(Frm歷史報酬分析精靈& wizard, ui::Frame& home_page, ui::Frame& period_page,
                                     ui::Frame& report_page)
    : Label操作方式(&wizard, "Label操作方式"),
      Option多空選項(ControlArray<ui::OptionButton, 3>(&wizard, "Option多空選項")),
      Combo選擇代號表名稱(&wizard, "Combo選擇代號表名稱"),
      Combo選擇代號表名稱對應qvmenuid(&wizard, "Combo選擇代號表名稱對應qvmenuid"),
      Check計算週轉一次交易成本(&wizard, "Check計算週轉一次交易成本"),
      Txt計算週轉一次交易成本(&wizard, "Txt計算週轉一次交易成本"),
      Txt交易手續費(&wizard, "Txt交易手續費"),
      Label交易成本(ControlArray<ui::Label, 4>(&wizard, "Label交易成本")),
      Label7(&wizard, "Label7"),
      Combo投資組合的漲幅計算原則(&wizard, "Combo投資組合的漲幅計算原則"),
      Label持股總數設定(&wizard, "Label持股總數設定"),
      Check限制持股上限(ControlArray<ui::CheckBox, 2>(&wizard, "Check限制持股上限")),
      Txt限制持股上限檔數(ControlArray<ui::TextBox, 2>(&wizard, "Txt限制持股上限檔數")),
      Label17(&wizard, "Label17"),
      Label26(&wizard, "Label26"),
      Frame選股原則(ControlArray<ui::Frame, 2>(&wizard, "Frame選股原則")),
      Label選股原則(ControlArray<ui::Label, 2>(&wizard, "Label選股原則")),
      Combo選股原則(ControlArray<ui::ComboBox, 2>(&wizard, "Combo選股原則")),
      Option選股原則_作多(ControlArray<ui::OptionButton, 2>(&wizard, "Option選股原則_作多")),
      Option選股原則_作空(ControlArray<ui::OptionButton, 2>(&wizard, "Option選股原則_作空")),
      Label買賣價位取用原則(&wizard, "Label買賣價位取用原則"),
      Combo買賣價位取用原則(&wizard, "Combo買賣價位取用原則"),
      Frame檢查停損停利(&wizard, "Frame檢查停損停利"),
      Check停損利(ControlArray<ui::CheckBox, 2>(&wizard, "Check停損利")),
      Txt停損利(ControlArray<ui::TextBox, 2>(&wizard, "Txt停損利")),
      Label停損利(ControlArray<ui::Label, 2>(&wizard, "Label停損利")),
      Check是否逐日計算報酬(&wizard, "Check是否逐日計算報酬"),
      Check套用還權後日收盤(&wizard, "Check套用還權後日收盤"),
      Check目前已下市列入回測(&wizard, "Check目前已下市列入回測"),
      Check是否排除一價到底的股票(&wizard, "Check是否排除一價到底的股票"),
      Check是否排除無交易價的股票(&wizard, "Check是否排除無交易價的股票"),
      Check預覽報表同時列出股票代號與股票名稱(&wizard, "Check預覽報表同時列出股票代號與股票名稱"),
      wizard_(wizard) {
    LayOut(home_page, period_page, report_page);
    Place();
    WireHandlers();
}

// Sets each control's container, caption and starting value. What later code looks up by position,
// such as the rule lists and the principle lists, gets its order here.
void SampleOptionsPage::LayOut(ui::Frame& home_page, ui::Frame& period_page, ui::Frame& report_page) {
    const char* mode_captions[] = {"作多(&B)", "作空(&S)", "多空雙向(&D)"};
    for (std::size_t i = 0; i < Option多空選項.size(); ++i) {
        Option多空選項[i].Container = &home_page;
        Option多空選項[i].SetCaption(mode_captions[i]);
    }
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &Label操作方式, &Combo選擇代號表名稱, &Combo選擇代號表名稱對應qvmenuid, &Check計算週轉一次交易成本,
             &Txt計算週轉一次交易成本, &Txt交易手續費, &Label7, &Combo投資組合的漲幅計算原則}) {
        control->Container = &home_page;
    }
    Label操作方式.SetCaption("請選擇您的操作方式：");
    Check計算週轉一次交易成本.SetCaption("計算週轉一次交易成本:");
    // Together with the two text boxes these read "稅: 0.3 % + 手續費: 0.1425 %"; Place puts the boxes
    // after the first and the third label.
    const char* cost_captions[] = {"稅:", "% +", "手續費:", "%"};
    for (std::size_t i = 0; i < Label交易成本.size(); ++i) {
        Label交易成本[i].Container = &home_page;
        Label交易成本[i].SetCaption(cost_captions[i]);
    }
    Label7.SetCaption("投資組合的漲幅計算原則:");
    // Style 2 allows picking only, no typing. This list stays hidden and runs parallel to the
    // visible one: entry n holds the code of the sample named in entry n there, so both must be
    // filled in the same order.
    Combo選擇代號表名稱對應qvmenuid.Style = 2;
    Combo選擇代號表名稱對應qvmenuid.Visible = false;
    // RestoreCosts writes the same two default texts when a saved decision has no costs; keep both
    // places in step.
    Txt計算週轉一次交易成本.SetText("0.3");
    Txt交易手續費.SetText("0.1425");
    Combo投資組合的漲幅計算原則.Style = 2;
    // The order is a contract: the Click handler stores "1" for entry 0 and "2" otherwise, and the
    // restore selects entry 1 for a saved "2".
    for (const char* rule : {"個股相同權重", "依市值比重計算權重"}) Combo投資組合的漲幅計算原則.AddItem(rule);
    Label持股總數設定.Container = &period_page;
    Label持股總數設定.SetCaption("持股總數設定");
    const char* cap_captions[] = {"作多持股上限", "作空持股上限"};
    ui::Label* cap_units[] = {&Label17, &Label26};
    for (int side = 0; side < 2; ++side) {
        const auto i = static_cast<std::size_t>(side);
        for (ui::Control* control : std::initializer_list<ui::Control*>{&Check限制持股上限[i], &Txt限制持股上限檔數[i],
                                                                        cap_units[i], &Frame選股原則[i]}) {
            control->Container = &period_page;
        }
        cap_units[i]->SetCaption("檔");
        Label選股原則[i].Container = &Frame選股原則[i];
        Label選股原則[i].SetCaption("選股原則");
        Check限制持股上限[i].SetCaption(cap_captions[i]);
        Txt限制持股上限檔數[i].SetText("30");
        // The cap starts unticked, so its count cannot be edited until
        // Sub_ToggleHoldingCapControls enables it.
        Txt限制持股上限檔數[i].Enabled = false;
        Frame選股原則[i].BorderStyle = 0;
        Combo選股原則[i].Container = &Frame選股原則[i];
        Combo選股原則[i].Style = 2;
        // These entries serve until Sub_FillSelectionPrincipleCombos replaces them. The random
        // entry must stand first, because ticking a cap selects entry 0 and stores the random
        // principle.
        for (const char* item : {kRandom, "收盤價", "總市值(億)", "成交量", "股本(百萬)", "本益比"}) {
            Combo選股原則[i].AddItem(item);
        }
        std::array<ui::OptionButton, 2>& order = OrderOptions(side);
        for (std::size_t o = 0; o < order.size(); ++o) {
            order[o].Container = &Frame選股原則[i];
            order[o].SetCaption(o == 0 ? "高" : "低");
        }
        order[0].SetValue(true);
    }
    Label買賣價位取用原則.Container = &period_page;
    Label買賣價位取用原則.SetCaption("買賣價位取用原則");
    Combo買賣價位取用原則.Container = &period_page;
    Combo買賣價位取用原則.Style = 2;
    // Entry 1 is saved as "2" and the restore maps it back, so a new rule cannot simply be put in
    // between.
    for (const char* rule : {"當日收盤價", "隔日開盤價"}) Combo買賣價位取用原則.AddItem(rule);
    Frame檢查停損停利.Container = &period_page;
    Frame檢查停損停利.SetCaption("檢查停損停利");
    const char* stop_captions[] = {"停利", "停損"};
    for (std::size_t i = 0; i < Check停損利.size(); ++i) {
        Check停損利[i].Container = &Frame檢查停損停利;
        Check停損利[i].SetCaption(stop_captions[i]);
        Txt停損利[i].Container = &Frame檢查停損停利;
        Txt停損利[i].SetText("15");
        Txt停損利[i].Enabled = false;
        Label停損利[i].Container = &Frame檢查停損停利;
        Label停損利[i].SetCaption("%");
    }
    const std::pair<ui::CheckBox*, const char*> boxes[] = {{&Check是否逐日計算報酬, "是否逐日計算報酬"},
                                                           {&Check套用還權後日收盤, "套用還權後日收盤計算漲跌"},
                                                           {&Check目前已下市列入回測, "目前已下市列入回測"},
                                                           {&Check是否排除一價到底的股票, "排除一價到底的股票"},
                                                           {&Check是否排除無交易價的股票, "排除無交易價的股票"}};
    for (const auto& [box, caption] : boxes) {
        box->Container = &period_page;
        box->SetCaption(caption);
    }
    Check是否逐日計算報酬.SetValue(1);
    Check套用還權後日收盤.SetValue(1);
    Check預覽報表同時列出股票代號與股票名稱.Container = &report_page;
    Check預覽報表同時列出股票代號與股票名稱.SetCaption("匯出分析報表同時列出代號與名稱");
}

// Positions count from the control's own container. That is why the controls inside the two
// principle frames get the same coordinates for both sides, while the frames themselves stand at
// different heights.
void SampleOptionsPage::Place() {
    // Page 0, right of the welcome picture: the mode, the sample, the ratio box, the costs and the rule.
    Label操作方式.Move(1920, 1320, 3000, 255);
    // The left edges come to 2160, 3480 and 4800; the third button is wider for its longer
    // caption.
    for (std::size_t i = 0; i < Option多空選項.size(); ++i) {
        Option多空選項[i].Move(2160 + static_cast<int>(i) * 1320, 1680, i == 2 ? 1800 : 1200, 300);
    }
    Combo選擇代號表名稱.Move(1920, 2160, 3000, 300);
    Combo選擇代號表名稱對應qvmenuid.Move(1920, 2160, 3000, 300);
    Check計算週轉一次交易成本.Move(1920, 3120, 2400, 300);
    Label交易成本[0].Move(4380, 3150, 360, 255);
    Txt計算週轉一次交易成本.Move(4740, 3120, 720, 300);
    Label交易成本[1].Move(5520, 3150, 480, 255);
    Label交易成本[2].Move(6060, 3150, 720, 255);
    Txt交易手續費.Move(6780, 3120, 900, 300);
    Label交易成本[3].Move(7740, 3150, 240, 255);
    Label7.Move(1920, 3660, 3000, 255);
    Combo投資組合的漲幅計算原則.Move(1920, 3960, 2400, 300);
    // Page 4's advanced part: the caps with their selection principle, the price rule, the stops and the
    // exclusions, in one column right of the narrow page's edge.
    constexpr int kColumn = 9345;
    Label持股總數設定.Move(kColumn, 240, 2400, 255);
    ui::Label* cap_units[] = {&Label17, &Label26};
    for (std::size_t i = 0; i < 2; ++i) {
        // The rows start at 600 and 1440. The first side's principle frame runs from 960 to 1320,
        // which leaves 120 before the second row; a taller frame needs a larger step than 840.
        const int top = 600 + static_cast<int>(i) * 840;
        Check限制持股上限[i].Move(kColumn, top, 1680, 300);
        Txt限制持股上限檔數[i].Move(kColumn + 1740, top, 720, 300);
        cap_units[i]->Move(kColumn + 2520, top + 30, 300, 255);
        Frame選股原則[i].Move(kColumn + 240, top + 360, 4200, 360);
        Label選股原則[i].Move(0, 45, 900, 255);
        Combo選股原則[i].Move(960, 0, 1800, 300);
        std::array<ui::OptionButton, 2>& order = OrderOptions(static_cast<int>(i));
        order[0].Move(2880, 0, 600, 300);
        order[1].Move(3540, 0, 600, 300);
    }
    Label買賣價位取用原則.Move(kColumn, 2340, 1800, 255);
    Combo買賣價位取用原則.Move(kColumn + 1860, 2280, 1800, 300);
    Frame檢查停損停利.Move(kColumn, 2760, 4440, 780);
    for (std::size_t i = 0; i < Check停損利.size(); ++i) {
        // Left edges 120 and 2280; the second group ends at 2280 + 1680 + 240 = 4200, inside the
        // frame's width of 4440.
        const int left = 120 + static_cast<int>(i) * 2160;
        Check停損利[i].Move(left, 330, 840, 300);
        Txt停損利[i].Move(left + 900, 330, 720, 300);
        Label停損利[i].Move(left + 1680, 360, 240, 255);
    }
    ui::CheckBox* boxes[] = {&Check是否逐日計算報酬, &Check套用還權後日收盤, &Check目前已下市列入回測,
                             &Check是否排除一價到底的股票, &Check是否排除無交易價的股票};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        // Tops run from 3720 to 5160 in steps of 360, starting below the stop frame, which ends at
        // 3540.
        boxes[i]->Move(kColumn, 3720 + static_cast<int>(i) * 360, 4440, 300);
    }
    // Page 5, below the report.
    Check預覽報表同時列出股票代號與股票名稱.Move(240, 6240, 3600, 300);
}

// The handlers capture `this`, so the page must not move once they are wired. They also run for
// values set by code, so a restore passes through them as a user's click does.
void SampleOptionsPage::WireHandlers() {
    for (std::size_t i = 0; i < Option多空選項.size(); ++i) {
        Option多空選項[i].Click = [this, i] {
            wizard_.Public().OperationMode = kModes[i];
            // Separate entry and exit strategies for each side only make sense when both sides are
            // traded, so the box shows for the third mode alone.
            wizard_.Groups().Check多空雙向使用的進出策略分離.Visible = i == 2;
            MarkChanged();
        };
    }
    Combo選擇代號表名稱.Click = [this] { Combo選擇代號表名稱_Click(); };
    Combo選擇代號表名稱.KeyPress = [this](int& key_ascii) {
        // The helper works on a 16-bit key and may change it, so the key goes through a local copy
        // and is written back for the control to use.
        auto key = static_cast<std::int16_t>(key_ascii);
        GSub_ComboKeyPress(Combo選擇代號表名稱, key);
        key_ascii = key;
    };
    // The texts' changes run the cost box's handler, so the costs follow the typing while it is ticked.
    Check計算週轉一次交易成本.Click = [this] { Check計算週轉一次交易成本_Click(); };
    Txt計算週轉一次交易成本.Change = [this] { Check計算週轉一次交易成本_Click(); };
    Txt交易手續費.Change = [this] { Check計算週轉一次交易成本_Click(); };
    FilterKeys(Txt計算週轉一次交易成本, "正小數");
    SelectAllOnFocus(Txt計算週轉一次交易成本);
    SelectAllOnFocus(Txt交易手續費);
    Combo投資組合的漲幅計算原則.Click = [this] {
        // Sub_SetSampleTable relies on this handler: selecting entry 0 there stores "1", equal
        // weights, for a sample that offers no choice.
        Settings.投資組合的漲幅計算原則 = Combo投資組合的漲幅計算原則.ListIndex() == 0 ? "1" : "2";
        MarkChanged();
    };
    Combo買賣價位取用原則.Click = [this] {
        Settings.買賣價位取用原則 = Combo買賣價位取用原則.ListIndex() == 1 ? "2" : "1";
        MarkChanged();
    };
    WireCapSide(0);
    WireCapSide(1);
    for (std::size_t i = 0; i < Check停損利.size(); ++i) {
        Check停損利[i].Click = [this, i] {
            // Only the box's editability follows the tick. Flag and amount stay in the controls
            // and are not copied to Settings here.
            Txt停損利[i].Enabled = Check停損利[i].Value() == 1;
            MarkChanged();
        };
        Txt停損利[i].Change = [this] { MarkChanged(); };
        SelectAllOnFocus(Txt停損利[i]);
    }
    Check是否逐日計算報酬.Click = [this] {
        wizard_.Variables().DailyReturnOn = Flag(Check是否逐日計算報酬);
        MarkChanged();
    };
    Check套用還權後日收盤.Click = [this] {
        wizard_.Variables().AdjustedCloseOn = Flag(Check套用還權後日收盤);
        MarkChanged();
    };
    // These three boxes have no copy in Settings or the variables; the control itself holds the
    // state, and the click only marks the change.
    Check目前已下市列入回測.Click = [this] { MarkChanged(); };
    Check是否排除一價到底的股票.Click = [this] { MarkChanged(); };
    Check是否排除無交易價的股票.Click = [this] { MarkChanged(); };
    // A report option, not a setting of the decision.
    Check預覽報表同時列出股票代號與股票名稱.Click = [this] {
        Settings.ExportListsCodeAndName = Flag(Check預覽報表同時列出股票代號與股票名稱);
    };
}

// Wires one side's cap, 0 long or 1 short. Side and index are captured by value, since the
// handlers run long after this call has returned.
void SampleOptionsPage::WireCapSide(int side) {
    const auto i = static_cast<std::size_t>(side);
    Check限制持股上限[i].Click = [this, side] {
        Sub_ToggleHoldingCapControls(side);
        MarkChanged();
    };
    // The count goes to the wizard's variables, not to Settings.Caps, which holds only the switch,
    // the principle and the order.
    Txt限制持股上限檔數[i].Change = [this, side, i] {
        WizardFormVariables& variables = wizard_.Variables();
        (side == 0 ? variables.LongHoldingCap : variables.ShortHoldingCap) = BoxInteger(Txt限制持股上限檔數[i].Text());
        MarkChanged();
    };
    FilterKeys(Txt限制持股上限檔數[i], "純數字");
    SelectAllOnFocus(Txt限制持股上限檔數[i]);
    Combo選股原則[i].Click = [this, side] {
        Sub_ReadSelectionPrinciple(side);
        MarkChanged();
    };
    std::array<ui::OptionButton, 2>& order = OrderOptions(side);
    for (std::size_t o = 0; o < order.size(); ++o) {
        order[o].Click = [this, i, o] {
            // An empty order stands for low first. The restore reads any non-empty saved order as
            // high first, so the low case must stay empty.
            Settings.Caps[i].Order = o == 0 ? "Desc" : "";
            MarkChanged();
        };
    }
}

// Returns the live controls, not copies, so callers can wire, move and set them through the
// result.
std::array<ui::OptionButton, 2>& SampleOptionsPage::OrderOptions(int side) {
    return side == 0 ? Option選股原則_作多 : Option選股原則_作空;
}

void SampleOptionsPage::MarkChanged() {
    wizard_.Public().SettingsChanged = -1;
}

void SampleOptionsPage::Combo選擇代號表名稱_Click() {
    const int index = Combo選擇代號表名稱.ListIndex();
    // Nothing selected gives -1, and the hidden list may be shorter than the visible one; in both
    // cases there is no code to read.
    if (index < 0 || index >= Combo選擇代號表名稱對應qvmenuid.ListCount()) return;
    const std::string& code = Combo選擇代號表名稱對應qvmenuid.List(index);
    std::string& current = Chooser().CurrentSampleTable;
    // The default list is kept as an empty text: picking "B001" stores "", picking another code
    // stores that code.
    current = code == "B001" ? "" : code;
    std::string& sample_table = wizard_.Variables().SampleTable;
    // Picking the table already in use ends here, so its lists and dependent controls are not set
    // up again.
    if (current == sample_table) return;
    GFunStr_FillSampleListView(wizard_.ListNow(), "", -1, current, nullptr, "");
    // `current` refers to state shared with the chooser; the copy keeps the choice fixed while the
    // set-up below runs.
    const std::string chosen = current;
    Sub_SetSampleTable(chosen);
    // Written last: during the set-up the variable still names the previous table, and if the
    // set-up throws, picking the same sample again is not skipped by the comparison above.
    sample_table = chosen;
}

// Two forms of the table are in use: `table` has "B001" in place of the empty text for the
// catalogue lookups, while the calendar rules get the original, because they recognise the default
// list by its empty code.
void SampleOptionsPage::Sub_SetSampleTable(const std::string& sample_table) {
    const bool default_list = sample_table.empty();
    const std::string table = default_list ? "B001" : sample_table;
    const bool returns_backtest = wizard_.Variables().ModeLetter == "B";
    ui::CheckBox& daily_stop_check = wizard_.Cycle().Check是否逐日檢查停損停利;
    if (default_list) {
        Settings.SampleCodeColumn = "股票代號";
        Combo投資組合的漲幅計算原則.Enabled = true;
        Check目前已下市列入回測.Visible = true;
        // Outside mode "B" these four controls keep the state they had; the default list switches
        // them on only for the back-test of returns.
        if (returns_backtest) {
            daily_stop_check.Visible = true;
            Frame檢查停損停利.Visible = true;
            Combo買賣價位取用原則.Enabled = true;
            Check是否排除一價到底的股票.Enabled = true;
        }
    } else {
        Settings.SampleCodeColumn = catalogue::FunStr_CodeColumn(table);
        Combo投資組合的漲幅計算原則.Enabled = false;
        // Selecting entry 0 runs the list's Click handler, so the stored rule becomes "1" along
        // with the display, although the user can no longer change it.
        if (Combo投資組合的漲幅計算原則.ListCount() > 0) Combo投資組合的漲幅計算原則.SetListIndex(0);
        daily_stop_check.Visible = true;
        Check目前已下市列入回測.Visible = true;
        Frame檢查停損停利.Visible = true;
        Combo買賣價位取用原則.Enabled = false;
        Check是否排除一價到底的股票.Enabled = false;
    }
    // The lookups go in two steps: the table gives its daily id, and that id gives the view and
    // the index stock. The change column is looked up by the table itself.
    const std::string daily = catalogue::FunStr_TableDefDailyQvMenuId(table);
    Settings.SampleDailyView = catalogue::FunStr_TableDefViewName(daily);
    Settings.SampleIndexStock = catalogue::FunStr_TableDefIndexStock(daily);
    Settings.SampleChangeColumn = catalogue::FunStr_TableDefDailyChangeCol(table);
    wizard_.Cycle().Sub_FillCalendarPeriodCombo(sample_table);
    // Must come before the price column is read below, which takes its value from the refilled
    // list.
    Sub_FillSelectionPrincipleCombos(table);
    // Uses the daily view looked up above, so it cannot move ahead of that lookup.
    Settings.SampleQuoteTable = default_list ? "sysdbasereQuote" : Settings.SampleDailyView;
    Settings.SampleQuoteCodeColumn = default_list ? "股票代號" : "代號";
    // Entry 0 is the random principle, so entry 1 is the sample's first daily column: from
    // "收盤價|成交量" the list is 隨機, 收盤價, 成交量 and the price column 收盤價. With fewer than two entries the
    // fixed name is used.
    Settings.SamplePriceColumn = Combo選股原則[0].ListCount() >= 2 ? Combo選股原則[0].List(1) : "收盤價";
}

// Both sides get the same list, split from one "|"-separated text. Random is added first, which
// both the cap toggle and the price column lookup depend on.
void SampleOptionsPage::Sub_FillSelectionPrincipleCombos(const std::string& table) {
    const std::vector<std::string> columns = vb::Split(catalogue::FunStr_TableDefDailyOtherCol(table), "|");
    for (ui::ComboBox& combo : Combo選股原則) {
        combo.Clear();
        combo.AddItem(kRandom);
        for (const std::string& column : columns) combo.AddItem(column);
    }
}

void SampleOptionsPage::Check計算週轉一次交易成本_Click() {
    // RestoreCosts writes both costs from the record and then sets the box and the texts. Without
    // this exit, each of those steps would run the handler, overwrite the costs with half-restored
    // texts and mark a change.
    if (wizard_.Variables().SettingsLoading) return;
    const bool ticked = Check計算週轉一次交易成本.Value() == 1;
    // Val reads the leading number and gives 0 for an empty text. Unticking stores 0 for both
    // costs but leaves the texts in place, so ticking again brings them back; a sum of 0 is what
    // the restore shows as unticked.
    Settings.週轉一次交易成本 = ticked ? vb::CSng(vb::Val(Txt計算週轉一次交易成本.Text())) : 0.0F;
    Settings.交易手續費 = ticked ? vb::CSng(vb::Val(Txt交易手續費.Text())) : 0.0F;
    MarkChanged();
}

// Ticking always starts again from the random principle, so a restore must tick the box before it
// selects the saved one. Unticking hides the frame and disables the count, but the principle and
// order stay stored.
void SampleOptionsPage::Sub_ToggleHoldingCapControls(int side) {
    const auto i = static_cast<std::size_t>(side);
    HoldingCapSettings& cap = Settings.Caps[i];
    const bool ticked = Check限制持股上限[i].Value() == 1;
    cap.CapOn = ticked ? -1 : 0;
    Txt限制持股上限檔數[i].Enabled = ticked;
    Frame選股原則[i].Visible = ticked;
    if (!ticked) return;
    // The selection runs Sub_ReadSelectionPrinciple, which hides the high and low buttons for
    // random. The direct assignment after it covers an empty list, where no selection is made.
    if (Combo選股原則[i].ListCount() > 0) Combo選股原則[i].SetListIndex(0);
    cap.Principle = kRandom;
}

// Each newly picked field starts with high first, so a saved order has to be applied after the
// principle, as the restore does. For random the stored order is left as it was and the buttons
// are hidden.
void SampleOptionsPage::Sub_ReadSelectionPrinciple(int side) {
    const auto i = static_cast<std::size_t>(side);
    HoldingCapSettings& cap = Settings.Caps[i];
    cap.Principle = Combo選股原則[i].Text();
    std::array<ui::OptionButton, 2>& order = OrderOptions(side);
    const bool ordered = cap.Principle != kRandom;
    if (ordered) {
        // Set directly as well as through the button, so the order is right even if the high
        // button was already chosen and raises no Click.
        cap.Order = "Desc";
        order[0].SetValue(true);
    }
    for (ui::OptionButton& option : order) option.Visible = ordered;
}

}  // namespace qv::wizard
