// Start-up steps of the analysis wizard that depend on the opened decision and the options group.
#include "wizard/wizard_startup.h"

#include <initializer_list>
#include <string>

#include "backtest/records/background_status.h"
#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "foundation/date_texts.h"
#include "foundation/query_runner.h"
#include "foundation/settings_stores.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/cycle_controls.h"
#include "wizard/settings_restore.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr long kRed = ui::Rgb(255, 0, 0);

// A column of the options group's row that holds True; Null and anything that is no truth value do not.
bool HoldsTrue(ado::Recordset& row, const char* column) {
    const vb::Variant value = row.Fields(column).Value();
    if (vb::IsNull(value) || value.IsEmpty()) return false;
    try {
        return vb::CBool(value);
    } catch (const vb::Error&) {
        return false;
    }
}

// Whether the comma-separated rights list has the item (letters compared without case).
bool HasRight(const std::string& rights, const std::string& item) {
    for (const std::string& right : vb::Split(rights, ",")) {
        if (vb::TextEqual(right, item)) return true;
    }
    return false;
}

void ShowRedReport(Frm歷史報酬分析精靈& wizard, const std::string& text) {
    ui::TextBox& report = wizard.Txt歷史報酬分析報告();
    report.SetText(text);
    report.ForeColor = kRed;
    report.FontSize = 18;
}

// Each control's Enabled is the lock; the first decides and the others follow it.
void Lock(std::initializer_list<ui::Control*> controls, bool allowed) {
    for (ui::Control* control : controls) control->Enabled = allowed;
}

void ApplyLocks(Frm歷史報酬分析精靈& wizard, ado::Recordset& row) {
    SampleOptionsPage& options = wizard.Options();
    PeriodCyclePage& cycle = wizard.Cycle();
    StrategyGroupSide& groups = wizard.Groups().Long;
    Lock({&options.Option多空選項[0], &options.Option多空選項[1], &options.Option多空選項[2]},
         HoldsTrue(row, "能操作方式"));
    Lock({&wizard.Check設定持股比例()}, HoldsTrue(row, "能設定持股比例"));
    Lock({&options.Check計算週轉一次交易成本, &options.Txt計算週轉一次交易成本, &options.Txt交易手續費},
         HoldsTrue(row, "能交易成本"));
    Lock({&options.Combo投資組合的漲幅計算原則}, HoldsTrue(row, "能個股權重計算"));
    Lock({&groups.Combo進出策略可設定組數, &groups.Cmd進階設定}, HoldsTrue(row, "能顯示進階設定"));
    Lock({&cycle.DTPicker期間起, &cycle.DTPicker期間迄}, HoldsTrue(row, "能改期間"));
    Lock({&wizard.Cmd回測過程進階設定()}, HoldsTrue(row, "能改進階設定"));
    Lock({&options.Check停損利[0], &options.Check停損利[1], &options.Txt停損利[0], &options.Txt停損利[1]},
         HoldsTrue(row, "能檢查停損利"));
    Lock({&cycle.Option計算週期方式_交易日, &cycle.Option計算週期方式_日曆天, &cycle.Combo計算週期方式_日曆天,
          &cycle.Option非交易日計算規則_不買賣, &cycle.Option非交易日計算規則_取後一交易日買賣,
          &cycle.Check是否逐日檢查停損停利},
         HoldsTrue(row, "能改計算週期"));
    Lock({&options.Check限制持股上限[0], &options.Check限制持股上限[1]}, HoldsTrue(row, "能設定持股上限"));
    Lock({&options.Combo買賣價位取用原則}, HoldsTrue(row, "能改買賣價位取用原則"));
}

void SetGroupDate(ui::DatePicker& picker, const std::string& yyyymmdd) {
    if (const auto serial = vb::ParseDateText(foundation::GFunStr_FormatDateText(yyyymmdd, true))) {
        picker.SetValue(*serial);
    }
}

void ApplyFixedValues(Frm歷史報酬分析精靈& wizard, ado::Recordset& row) {
    SampleOptionsPage& options = wizard.Options();
    PeriodCyclePage& cycle = wizard.Cycle();
    const auto text = [&row](const char* column) { return catalogue::TextValue(row.Fields(column).Value()); };
    const char* modes[] = {"作多", "作空", "多空雙向"};
    for (std::size_t i = 0; i < 3; ++i) {
        if (text("操作方式") == modes[i]) options.Option多空選項[i].SetValue(true);
    }
    if (HoldsTrue(row, "設定持股比例")) wizard.Check設定持股比例().SetValue(1);
    if (HoldsTrue(row, "交易成本")) options.Check計算週轉一次交易成本.SetValue(1);
    options.Combo投資組合的漲幅計算原則.SetListIndex(text("個股權重計算方式") == "2" ? 1 : 0);
    SetGroupDate(cycle.DTPicker期間起, text("期間起"));
    SetGroupDate(cycle.DTPicker期間迄, text("期間迄"));
    if (text("買賣條件計算週期") == kTradingDayKind) {
        cycle.Option計算週期方式_交易日.SetValue(true);
    } else {
        cycle.Option計算週期方式_日曆天.SetValue(true);
        // The rule list shows its frame only while nothing is loading.
        std::int16_t& loading = wizard.Variables().SettingsLoading;
        loading = 0;
        ui::ComboBox& rules = cycle.Combo計算週期方式_日曆天;
        for (int i = 0; i < rules.ListCount(); ++i) {
            if (rules.List(i) == kQuarterlyRule) rules.SetListIndex(i);
        }
        loading = -1;
        cycle.Option非交易日計算規則_取後一交易日買賣.SetValue(true);
    }
    options.Combo買賣價位取用原則.SetListIndex(text("買賣價位取用原則") == "2" ? 1 : 0);
    for (ui::TextBox& cap : options.Txt限制持股上限檔數) cap.SetText(text("設定持股上限"));
}

}  // namespace

