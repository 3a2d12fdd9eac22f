// Design state, load and shared handlers of Frm歷史報酬分析精靈.
#include "wizard/analysis_wizard.h"

#include <initializer_list>

#include "catalogue/catalogue_lookups.h"
#include "conditions/wizard_start_values.h"
#include "foundation/logs.h"
#include "foundation/request_context.h"
#include "foundation/settings_stores.h"
#include "platform/ui/control_errors.h"
#include "platform/vb/conversions.h"
#include "screening/screening_lists.h"
#include "wizard/form_helpers.h"
#include "wizard/trade_calc_dialog.h"
#include "wizard/trade_calc_exchange.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

constexpr const char* kPageNames[] = {"首頁",         "設定持股比例條件", "選擇買進條件",
                                      "選擇買進條件", "選擇期間股票條件", "歷史報酬分析報告"};
constexpr const char* kSystemScope = "\\系統的";
constexpr const char* kAllMonths = "01|02|03|04|05|06|07|08|09|10|11|12";

std::int16_t IntegerOf(const std::string& text) {
    return vb::CInt(vb::Variant(vb::Val(text)));
}

// Logs a use of a background request's identity in the user-scope tests.
void LogRequestIdentity(const std::string& what, const std::string& name) {
    foundation::Sub_Log("背景計算身分:" + what + "=" + name, foundation::Context().LogDir, 0);
}

}  // namespace

Frm歷史報酬分析精靈::Frm歷史報酬分析精靈() : Form("Frm歷史報酬分析精靈") {
    Caption = "決策報酬分析精靈";
    for (int i = 0; i < 6; ++i) pages_[static_cast<std::size_t>(i)].SetCaption(kPageNames[i]);
    cmd_back_.SetCaption("<上一步(&B)");
    cmd_back_.Enabled = false;
    cmd_next_.SetCaption(kNextCaption);
    cmd_leave_.SetCaption("離開(&E)");
    cmd_preview_.SetCaption(kExportCaption);
    cmd_preview_.Visible = false;
    cmd_chart_.SetCaption(kHedgeCaption);
    cmd_chart_.Visible = false;
    cmd_chart_.Click = [this] { Cmd顯示圖表_Click(); };
    check_copies_.SetCaption("建立多組買賣複本");
    check_copies_.Visible = false;

    ui::Frame& home = pages_[0];
    label9_.SetCaption("這個精靈會逐一步驟協助您完成決策報酬的分析，並產生報表提供您參考。");
    const char* mode_captions[] = {"作多(&B)", "作空(&S)", "多空雙向(&D)"};
    for (int i = 0; i < 3; ++i) {
        ui::OptionButton& option = option_mode_[static_cast<std::size_t>(i)];
        option.Container = &home;
        option.SetCaption(mode_captions[i]);
    }
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &label8_, &label9_, &image2_, &image3_, &combo_sample_names_, &combo_sample_ids_, &check_holding_ratio_,
             &check_turnover_cost_, &txt_turnover_cost_, &txt_fee_, &combo_return_rule_}) {
        control->Container = &home;
    }
    combo_sample_ids_.Visible = false;
    combo_sample_names_.KeyPress = [this](int& key_ascii) {
        auto key = static_cast<std::int16_t>(key_ascii);
        GSub_ComboKeyPress(combo_sample_names_, key);
        key_ascii = key;
    };
    check_holding_ratio_.SetCaption("設定持股比例(&Q)");
    txt_turnover_cost_.SetText("0.3");
    txt_fee_.SetText("0.1425");

    ui::Frame& period = pages_[4];
    list_now_.Container = &period;
    for (ui::TextBox& cap : txt_holding_caps_) {
        cap.Container = &period;
        cap.SetText("30");
    }

    ui::Frame& report = pages_[5];
    label29_.SetCaption("決策報酬分析報告");
    check_report_names_.SetCaption("匯出分析報表同時列出代號與名稱");
    cmd_suggest_.SetCaption("建議買賣個股");
    for (ui::Control* control :
         std::initializer_list<ui::Control*>{&label29_, &txt_report_, &check_report_names_, &cmd_suggest_}) {
        control->Container = &report;
    }
}

std::string& Frm歷史報酬分析精靈::ScreenCodeList() {
    return screening::Screening().ScreenCodeList;
}

std::string& Frm歷史報酬分析精靈::CandidateCodeList() {
    return screening::Screening().CandidateCodeList;
}

std::string& Frm歷史報酬分析精靈::WeightedScoreSql() {
    return screening::Screening().WeightedScoreSql;
}

std::string Frm歷史報酬分析精靈::UserScopeComputerName() const {
    if (public_.ResultWorkbookPath.empty()) return foundation::Context().ComputerName;
    LogRequestIdentity("RequestComputerName", request_computer_name_);
    return request_computer_name_;
}

