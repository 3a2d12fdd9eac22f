// The wizard's road: 0 → (1 holding ratios) → 2 long groups → (3 short groups) → 4 period → 5 report,
// walked by Next and Back, with the computation, the background queueing, the saves and the export in
// between.
#include "wizard/wizard_navigation.h"

#include <algorithm>
#include <filesystem>

#include "backtest/excel/background_result.h"
#include "backtest/records/background_status.h"
#include "foundation/request_context.h"
#include "platform/ui/prompter.h"
#include "platform/ui/screen.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_computation.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_save.h"

namespace qv::wizard {
namespace {

constexpr const char* kBothSides = "多空雙向";
constexpr const char* kLongOnly = "作多";
constexpr const char* kShortOnly = "作空";
constexpr int kNarrowWidth = 9390;
constexpr int kWideWidth = 13995;
constexpr int kNarrowPageWidth = 9225;
constexpr int kWidePageWidth = 13905;
constexpr const char* kBackConfirmation =
    "回上一步則計算結果將清除，如果您要保留計算結果，請先按儲存，\r\n確定要回上一步嗎？";

bool SeparateStrategies(Frm歷史報酬分析精靈& wizard) {
    return wizard.Public().OperationMode == kBothSides && wizard.Groups().Check多空雙向使用的進出策略分離.Value() == 1;
}

// In the back-test of returns the side's cap box, cap count and selection frame follow `enabled`.
void Sub_EnableInBacktestMode(Frm歷史報酬分析精靈& wizard, int side, bool enabled) {
    if (wizard.Variables().ModeLetter != "B") return;
    SampleOptionsPage& options = wizard.Options();
    const auto i = static_cast<std::size_t>(side);
    options.Check限制持股上限[i].Enabled = enabled;
    options.Txt限制持股上限檔數[i].Enabled = enabled;
    options.Frame選股原則[i].Enabled = enabled;
}

// Leaving page 0: the holding-ratio tabs and the cap controls follow the operation mode.
void ApplyOperationMode(Frm歷史報酬分析精靈& wizard) {
    const std::string& mode = wizard.Public().OperationMode;
    const bool long_side = mode == kLongOnly || mode == kBothSides;
    const bool short_side = mode == kShortOnly || mode == kBothSides;
    if (!long_side && !short_side) return;
    ui::TabStrip& tabs = wizard.Ratios().SSTab持股比例條件;
    tabs.Page(0).enabled = long_side;
    tabs.Page(1).enabled = short_side;
    tabs.SetTab(long_side ? 0 : 1);
    const bool unlocked = wizard.Variables().OptionsGroupId.empty();
    Sub_EnableInBacktestMode(wizard, 0, long_side && unlocked);
    Sub_EnableInBacktestMode(wizard, 1, short_side && unlocked);
}

bool HasRight(const std::string& rights, const std::string& right) {
    const std::vector<std::string> items = vb::Split(rights, ",");
    return std::find(items.begin(), items.end(), right) != items.end();
}

void EnterPeriodPage(Frm歷史報酬分析精靈& wizard) {
    WizardFormVariables& variables = wizard.Variables();
    const std::string& mode = wizard.Public().OperationMode;
    variables.CurrentPage = 4;
    wizard.Cmd下一步().SetCaption(kComputeCaption);
    wizard.Cmd預覽().SetCaption(variables.SaveCaption);
    wizard.Cmd預覽().Visible = true;
    const bool one_strategy_set =
        mode == kLongOnly || mode == kShortOnly || (mode == kBothSides && !SeparateStrategies(wizard));
    if (one_strategy_set && variables.OpenedSaved == 0 && variables.OpenedTemporary == 0) {
        wizard.Check建立複本().Visible = true;
    }
    if (variables.ModeLetter == "V") {
        wizard.Cmd顯示圖表().SetCaption(kTradeCalcCaption);
        wizard.Cmd顯示圖表().Visible = true;
    }
    if (!HasRight(Opening().UserRightsList, "▲") && !foundation::Context().AccessMode.empty()) {
        wizard.Cmd下一步().SetCaption(kBackgroundCaption);
    }
}

// The decision is saved first: the number it is saved under names the queue rows.
void QueueBackgroundComputation(Frm歷史報酬分析精靈& wizard) {
    ui::SetScreenMousePointer(ui::kHourglass);
    if (Fun_SaveWizardDecision(wizard)) Fun_QueueBackgroundComputation(wizard);
    ui::SetScreenMousePointer(ui::kDefaultPointer);
}

void MoveForward(Frm歷史報酬分析精靈& wizard) {
    WizardFormVariables& variables = wizard.Variables();
    StrategyGroupPages& groups = wizard.Groups();
    HoldingRatioPage& ratios = wizard.Ratios();
    const int from = variables.CurrentPage;
    if (from == 1 && ratios.Option自訂.Value()) {
        ratios.Sub_EditGridCell(ratios.Long, 0);
        ratios.Sub_EditGridCell(ratios.Short, 0);
    }
    wizard.Frame歷史報酬分析精靈(from).Visible = false;
    int to = from;
    if (from == 0) {
        ApplyOperationMode(wizard);
        to = variables.HoldingRatioOn == -1 ? 1 : 2;
        if (to == 2) groups.Sub_UpdateNextButtonState(groups.Long);
        wizard.Cmd上一步().Enabled = true;
    } else if (from == 1) {
        to = 2;
        groups.Sub_UpdateNextButtonState(groups.Long);
    } else if (from == 2 && SeparateStrategies(wizard)) {
        to = 3;
        groups.Sub_UpdateNextButtonState(groups.Short);
    } else if (from == 2 || from == 3) {
        to = 4;
        EnterPeriodPage(wizard);
    } else if (from == 5) {
        to = 0;
        wizard.Cmd上一步().Enabled = true;
        wizard.Cmd預覽().Visible = false;
        wizard.Cmd顯示圖表().Visible = false;
    }
    wizard.Frame歷史報酬分析精靈(to).Visible = true;
    variables.CurrentPage = static_cast<std::int16_t>(to);
}

void Cmd下一步_Click(Frm歷史報酬分析精靈& wizard) {
    const std::string caption = wizard.Cmd下一步().Caption();
    if (caption == kNextCaption) {
        MoveForward(wizard);
    } else if (caption == kComputeCaption) {
        Sub_RunWizardComputation(wizard);
    } else if (caption == kBackgroundCaption) {
        QueueBackgroundComputation(wizard);
    } else if (caption == wizard.Variables().SaveCaption) {
        Sub_SaveWizardResults(wizard);
    }
}

void ShowPageOf(Frm歷史報酬分析精靈& wizard, int from, int to) {
    wizard.Frame歷史報酬分析精靈(from).Visible = false;
    wizard.Frame歷史報酬分析精靈(to).Visible = true;
    wizard.Variables().CurrentPage = static_cast<std::int16_t>(to);
}

// Back to page 0: Back stays usable only for an opened decision, whose report page lies behind it.
void BackToHome(Frm歷史報酬分析精靈& wizard, int from) {
    ShowPageOf(wizard, from, 0);
    wizard.Cmd上一步().Enabled = wizard.Variables().OpenedSaved == -1;
    wizard.Cmd下一步().Enabled = true;
}

void BackFromPeriodPage(Frm歷史報酬分析精靈& wizard) {
    StrategyGroupPages& groups = wizard.Groups();
    const bool separate = SeparateStrategies(wizard);
    ShowPageOf(wizard, 4, separate ? 3 : 2);
    wizard.Cmd下一步().SetCaption(kNextCaption);
    groups.Sub_UpdateNextButtonState(separate ? groups.Short : groups.Long);
    if (!separate && wizard.Variables().ModeLetter == "V") wizard.Cmd顯示圖表().Visible = false;
    wizard.Cmd預覽().Visible = false;
    wizard.Check建立複本().Visible = false;
    Sub_NarrowWizard(wizard);
}

void BackFromReportPage(Frm歷史報酬分析精靈& wizard) {
    if (ui::MsgBox(kBackConfirmation, ui::kOkCancel | ui::kQuestion, "詢問") != ui::kOk) return;
    WizardFormVariables& variables = wizard.Variables();
    ShowPageOf(wizard, 5, 4);
    wizard.Cmd下一步().SetCaption(kComputeCaption);
    wizard.Cmd下一步().Enabled = true;
    wizard.Cmd預覽().SetCaption(variables.SaveCaption);
    ui::CommandButton& chart = wizard.Cmd顯示圖表();
    if (variables.ModeLetter == "V") {
        chart.SetCaption(kTradeCalcCaption);
    } else {
        chart.Visible = false;
        chart.Enabled = false;
    }
    wizard.Public().SettingsChanged = 0;
}

void Cmd上一步_Click(Frm歷史報酬分析精靈& wizard) {
    const std::string caption = wizard.Cmd下一步().Caption();
    const int from = wizard.Variables().CurrentPage;
    if (caption == kComputeCaption || caption == kBackgroundCaption) {
        if (from == 4) BackFromPeriodPage(wizard);
        return;
    }
    if (caption == wizard.Variables().SaveCaption) {
        if (from == 5) BackFromReportPage(wizard);
        return;
    }
    if (caption != kNextCaption) return;
    if (from == 0) {
        ShowPageOf(wizard, 0, 5);
        wizard.Cmd上一步().Enabled = false;
        wizard.Cmd預覽().SetCaption(kExportCaption);
        wizard.Cmd預覽().Visible = true;
        wizard.Cmd預覽().Enabled = true;
        wizard.Cmd顯示圖表().Visible = true;
    } else if (from == 1) {
        BackToHome(wizard, 1);
    } else if (from == 2) {
        if (wizard.Variables().HoldingRatioOn == -1) {
            ShowPageOf(wizard, 2, 1);
        } else {
            BackToHome(wizard, 2);
        }
    } else if (from == 3) {
        ShowPageOf(wizard, 3, 2);
        wizard.Groups().Sub_UpdateNextButtonState(wizard.Groups().Long);
    }
}

constexpr const char* kExportTitle = "匯出分析報表";

// The interactive export asks where the workbook goes; cancelling the box exports nothing.
void ExportResults(Frm歷史報酬分析精靈& wizard) {
    const std::string& opened = wizard.Variables().OpenedConditionId;
    // A decision the background server had computed when the wizard opened has its workbook stored already.
    const backtest::BackgroundStatus& status = wizard.Variables().BgStatus;
    // No spreadsheet program opens the workbook here: the person is told where it is.
    if (status.狀態 == "1" && !status.條件編號.empty()) {
        const std::string workbook = backtest::Sub_OpenBackgroundResultInExcel(status.條件編號);
        if (!workbook.empty())
            ui::MsgBox("背景計算的分析報表已存放在：\r\n" + workbook, ui::kInformation, kExportTitle);
        return;
    }
    const std::filesystem::path folder = foundation::Context().LogDir;
    const std::string suggestion = (folder / ((opened.empty() ? "決策報酬分析" : opened) + ".xlsx")).string();
    const std::string path = ui::InputBox("匯出分析報表的檔案：", kExportTitle, suggestion);
    if (!path.empty() && Fun_ExportWizardResults(wizard, path))
        ui::MsgBox("分析報表已匯出至：\r\n" + path, ui::kInformation, kExportTitle);
}

void Cmd預覽_Click(Frm歷史報酬分析精靈& wizard) {
    if (wizard.Cmd預覽().Caption() != kExportCaption) {
        Sub_SaveWizardSettings(wizard);
        return;
    }
    wizard.Enabled = false;
    ExportResults(wizard);
    wizard.Enabled = true;
}

// Shows or hides the advanced back-test settings beside page 4 by widening or narrowing the wizard.
void Cmd回測過程進階設定_Click(Frm歷史報酬分析精靈& wizard) {
    ui::CommandButton& button = wizard.Cmd回測過程進階設定();
    if (button.Caption() != kWidenAdvancedCaption) {
        Sub_NarrowWizard(wizard);
        return;
    }
    wizard.Width = kWideWidth;
    wizard.Frame歷史報酬分析精靈(4).Width = kWidePageWidth;
    button.SetCaption(kNarrowAdvancedCaption);
}

}  // namespace

void Sub_NarrowWizard(Frm歷史報酬分析精靈& wizard) {
    wizard.Width = kNarrowWidth;
    wizard.Frame歷史報酬分析精靈(4).Width = kNarrowPageWidth;
    wizard.Cmd回測過程進階設定().SetCaption(kWidenAdvancedCaption);
}

void WireWizardNavigation(Frm歷史報酬分析精靈& wizard) {
    wizard.Cmd下一步().Click = [&wizard] { Cmd下一步_Click(wizard); };
    wizard.Cmd上一步().Click = [&wizard] { Cmd上一步_Click(wizard); };
    wizard.Cmd預覽().Click = [&wizard] { Cmd預覽_Click(wizard); };
    wizard.Cmd取消().Click = [&wizard] { wizard.Unload(); };
    wizard.Cmd回測過程進階設定().Click = [&wizard] { Cmd回測過程進階設定_Click(wizard); };
    wizard.Cycle().Cmd選取月份.Click = [&wizard] { wizard.Public().SettingsChanged = -1; };
    wizard.Cmd建議買賣個股().Click = [&wizard] {
        // The suggested-stocks hook has nothing to do here; the wizard is usable again at once.
        wizard.Enabled = false;
        wizard.Enabled = true;
    };
}

}  // namespace qv::wizard