void Sub_LayOutWizard(Frm歷史報酬分析精靈& wizard) {
    wizard.Combo選擇代號表名稱().DroppedWidth = 260 * kTwipsPerPixel;
    PeriodCyclePage& cycle = wizard.Cycle();
    cycle.Frame交易日週期單位.Move(kPeriodCycleArea.left, kPeriodCycleArea.top, kCycleAreaWidth, kCycleAreaHeight);
    cycle.Frame交易日週期單位.BorderStyle = 0;
    // The four rule frames stand 120, 480 inside the calendar-rule area, which shares the units' place.
    for (ui::Frame* frame :
         {&cycle.Frame每週計算週期, &cycle.Frame每月計算週期, &cycle.Frame年報公佈日, &cycle.Frame季報公佈日}) {
        frame->Move(kPeriodCycleArea.left + kRuleFrameLeft, kPeriodCycleArea.top + kRuleFrameTop, kRuleFrameWidth,
                    kRuleFrameHeight);
    }
    for (int page = 0; page < 6; ++page) {
        ui::Frame& frame = wizard.Frame歷史報酬分析精靈(page);
        frame.Move(1, 1, 9225, 6735);
        frame.SetCaption("");
        frame.BorderStyle = 0;
    }
    wizard.Height = 7980;
    wizard.Width = 9390;
}

ado::RecordsetPtr FunRs_OpenSavedDecision(Frm歷史報酬分析精靈& wizard) {
    const catalogue::WellKnownViews& views = catalogue::Views();
    WizardFormVariables& variables = wizard.Variables();
    ado::RecordsetPtr settings = foundation::FunRs_Execute(
        "SELECT * From " + views.View_A049 + " left outer join " + views.View_A036 + " on " + views.View_A049 +
            ".條件編號=" + views.View_A036 + ".條件編號 WHERE (" + views.View_A049 + ".條件編號='" +
            foundation::SqlTextValue(variables.OpenedConditionId) + "') order by " + views.View_A049 + ".內容編號",
        "錯誤'289'：");
    if (!foundation::QueryRunner().QueryOk || !settings) return nullptr;
    if (!settings->Eof()) {
        const std::string sample = catalogue::TextValue(settings->Fields("所屬樣本表").Value());
        variables.SampleTable = sample.empty() ? "B001" : sample;
    }
    return settings;
}

void Sub_ShowOpenedDecision(Frm歷史報酬分析精靈& wizard, ado::RecordsetPtr& settings) {
    WizardFormVariables& variables = wizard.Variables();
    wizard.Caption =
        std::string(variables.ModeLetter == "V" ? "實際" : "") + "決策報酬分析精靈" + "-" + variables.OpenedName;
    wizard.Cmd預覽().SetCaption(kExportCaption);
    wizard.Cmd預覽().Visible = true;
    wizard.Cmd顯示圖表().Visible = true;
    // Users who compute directly are not asked about background computations.
    const std::string& rights = Opening().UserRightsList;
    variables.BgStatus = HasRight(rights, "B") || HasRight(rights, "▲")
                             ? backtest::BackgroundStatus{}
                             : backtest::Fun_QueryBackgroundStatus(variables.OpenedConditionId);
    const backtest::BackgroundStatus& status = variables.BgStatus;
    const auto restore = [&] {
        if (settings) Sub_RestoreSettingsFromRecord(wizard, *settings);
    };
    if (!status.條件編號.empty() && status.狀態 != "1" && wizard.Public().ResultWorkbookPath.empty()) {
        if (status.狀態 != "3") {
            wizard.Caption += " (進行計算中...)";
            ShowRedReport(wizard, "決策報酬分析，進行計算中，請稍候…");
            for (ui::CommandButton* button : {&wizard.Cmd顯示圖表(), &wizard.Cmd預覽(), &wizard.Cmd上一步(),
                                              &wizard.Cmd下一步(), &wizard.Cmd建議買賣個股()}) {
                button->Visible = false;
            }
        } else {
            restore();
            wizard.Caption += " (計算錯誤)";
            ShowRedReport(wizard, "計算錯誤，請檢查條件後重新執行");
        }
    } else {
        restore();
        if (!status.條件編號.empty()) wizard.Caption += " (已計算完成)";
    }
    foundation::Sub_CloseRecordset(settings);
}

void Sub_ApplyOptionsGroup(Frm歷史報酬分析精靈& wizard) {
    WizardFormVariables& variables = wizard.Variables();
    variables.OptionsGroupId = foundation::GFunStr_GetSysData("Drevona", "backtesting", "options", "");
    if (variables.OptionsGroupId.empty()) return;
    ado::RecordsetPtr row = foundation::FunRs_Execute(
        "select * from sysbacktesting where 組別ID='" + foundation::SqlTextValue(variables.OptionsGroupId) + "' ",
        "錯誤''：");
    const bool has_row = foundation::QueryRunner().QueryOk && row && !row->Eof();
    if (has_row) ApplyLocks(wizard, *row);
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &wizard.Combo選擇代號表名稱(), &wizard.Cmd顯示圖表(), &wizard.Cmd預覽(), &wizard.Cmd建議買賣個股()}) {
        control->Enabled = false;
    }
    if (has_row && variables.OpenedSaved != -1) ApplyFixedValues(wizard, *row);
    foundation::Sub_CloseRecordset(row);
}

}  // namespace qv::wizard