std::string Frm歷史報酬分析精靈::UserScopeAdminName() const {
    if (public_.ResultWorkbookPath.empty()) return foundation::Context().AdminName;
    LogRequestIdentity("RequestAdminName", public_.RequestAdminName);
    return public_.RequestAdminName;
}

ui::Frame& Frm歷史報酬分析精靈::Frame歷史報酬分析精靈(int index) {
    if (index < 0 || index > 5) ui::RaiseControlError(340);
    return Touch(pages_[static_cast<std::size_t>(index)]);
}

ui::OptionButton& Frm歷史報酬分析精靈::Option多空選項(int index) {
    if (index < 0 || index > 2) ui::RaiseControlError(340);
    return Touch(option_mode_[static_cast<std::size_t>(index)]);
}

ui::TextBox& Frm歷史報酬分析精靈::Txt限制持股上限檔數(int index) {
    if (index < 0 || index > 1) ui::RaiseControlError(340);
    return Touch(txt_holding_caps_[static_cast<std::size_t>(index)]);
}

void Frm歷史報酬分析精靈::Form_Load() {
    variables_.SettingsLoading = -1;
    CopyOpeningValues();
    // The design captions only name the pages.
    for (ui::Frame& page : pages_) page.SetCaption("");
    const bool opened = variables_.OpenedSaved == -1;
    variables_.CurrentPage = opened ? 5 : 0;
    variables_.SaveCaption = opened && variables_.OpenedScope == kSystemScope ? kSaveAsCaption : kSaveCaption;
    ScreenCodeList().clear();
    variables_.OptionsGroupId = foundation::GFunStr_GetSysData("Drevona", "backtesting", "options", "");
    variables_.DayRecordTable = catalogue::FunStr_TableDefViewName("A048");
    variables_.NewDayRecordTable.clear();
    variables_.LongHoldingCap = IntegerOf(txt_holding_caps_[0].Text());
    variables_.ShortHoldingCap = IntegerOf(txt_holding_caps_[1].Text());
    variables_.DailyReturnOn = -1;
    variables_.AdjustedCloseOn = -1;
    variables_.HoldingRatioOn = 0;
    variables_.FirstActivation = -1;
    variables_.Money.StartCapital = 100;
    variables_.Money.WeightMethod = "3";
    variables_.SelectedMonths = kAllMonths;
    ShowPage(variables_.CurrentPage);
    variables_.SettingsLoading = 0;
}

void Frm歷史報酬分析精靈::CopyOpeningValues() {
    const conditions::WizardStartValues& start = conditions::WizardStart();
    const WizardOpening& opening = Opening();
    variables_.ModeLetter = start.WizardAnalysisKind == "B" ? "B" : "V";
    variables_.OpenedSaved = start.WizardStartFlag;
    variables_.OpenedScope = start.WizardStartText;
    variables_.OpenedTemporary = opening.WizardTemporaryFlag;
    variables_.OpenedName = opening.WizardConditionName;
    variables_.OpenedConditionId = opening.WizardConditionId;
    variables_.OpenedBold = opening.WizardConditionBold;
    variables_.OpenedColor = opening.WizardConditionColor;
}

void Frm歷史報酬分析精靈::ShowPage(int page) {
    for (int i = 0; i < 6; ++i) pages_[static_cast<std::size_t>(i)].Visible = i == page;
}

void Frm歷史報酬分析精靈::Cmd顯示圖表_Click() {
    // On the report page the button launches the hedge analysis of the back-test's results.
    if (cmd_chart_.Caption() == kHedgeCaption) return;
    Sub_ShowActualDecisionSettings();
}

void Frm歷史報酬分析精靈::Sub_ShowActualDecisionSettings() {
    MoneySimulationSettings& money = variables_.Money;
    TradeCalc() = {money.StartCapital,     money.WeightMethod,     money.WeightColumn,
                   money.AdjustPeriodKind, money.AdjustPeriodUnit, money.InventoryAdjustSpecifiedDays,
                   money.AdjustDayList,    money.AdjustMonthDay,   money.AdjustNonTradingRule};
    Frm買賣單預判模組::Default().Show(true);
    const TradeCalcExchange& back = TradeCalc();
    money = {back.TradeCalcStartAmount,      back.TradeCalcWeightMethod,     back.TradeCalcWeightColumn,
             back.TradeCalcAdjustPeriodKind, back.TradeCalcAdjustPeriodUnit, back.TradeCalcAdjustSpecifiedDays,
             back.TradeCalcAdjustDayList,    back.TradeCalcAdjustMonthDay,   back.TradeCalcNonTradingRule};
    public_.SettingsChanged = -1;
}

void SetBackgroundRequest(const std::string& workbook_path, const std::string& computer_name,
                          const std::string& admin_name) {
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    wizard.public_.ResultWorkbookPath = workbook_path;
    wizard.request_computer_name_ = computer_name;
    wizard.public_.RequestAdminName = admin_name;
    LogRequestIdentity("RequestComputerName", computer_name);
}

}  // namespace qv::wizard
