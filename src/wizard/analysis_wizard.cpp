// Design state, load and shared handlers of Frm歷史報酬分析精靈.
#include "wizard/analysis_wizard.h"

#include <initializer_list>

#include "backtest/report/hedge_analysis_launch.h"
#include "backtest/report/overall_trade_statistics.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/stock_list.h"
#include "conditions/table_combos.h"
#include "conditions/wizard_start_values.h"
#include "foundation/logs.h"
#include "foundation/request_context.h"
#include "foundation/settings_stores.h"
#include "platform/ui/control_errors.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "screening/screening_lists.h"
#include "wizard/box_numbers.h"
#include "wizard/condition_chooser.h"
#include "wizard/form_helpers.h"
#include "wizard/trade_calc_dialog.h"
#include "wizard/trade_calc_exchange.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_client_options.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_navigation.h"
#include "wizard/wizard_startup.h"

namespace qv::wizard {
namespace {

// Builds the wizard form, prepares it for a new or an opened decision, and answers for the
// identity it runs under. The constructor places the controls; Form_Load then copies the opening
// values into variables_, adapts the layout to the mode, fills the controls and shows the starting
// page. Later handlers work from variables_ and public_, while the screening lists live outside
// the form in screening::Screening(). SetBackgroundRequest and SetRunOwner write to the default
// instance and must run before the user-scope names are asked for, because those names switch on
// what the two functions leave there.
constexpr const char* kPageNames[] = {"首頁",         "設定持股比例條件", "選擇買進條件",
                                      "選擇買進條件", "選擇期間股票條件", "歷史報酬分析報告"};
// The escaped literal holds a single backslash. Form_Load compares the opened scope with it
// exactly, and a match selects kSaveAsCaption.
constexpr const char* kSystemScope = "\\系統的";
// Two-digit months joined by bars. Form_Load starts SelectedMonths with it, and the settings
// reader stores that list as it stands for period unit "2".
constexpr const char* kAllMonths = "01|02|03|04|05|06|07|08|09|10|11|12";

// Logs a use of a background request's identity in the user-scope tests.
void LogRequestIdentity(const std::string& what, const std::string& name) {
    foundation::Sub_Log("背景計算身分:" + what + "=" + name, foundation::Context().LogDir, 0);
}

}  // namespace

// Works on the members directly, not through the public accessors, whose Touch would load the form
// while it is still being built.
Frm歷史報酬分析精靈::Frm歷史報酬分析精靈() : Form("Frm歷史報酬分析精靈") {
    Caption = "決策報酬分析精靈";
    // The count 6 has to match both kPageNames and pages_; a page added to one of them needs the
    // others changed as well.
    for (int i = 0; i < 6; ++i) pages_[static_cast<std::size_t>(i)].SetCaption(kPageNames[i]);
    cmd_back_.SetCaption("<上一步(&B)");
    cmd_back_.Enabled = false;
    cmd_next_.SetCaption(kNextCaption);
    cmd_next_.Default = true;  // Enter goes on to the next step
    cmd_leave_.SetCaption("離開(&E)");
    cmd_preview_.SetCaption(kExportCaption);
    cmd_preview_.Visible = false;
    cmd_chart_.SetCaption(kHedgeCaption);
    cmd_chart_.Visible = false;
    cmd_chart_.Click = [this] { Cmd顯示圖表_Click(); };
    check_copies_.SetCaption("建立多組買賣複本");
    check_copies_.Visible = false;
    // Below the pages: the page's own commands on the left, Back, Next and Leave on the right, the copies
    // box on a row of its own.
    cmd_preview_.Move(120, 6855, 2100, 375);
    cmd_chart_.Move(2280, 6855, 2100, 375);
    cmd_back_.Move(4560, 6855, 1320, 375);
    cmd_next_.Move(5940, 6855, 1560, 375);
    cmd_leave_.Move(7860, 6855, 1320, 375);
    check_copies_.Move(120, 7320, 2400, 300);

    ui::Frame& home = pages_[0];
    label9_.SetCaption("這個精靈會逐一步驟協助您完成決策報酬的分析，並產生報表提供您參考。");
    // These controls are constructed with the form as parent. Setting Container ties them to page
    // 0, so ShowPage, which only toggles the frames, governs them too.
    for (ui::Control* control : std::initializer_list<ui::Control*>{&label8_, &label9_, &image2_, &image3_}) {
        control->Container = &home;
    }
    label8_.Move(240, 240, 8745, 420);
    label8_.FontSize = 14;
    label8_.FontBold = true;
    label9_.Move(240, 780, 8745, 300);
    label9_.WordWrap = true;
    // One of the two pictures shows, left of the choices.
    image2_.Move(240, 1320, 1440, 1440);
    image3_.Move(240, 1320, 1440, 1440);
    list_now_.Container = &pages_[4];
    list_now_.Move(6480, 600, 2625, 3000);
    cmd_advanced_.SetCaption(kWidenAdvancedCaption);
    cmd_advanced_.Container = &pages_[4];
    cmd_advanced_.Move(6480, 5580, 2625, 375);

    ui::Frame& report = pages_[5];
    label29_.SetCaption("決策報酬分析報告");
    cmd_suggest_.SetCaption("建議買賣個股");
    for (ui::Control* control : std::initializer_list<ui::Control*>{&label29_, &txt_report_, &cmd_suggest_}) {
        control->Container = &report;
    }
    label29_.Move(240, 240, 6000, 360);
    label29_.FontSize = 12;
    label29_.FontBold = true;
    txt_report_.Move(240, 720, 8745, 5340);
    txt_report_.MultiLine = true;
    cmd_suggest_.Move(7545, 6180, 1440, 375);
}

// Returns a reference into the shared screening state, so an assignment through it changes what
// other users of Screening() read. Form_Load empties this list.
std::string& Frm歷史報酬分析精靈::ScreenCodeList() {
    return screening::Screening().ScreenCodeList;
}

std::string& Frm歷史報酬分析精靈::CandidateCodeList() {
    return screening::Screening().CandidateCodeList;
}

std::string& Frm歷史報酬分析精靈::WeightedScoreSql() {
    return screening::Screening().WeightedScoreSql;
}

// The request's name applies when the wizard runs for an owner or a result workbook path is set.
// It is then returned even if empty; there is no fall back to this computer's name.
std::string Frm歷史報酬分析精靈::UserScopeComputerName() const {
    if (!runs_for_owner_ && public_.ResultWorkbookPath.empty()) return foundation::Context().ComputerName;
    LogRequestIdentity("RequestComputerName", request_computer_name_);
    return request_computer_name_;
}

// Uses the same test as UserScopeComputerName so that both names describe one identity. Change the
// two conditions together, or owners would be compared with a mixed pair.
std::string Frm歷史報酬分析精靈::UserScopeAdminName() const {
    if (!runs_for_owner_ && public_.ResultWorkbookPath.empty()) return foundation::Context().AdminName;
    LogRequestIdentity("RequestAdminName", public_.RequestAdminName);
    return public_.RequestAdminName;
}

// The range test comes before the cast because -1 converted to an unsigned index would become a
// huge number. It relies on RaiseControlError not returning.
ui::Frame& Frm歷史報酬分析精靈::Frame歷史報酬分析精靈(int index) {
    if (index < 0 || index > 5) ui::RaiseControlError(340);
    return Touch(pages_[static_cast<std::size_t>(index)]);
}

ui::OptionButton& Frm歷史報酬分析精靈::Option多空選項(int index) {
    if (index < 0 || index > 2) ui::RaiseControlError(340);
    return Options().Option多空選項[static_cast<std::size_t>(index)];
}

ui::TextBox& Frm歷史報酬分析精靈::Txt限制持股上限檔數(int index) {
    if (index < 0 || index > 1) ui::RaiseControlError(340);
    return Options().Txt限制持股上限檔數[static_cast<std::size_t>(index)];
}

// The order matters: opening values first, then the layout and page that depend on them, then the
// lists, then defaults or saved values, and last the steps that read the finished controls.
void Frm歷史報酬分析精靈::Form_Load() {
    WireWizardNavigation(*this);
    // Stays -1 until the last statement of the load, so code that tests it can tell start-up
    // changes from the user's.
    variables_.SettingsLoading = -1;
    Frm決策分析選條件::Install();
    // The design captions only name the pages.
    Sub_LayOutWizard(*this);
    // Must precede ApplyModeLayout, which reads ModeLetter, and the test of OpenedSaved below.
    CopyOpeningValues();
    ApplyModeLayout();
    const bool opened = variables_.OpenedSaved == -1;
    // A saved decision opens on its report, page 5; a new one starts on page 0. The frame itself
    // is shown only at the end of the load.
    variables_.CurrentPage = opened ? 5 : 0;
    variables_.SaveCaption = opened && variables_.OpenedScope == kSystemScope ? kSaveAsCaption : kSaveCaption;
    variables_.DayRecordTable = catalogue::FunStr_TableDefViewName("A048");
    variables_.NewDayRecordTable.clear();
    options_.Settings.ExportListsCodeAndName = 0;
    // The saved row is fetched here but applied further down, after the combos are filled and the
    // general start values set, so that those cannot overwrite it. For a new decision it stays
    // null.
    ado::RecordsetPtr saved_settings = opened ? FunRs_OpenSavedDecision(*this) : nullptr;
    LoadStockListOnce();
    options_.Sub_SetSampleTable(variables_.SampleTable);
    conditions::GFun_FillTableCombos(options_.Combo選擇代號表名稱, nullptr, &options_.Combo選擇代號表名稱對應qvmenuid,
                                     "B", variables_.SampleTable);
    variables_.LongSingleStockCap = 0;
    variables_.ShortSingleStockCap = 0;
    ScreenCodeList().clear();
    variables_.HoldingRatioOn = 0;
    variables_.LongHoldingCap = BoxInteger(options_.Txt限制持股上限檔數[0].Text());
    variables_.ShortHoldingCap = BoxInteger(options_.Txt限制持股上限檔數[1].Text());
    variables_.DailyReturnOn = -1;
    variables_.AdjustedCloseOn = -1;
    // This caption is also data: under a fixed ratio the settings reader takes the number from it,
    // so an untouched page stores "100".
    for (HoldingRatioSide* side : {&ratios_.Long, &ratios_.Short}) side->Label持股比例.SetCaption("100");
    variables_.Money.StartCapital = 100;
    variables_.Money.WeightMethod = "3";
    ratios_.Sub_LoadHoldingRatioConditions();
    cycle_.Combo這個月的第幾天.SetListIndex(0);
    variables_.SelectedMonths = kAllMonths;
    for (ui::ComboBox* combo : {&cycle_.Combo日曆種類, &cycle_.Combo日曆天數, &groups_.Long.Combo進出策略可設定組數,
                                &groups_.Short.Combo進出策略可設定組數}) {
        combo->SetListIndex(0);
    }
    if (!opened) SelectNewDecisionDefaults();
    if (opened) Sub_ShowOpenedDecision(*this, saved_settings);
    groups_.Sub_ResizeStrategyGroupArrays(2);
    // Runs after the saved decision is shown so the sliders follow its caps. A box reading "30"
    // sets the slider to 30, and an empty box gives 0 through Val.
    for (HoldingRatioSide* side : {&ratios_.Long, &ratios_.Short}) {
        side->Slider設定單一個股持股上限.SetValue(vb::CLng(vb::Val(side->Txt設定單一個股持股上限.Text())));
    }
    GFunStr_FillSampleListView(list_now_, "", -1, variables_.SampleTable, nullptr, "");
    Sub_ApplyOptionsGroup(*this);
    // Set late in the load so that the first Form_Activate resets SettingsChanged; a handler that
    // ran during the load may have set it.
    variables_.FirstActivation = -1;
    ShowPage(variables_.CurrentPage);
    variables_.SettingsLoading = 0;
}

// An empty code list counts as not loaded, so after a failed attempt the next form load tries
// again.
void Frm歷史報酬分析精靈::LoadStockListOnce() {
    // The default sample is the stock list, which the application loads before a wizard opens; on a thread
    // that never loaded it a new decision would list and screen no stock at all. Without a database the
    // wizard still opens, with an empty list (the failed query is in the error log).
    if (!catalogue::SampleMembers().AllStocksCodes.empty()) return;
    // Only vb::Error is absorbed here; another kind of exception still leaves Form_Load.
    try {
        catalogue::Sub_EnsureStockListLoaded();
    } catch (const vb::Error&) {
    }
}

void Frm歷史報酬分析精靈::Form_Unload(int& /*cancel*/) {
    backtest::TradeStatistics().StockDetailTempTableName.clear();
}

void Frm歷史報酬分析精靈::Form_Activate() {
    // Later activations stop here, so coming back to the window does not wipe the mark of the
    // user's edits.
    if (!variables_.FirstActivation) return;
    variables_.FirstActivation = 0;
    public_.SettingsChanged = 0;
}

// Mode B does not switch back on what the other branch disables or hides. The method therefore
// counts on a freshly built form and cannot be used to change modes on a loaded one.
void Frm歷史報酬分析精靈::ApplyModeLayout() {
    PeriodCyclePage& cycle = cycle_;
    const std::initializer_list<ui::Control*> holding_day_choices = {&cycle.Option設定個股持有天數_交易日,
                                                                     &cycle.Txt設定個股持有天數_交易日,
                                                                     &cycle.Option設定個股持有天數_日曆天,
                                                                     &cycle.Txt設定個股持有天數_日曆天,
                                                                     &cycle.Combo日曆種類,
                                                                     &cycle.Combo日曆天數};
    if (variables_.ModeLetter == "B") {
        Caption = "決策報酬分析精靈";
        label8_.SetCaption("歡迎使用決策報酬分析精靈");
        image2_.Visible = false;
        image3_.Visible = true;
        // The holding-day inputs follow their check box; a value other than 1 leaves all six
        // disabled.
        for (ui::Control* control : holding_day_choices) control->Enabled = cycle.Check設定個股持有天數.Value() == 1;
        return;
    }
    // The money simulation trades one side at a time, without ratios, caps, holding days or stops.
    Caption = "實際決策報酬分析精靈";
    label8_.SetCaption("歡迎使用實際決策報酬分析精靈");
    image2_.Visible = true;
    image3_.Visible = false;
    options_.Option多空選項[2].Enabled = false;
    ratios_.Check設定持股比例.Enabled = false;
    options_.Label7.Visible = false;
    options_.Combo投資組合的漲幅計算原則.Visible = false;
    for (ui::CheckBox& cap : options_.Check限制持股上限) cap.Enabled = false;
    options_.Label17.Enabled = false;
    options_.Label26.Enabled = false;
    cycle.Check設定個股持有天數.Enabled = false;
    for (ui::Control* control : holding_day_choices) control->Enabled = false;
    options_.Frame檢查停損停利.Visible = false;
}

void Frm歷史報酬分析精靈::SelectNewDecisionDefaults() {
    options_.Combo投資組合的漲幅計算原則.SetListIndex(0);
    // The guard is needed because index 0 does not exist in an empty list.
    if (cycle_.Combo計算週期方式_日曆天.ListCount() > 0) cycle_.Combo計算週期方式_日曆天.SetListIndex(0);
    options_.Combo買賣價位取用原則.SetListIndex(0);
    ratios_.Long.Option同時符合條件時取樣比例[0].SetValue(true);
    ratios_.Short.Option同時符合條件時取樣比例[0].SetValue(true);
    cycle_.Option日.SetValue(true);
    options_.Option多空選項[0].SetValue(true);
    ratios_.Option自訂.SetValue(true);
    cycle_.Option非交易日計算規則_取後一交易日買賣.SetValue(true);
    cycle_.Option計算週期方式_交易日.SetValue(true);
    // The default period: the user's number of days up to today.
    const double today = vb::CDbl(vb::Date());
    // Dates are handled as day numbers, so subtraction moves by whole days: with today at 45000
    // and a default of 30 days, the period starts at 44970.
    cycle_.DTPicker期間起.SetValue(today - ClientOptionsOfWizard().DefaultBacktestDays);
    cycle_.DTPicker期間迄.SetValue(today);
}

void Frm歷史報酬分析精靈::CopyOpeningValues() {
    const conditions::WizardStartValues& start = conditions::WizardStart();
    const WizardOpening& opening = Opening();
    // A start kind other than "B", an empty one included, becomes "V", so later code has just two
    // modes to tell apart.
    variables_.ModeLetter = start.WizardAnalysisKind == "B" ? "B" : "V";
    variables_.OpenedSaved = start.WizardStartFlag;
    variables_.OpenedScope = start.WizardStartText;
    variables_.OpenedTemporary = opening.WizardTemporaryFlag;
    variables_.OpenedName = opening.WizardConditionName;
    variables_.OpenedConditionId = opening.WizardConditionId;
    variables_.OpenedBold = opening.WizardConditionBold;
    variables_.OpenedColor = opening.WizardConditionColor;
}

// Leaves CurrentPage alone, so the caller keeps the two in step. An index outside 0 to 5 would
// hide all the pages.
void Frm歷史報酬分析精靈::ShowPage(int page) {
    for (int i = 0; i < 6; ++i) pages_[static_cast<std::size_t>(i)].Visible = i == page;
}

// The caption decides what a click does: kHedgeCaption launches the hedge analysis, and other text
// opens the money-simulation settings. Changing the caption elsewhere therefore changes the
// action.
void Frm歷史報酬分析精靈::Cmd顯示圖表_Click() {
    if (cmd_chart_.Caption() != kHedgeCaption) {
        Sub_ShowActualDecisionSettings();
        return;
    }
    // On the report page the button launches the hedge analysis of the decision's day records.
    Enabled = false;
    // The form is disabled around this call so that it takes no further clicks until the launch
    // returns.
    backtest::Sub_LaunchHedgeAnalysis({variables_.OpenedConditionId, variables_.DayRecordTable,
                                       variables_.NewDayRecordTable, variables_.RecomputeAnswer});
    Enabled = true;
}

void Frm歷史報酬分析精靈::Sub_ShowActualDecisionSettings() {
    MoneySimulationSettings& money = variables_.Money;
    // Filled by position, as is the copy back below. Both lists must keep the field order of their
    // structs, or a setting would land in its neighbour.
    TradeCalc() = {money.StartCapital,     money.WeightMethod,     money.WeightColumn,
                   money.AdjustPeriodKind, money.AdjustPeriodUnit, money.InventoryAdjustSpecifiedDays,
                   money.AdjustDayList,    money.AdjustMonthDay,   money.AdjustNonTradingRule};
    // The modal Show returns only once the dialog has closed, so the exchange read next holds what
    // the dialog left.
    Frm買賣單預判模組::Default().Show(true);
    const TradeCalcExchange& back = TradeCalc();
    money = {back.TradeCalcStartAmount,      back.TradeCalcWeightMethod,     back.TradeCalcWeightColumn,
             back.TradeCalcAdjustPeriodKind, back.TradeCalcAdjustPeriodUnit, back.TradeCalcAdjustSpecifiedDays,
             back.TradeCalcAdjustDayList,    back.TradeCalcAdjustMonthDay,   back.TradeCalcNonTradingRule};
    public_.SettingsChanged = -1;
}

// A non-empty path is what turns on the request's names in the user-scope methods; with an empty
// path, and no run owner set, they are stored but not used. The default instance is per thread and
// is dropped on unload, so call this on the thread that runs the wizard and again after an unload.
void SetBackgroundRequest(const std::string& workbook_path, const std::string& computer_name,
                          const std::string& admin_name) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.public_.ResultWorkbookPath = workbook_path;
    wizard.request_computer_name_ = computer_name;
    wizard.public_.RequestAdminName = admin_name;
    LogRequestIdentity("RequestComputerName", computer_name);
}

// Passes the current workbook path back in, which leaves it unchanged. The flag then makes the
// owner's names count even when that path is empty, and it stays set for the life of this
// instance.
void SetRunOwner(const std::string& computer_name, const std::string& admin_name) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    SetBackgroundRequest(wizard.public_.ResultWorkbookPath, computer_name, admin_name);
    wizard.runs_for_owner_ = true;
}

}  // namespace qv::wizard
