// The run of a back-test from the wizard's period page, its report, and the queueing of a computation
// for the background server.
#include "wizard/wizard_computation.h"

#include <cmath>
#include <utility>

#include "backtest/engine/backtest_run.h"
#include "backtest/engine/decision_record.h"
#include "backtest/excel/export_driver.h"
#include "backtest/excel/export_state.h"
#include "backtest/report/decision_return_report.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_market.h"
#include "foundation/date_texts.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/prompter.h"
#include "platform/ui/screen.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "windows/backtest_progress_window.h"
#include "wizard/analysis_wizard.h"
#include "wizard/backtest_inputs.h"
#include "wizard/form_helpers.h"
#include "wizard/usage_record_hook.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_navigation.h"

namespace qv::wizard {
namespace {

// The decision id as it goes between quotes in a statement.
std::string Quoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

// Swaps the pickers when the start lies after the end, then reads both as yyyymmdd.
void ReadPeriodPickers(Frm歷史報酬分析精靈& wizard) {
    PeriodCyclePage& cycle = wizard.Cycle();
    const double start = cycle.DTPicker期間起.Value();
    const double end = cycle.DTPicker期間迄.Value();
    if (start > end) {
        cycle.DTPicker期間起.SetValue(end);
        cycle.DTPicker期間迄.SetValue(start);
    }
    WizardFormVariables& variables = wizard.Variables();
    variables.PeriodStart =
        foundation::GFunStr_NormalizeDate(vb::FormatDate(cycle.DTPicker期間起.Value(), "yyyy/mm/dd"));
    variables.PeriodEnd = foundation::GFunStr_NormalizeDate(vb::FormatDate(cycle.DTPicker期間迄.Value(), "yyyy/mm/dd"));
}

// For an opened decision unchanged since it was opened: drops a month-end record that may be
// incomplete, then asks whether to compute again when day records are stored.
void AskAboutStoredRecords(Frm歷史報酬分析精靈& wizard) {
    WizardFormVariables& variables = wizard.Variables();
    const std::string table = variables.DayRecordTable;
    const std::string id = Quoted(variables.OpenedConditionId);
    PeriodCyclePage& cycle = wizard.Cycle();
    if (cycle.Combo日曆種類.Text() == "月" && cycle.Combo日曆天數.Text() == "月底") {
        foundation::FunRs_Execute(" delete from " + table + " where 代號='" + id +
                                      "' and 日期=(select top 1 日期 from " + table + " where 代號='" + id +
                                      "' order by 日期 desc) ",
                                  "錯誤''：");
    }
    auto last = foundation::FunRs_Execute(
        "select top 1 日期 from " + table + " where 代號='" + id + "' order by 日期 desc", "錯誤'538'：");
    if (!foundation::QueryRunner().QueryOk || !last || last->Eof()) return;
    const std::string found = vb::CStr(last->Fields("日期").Value());
    variables.RecomputeAnswer = static_cast<std::int16_t>(
        ui::MsgBox(FunStr_ResultsExistQuestion(variables.PeriodStart, found, variables.PeriodEnd),
                   ui::kYesNo | ui::kQuestion, kResultsExistTitle));
}

backtest::HoldingRatioRule GridRule(const ui::FlexGrid& grid, int row) {
    return {grid.TextMatrix(row, 0), grid.TextMatrix(row, 1), grid.TextMatrix(row, 2), grid.TextMatrix(row, 3)};
}

backtest::StrategyGroupSide DescribeSide(const StrategyGroupSide& side) {
    backtest::StrategyGroupSide out;
    out.group_count_text = side.Combo進出策略可設定組數.Text();
    for (std::size_t i = 0; i < side.Check啟用.size(); ++i) {
        out.groups.push_back({side.Check啟用[i].Visible, side.Check啟用[i].Value() != 0,
                              side.Cmd事件設定[i].ToolTipText, side.Cmd買進條件設定[i].ToolTipText,
                              side.Cmd賣出條件設定[i].ToolTipText});
    }
    return out;
}

std::string RatioChoiceWord(const HoldingRatioSide& side) {
    return side.Option同時符合條件時取樣比例[1].Value() ? "最低" : "最高";
}

// The page-5 state after a run: captions, the report page and the narrow form.
void ShowReportPage(Frm歷史報酬分析精靈& wizard) {
    WizardFormVariables& variables = wizard.Variables();
    wizard.Cmd下一步().SetCaption(variables.SaveCaption);
    wizard.Cmd預覽().SetCaption(kExportCaption);
    wizard.Cmd預覽().Enabled = true;
    ui::CommandButton& chart = wizard.Cmd顯示圖表();
    chart.Visible = true;
    chart.Enabled = variables.OptionsGroupId.empty();
    if (variables.ModeLetter == "V") chart.SetCaption(kHedgeCaption);
    wizard.Frame歷史報酬分析精靈(4).Visible = false;
    wizard.Frame歷史報酬分析精靈(5).Visible = true;
    variables.CurrentPage = 5;
    Sub_NarrowWizard(wizard);
}

// What the export of the wizard's last reported run needs, its workbook going to `workbook_path`.
backtest::ExportRequest ExportRequestOf(Frm歷史報酬分析精靈& wizard, const std::string& workbook_path) {
    const WizardFormVariables& variables = wizard.Variables();
    SampleOptionsPage& options = wizard.Options();
    backtest::ExportRequest request;
    backtest::ExportInputs& inputs = request.Inputs;
    inputs.ReportText = wizard.Txt歷史報酬分析報告().Text();
    inputs.SampleTableCode = variables.SampleTable;
    inputs.SeparateStrategies = wizard.Groups().SeparateShortStrategies();
    inputs.OperationMode = wizard.Public().OperationMode;
    inputs.Cost = options.Settings.週轉一次交易成本 + options.Settings.交易手續費;
    inputs.PriceRule = options.Combo買賣價位取用原則.ListIndex() == 1 ? "2" : "1";
    inputs.ModeLetter = variables.ModeLetter;
    inputs.ResultWorkbookPath = wizard.Public().ResultWorkbookPath;
    inputs.InteractiveWorkbookPath = workbook_path;
    inputs.Options.ListsCodeAndName = options.Check預覽報表同時列出股票代號與股票名稱.Value() != 0;
    request.Caption = wizard.Caption;
    request.DecisionId = variables.OpenedConditionId;
    request.SavedDayTable = variables.DayRecordTable;
    request.ScratchDayTable = variables.NewDayRecordTable;
    request.RecomputeAnswer = variables.RecomputeAnswer;
    request.SettingsChanged = wizard.Public().SettingsChanged;
    request.DetailsStored = LastWizardRun().DetailsStored;
    request.OptionGroupId = variables.OptionsGroupId;
    return request;
}

}  // namespace

std::int16_t FunInt_ProgressMaximum(double calendar_days) {
    return vb::CInt(std::trunc(calendar_days * 5 / 7) + 1);
}

std::string FunStr_ResultsExistQuestion(const std::string& period_start, const std::string& found,
                                        const std::string& period_end) {
    const std::string tail = found == period_end
                                 ? "直接顯示結果"
                                 : "只計算" + foundation::GFunStr_FormatDateText(found, true) + "以後的資料";
    return foundation::GFunStr_FormatDateText(period_start, true) + "至" +
           foundation::GFunStr_FormatDateText(found, true) + "計算結果已存在，\r\n按[是(Y)]從頭計算，按[否(N)]" + tail +
           "。";
}

std::string FunStr_ReportRecordSource(const std::string& saved_table, const std::string& condition_id,
                                      const std::string& new_table, bool continued) {
    if (!continued) return new_table;
    const std::string columns(backtest::DecisionRecordColumnList);
    return "(select " + columns + " from " + saved_table + " where 代號='" + Quoted(condition_id) +
           "' UNION ALL select " + columns + " from " + new_table + ") as [選出的決策紀錄]";
}

WizardRunResult& LastWizardRun() {
    thread_local WizardRunResult result;
    return result;
}

backtest::ReportDescription FunRec_ReadReportDescription(Frm歷史報酬分析精靈& wizard) {
    backtest::ReportDescription description;
    const WizardFormVariables& variables = wizard.Variables();
    HoldingRatioPage& ratios = wizard.Ratios();
    description.operation_mode = wizard.Public().OperationMode;
    description.price_rule = wizard.Options().Combo買賣價位取用原則.ListIndex() == 1 ? "2" : "1";
    description.mode_letter = variables.ModeLetter;
    description.holding_ratio_on = ratios.Check設定持股比例.Value() != 0;
    for (int row = 1; row < ratios.Long.MSHGrid持股比例條件.Rows(); ++row) {
        description.long_rules.push_back(GridRule(ratios.Long.MSHGrid持股比例條件, row));
    }
    for (int row = 1; row < ratios.Short.MSHGrid持股比例條件.Rows(); ++row) {
        description.short_rules.push_back(GridRule(ratios.Short.MSHGrid持股比例條件, row));
    }
    description.long_choice = RatioChoiceWord(ratios.Long);
    description.short_choice = RatioChoiceWord(ratios.Short);
    StrategyGroupPages& groups = wizard.Groups();
    description.separate_short_strategies = groups.SeparateShortStrategies();
    description.long_side = DescribeSide(groups.Long);
    // In mode 作空 the page-2 groups hold the short strategy.
    description.short_side = DescribeSide(description.operation_mode == "作空" ? groups.Long : groups.Short);
    return description;
}

void Sub_RunWizardComputation(Frm歷史報酬分析精靈& wizard) {
    WizardFormVariables& variables = wizard.Variables();
    const WizardPublicValues& values = wizard.Public();
    WizardRunResult& run = LastWizardRun();
    run = {};
    ReadPeriodPickers(wizard);
    const catalogue::SampleMarketInfo market = catalogue::FunAry_SampleMarket(variables.SampleTable);
    for (std::size_t i = 0; i < variables.MarketInfo.size(); ++i) variables.MarketInfo[i] = market[i];
    variables.RecomputeAnswer = 6;
    if (variables.OpenedSaved == -1 && values.SettingsChanged == 0) AskAboutStoredRecords(wizard);

    ui::Label& status = wizard.Groups().Label分析樣本設定;
    GSub_SetBusyState(wizard, false, ui::kHourglass, status, "查詢中...", nullptr, "");
    wizard.Enabled = false;
    windows::Frm進度顯示表單& progress = windows::Frm進度顯示表單::Default();
    PeriodCyclePage& cycle = wizard.Cycle();
    progress.Sub_定義PBar(0, FunInt_ProgressMaximum(cycle.DTPicker期間迄.Value() - cycle.DTPicker期間起.Value()));
    progress.Show();

    const double start_time = vb::CDbl(vb::Now());
    backtest::BacktestRunInputs inputs = FunRec_ReadBacktestRunInputs(wizard);
    inputs.Strategies = FunRec_ReadStrategySettings(wizard);
    backtest::BacktestRunState state;
    variables.ResultEndDate = backtest::FunStr_RunBacktest(state, inputs);
    variables.NewDayRecordTable = state.ScratchTableName;
    ui::Yield();

    progress.PBar().Value = progress.PBar().Max;
    wizard.Enabled = true;
    progress.Unload();
    GSub_SetBusyState(wizard, true, ui::kDefaultPointer, status, "分析樣本設定(&N)：", nullptr, "");
    if (variables.ResultEndDate == "EOF") {
        // The wizard stays on the period page; the person is told why nothing was computed.
        ui::MsgBox("計算期間 " + foundation::GFunStr_FormatDateText(variables.PeriodStart, true) + " 至 " +
                       foundation::GFunStr_FormatDateText(variables.PeriodEnd, true) +
                       " 之內沒有任何交易日，所以沒有計算。\r\n請選擇資料庫中有交易資料的期間。",
                   ui::kExclamation, wizard.Caption);
        return;
    }

    ShowReportPage(wizard);
    const bool continued = variables.OpenedSaved == -1 && values.SettingsChanged == 0 && variables.RecomputeAnswer != 6;
    run.RecordSource = FunStr_ReportRecordSource(variables.DayRecordTable, variables.OpenedConditionId,
                                                 variables.NewDayRecordTable, continued);
    run.ReportText =
        backtest::Sub_BuildDecisionReturnReport(variables.PeriodStart, variables.ResultEndDate, run.RecordSource,
                                                start_time, FunRec_ReadReportDescription(wizard), run.Summary)
            .text;
    wizard.Txt歷史報酬分析報告().SetText(run.ReportText);
    wizard.ZOrder();
}

bool Fun_ExportWizardResults(Frm歷史報酬分析精靈& wizard, const std::string& workbook_path) {
    backtest::ExportRequest request = ExportRequestOf(wizard, workbook_path);
    bool chart_button = false;
    if (!backtest::Sub_ExportReportToExcel(request, LastWizardRun().Summary, chart_button)) return false;
    // The export completed the report's overall statistics.
    wizard.Txt歷史報酬分析報告().SetText(request.Inputs.ReportText);
    wizard.Cmd顯示圖表().Enabled = chart_button;
    // An interactive export that failed has told the person why and still counts as run; whether its
    // workbook was written is known from the file it saved.
    return !wizard.Public().ResultWorkbookPath.empty() || backtest::Export().SavedWorkbook == workbook_path;
}

void Sub_CompleteWizardReportStatistics(Frm歷史報酬分析精靈& wizard) {
    backtest::ExportRequest request = ExportRequestOf(wizard, "");
    if (backtest::Sub_CompleteOverallStatistics(request, LastWizardRun().Summary))
        wizard.Txt歷史報酬分析報告().SetText(request.Inputs.ReportText);
}

bool Fun_QueueBackgroundComputation(Frm歷史報酬分析精靈& wizard) {
    const std::string id = Quoted(wizard.Variables().CurrentConditionId);
    constexpr const char* kTag = "錯誤'527_3：儲存背景回測計算資料發生錯誤";
    foundation::FunRs_Execute(
        "DELETE FROM sysVerifySv WHERE 條件編號='" + id + "' INSERT INTO sysVerifySv (條件編號) Values ('" + id + "') ",
        kTag);
    foundation::FunRs_Execute("DELETE FROM sysBkCount WHERE 條件編號='" + id +
                                  "' INSERT INTO sysBkCount (條件編號,排入時間) Values ('" + id + "',GetDate()) ",
                              kTag);
    if (!foundation::QueryRunner().QueryOk) return false;
    Sub_WriteWizardUsageRecord("▲", foundation::Context().ComputerName, "", "");
    ui::MsgBox("您所設定的決策報酬分析，已進入背景計算。請於[計算]功能查詢進度。", ui::kOkOnly, "提示訊息");
    wizard.Unload();
    return true;
}

}  // namespace qv::wizard
