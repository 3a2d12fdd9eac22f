// The restore of a saved decision's settings into the wizard.
#include "wizard/settings_restore.h"

#include <string>
#include <vector>

#include "catalogue/group_sample.h"
#include "catalogue/record_reader.h"
#include "catalogue/sample_members.h"
#include "foundation/date_texts.h"
#include "platform/ui/control_errors.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/condition_header.h"
#include "wizard/cycle_controls.h"

namespace qv::wizard {
namespace {

constexpr const char* kShortOnly = "作空";
constexpr const char* kBothSides = "多空雙向";

// The report lines of the per-trade statistics, which a money simulation's report leaves out.
constexpr const char* kPerTradeLabels[] = {"    總計進場次數",       "    相對大盤平均勝率", "    相對大盤平均敗率",
                                           "    相對大盤平均報酬率", "    平均勝率(%)",      "    平均敗率(%)",
                                           "    平均報酬率(%)",      "    最佳報酬率(%)",    "    最差報酬率(%)"};

// The value rules of the settings columns, on the recordset's current row.
class SettingsRow {
public:
    explicit SettingsRow(ado::Recordset& rows) : rows_(rows) {}

    vb::Variant Value(const char* column) const { return rows_.Fields(column).Value(); }
    std::string Text(const char* column) const { return catalogue::TextValue(Value(column)); }
    std::string Trimmed(const char* column) const { return vb::Trim(Text(column)); }
    // 1 ticked or 0 unticked as the value reads as a truth value; `fallback` for Null or an empty text.
    int Flag(const char* column, int fallback) const {
        const vb::Variant value = Value(column);
        if (vb::IsNull(value) || Trimmed(column).empty()) return fallback;
        return vb::CBool(value) ? 1 : 0;
    }
    double Number(const char* column) const { return vb::Val(Text(column)); }
    std::vector<std::string> List(const char* column) const { return vb::Split(Trimmed(column), "|"); }
    // Each group's sample as a quoted code list: "2330,1101|2454" gives "'2330','1101'" and "'2454'". A group
    // without a sample keeps the empty text, which stands for the whole sample (and is saved back as it was).
    std::vector<std::string> SampleList(const char* column) const {
        std::vector<std::string> samples = vb::Split(vb::Replace(Trimmed(column), "'", ""), "|");
        for (std::string& codes : samples) {
            if (!codes.empty()) codes = "'" + vb::Replace(codes, ",", "','") + "'";
        }
        return samples;
    }

private:
    ado::Recordset& rows_;
};

// Selects the list entry with `text`; a text the list does not offer leaves the selection as it is.
void SelectListed(ui::ComboBox& combo, const std::string& text) {
    for (int i = 0; i < combo.ListCount(); ++i) {
        if (combo.List(i) == text) {
            combo.SetListIndex(i);
            return;
        }
    }
}

// A date picker's value from a yyyymmdd text; a text that is no date is rejected as the control would.
void SetPickerDate(ui::DatePicker& picker, const std::string& yyyymmdd) {
    const std::optional<double> serial = vb::ParseDateText(foundation::GFunStr_FormatDateText(yyyymmdd, true));
    if (!serial) ui::RaiseControlError(380);
    picker.SetValue(*serial);
}

// Replaces the group arrays of `groups` from the saved lists, in the member order of the groups.
void ReadGroupLists(const SettingsRow& row, StrategyGroupSet& groups, const char* event_id, const char* event_aspect,
                    const char* buy_id, const char* buy_aspect, const char* sell_id, const char* sell_aspect,
                    const char* sample) {
    groups.EventConditionId = row.List(event_id);
    groups.EventAspect = row.List(event_aspect);
    groups.BuyConditionId = row.List(buy_id);
    groups.BuyAspect = row.List(buy_aspect);
    groups.SellConditionId = row.List(sell_id);
    groups.SellAspect = row.List(sell_aspect);
    groups.AnalysisSample = row.SampleList(sample);
}

// Group count, display boxes, enable boxes and button tooltips of one side. `saved_rows` is the number of
// groups the saved lists hold (0 when they hold none). A restored condition button shows the name of its
// condition, as the chooser left it when the decision was made: the report describes the groups by it.
void Sub_LoadStrategyGroupSettings(StrategyGroupSide& side, std::size_t saved_rows, const std::string& show_event,
                                   const std::string& show_sample) {
    side.Combo進出策略可設定組數.SetText(std::to_string(saved_rows == 0 ? 1 : saved_rows));
    if (show_event == "True") side.Check顯示事件設定.SetValue(1);
    if (show_sample == "True") side.Check顯示群組設定.SetValue(1);
    const StrategyGroupSet& groups = side.Groups;
    for (std::size_t i = 0; i < saved_rows && i < side.Check啟用.size(); ++i) {
        const StrategyGroup group = groups.Row(i);
        if (group.BuyConditionId.empty() && group.SellConditionId.empty()) break;
        side.Check啟用[i].SetValue(1);
        if (!group.EventConditionId.empty()) side.Cmd事件設定[i].ToolTipText = ConditionCaption(group.EventConditionId);
        side.Cmd買進條件設定[i].ToolTipText =
            group.BuyConditionId.empty() ? "採不符合賣出條件" : ConditionCaption(group.BuyConditionId);
        side.Cmd賣出條件設定[i].ToolTipText =
            group.SellConditionId.empty() ? "採不符合買進條件" : ConditionCaption(group.SellConditionId);
    }
}

// A side's holding cap and selection principle; `side` 0 long (the 作多 columns), 1 short.
void Sub_LoadCapSettings(SampleOptionsPage& options, int side, const SettingsRow& row) {
    const auto i = static_cast<std::size_t>(side);
    const bool long_side = side == 0;
    const char* cap_on = long_side ? "作多是否設定持股上限" : "作空是否設定持股上限";
    if (row.Flag(cap_on, 0) == 0) {
        options.Check限制持股上限[i].SetValue(0);
        return;
    }
    options.Check限制持股上限[i].SetValue(1);
    options.Txt限制持股上限檔數[i].SetText(row.Trimmed(long_side ? "作多持股上限" : "作空持股上限"));
    ui::ComboBox& principle = options.Combo選股原則[i];
    const std::string wanted = row.Trimmed(long_side ? "作多選股原則" : "作空選股原則");
    int found = -1;
    for (int k = 0; k < principle.ListCount() && found < 0; ++k) {
        if (principle.List(k) == wanted) found = k;
    }
    if (found < 0) return;
    principle.SetListIndex(found);
    std::array<ui::OptionButton, 2>& order = long_side ? options.Option選股原則_作多 : options.Option選股原則_作空;
    const bool descending = !row.Trimmed(long_side ? "作多選股原則排序方式" : "作空選股原則排序方式").empty();
    order[descending ? 0 : 1].SetValue(true);
}

void RestoreTradingDayCycle(PeriodCyclePage& cycle, const SettingsRow& row) {
    if (cycle.Combo計算週期方式_日曆天.ListCount() > 0) cycle.Combo計算週期方式_日曆天.SetListIndex(0);
    cycle.Option非交易日計算規則_取後一交易日買賣.SetValue(true);
    cycle.Option計算週期方式_交易日.SetValue(true);
    const std::string unit = row.Trimmed("買賣條件計算週期");
    const std::pair<const char*, ui::OptionButton*> units[] = {{"日", &cycle.Option日}, {"週", &cycle.Option週},
                                                               {"月", &cycle.Option月}, {"季", &cycle.Option季},
                                                               {"年", &cycle.Option年}, {"指定", &cycle.Option指定}};
    for (const auto& [code, option] : units) {
        if (unit != code) continue;
        option->SetValue(true);
        if (option == &cycle.Option指定) cycle.Txt指定天數.SetText(row.Trimmed("買賣條件指定天數"));
    }
}

void RestoreCalendarCycle(Frm歷史報酬分析精靈& wizard, const SettingsRow& row) {
    PeriodCyclePage& cycle = wizard.Cycle();
    WizardFormVariables& variables = wizard.Variables();
    cycle.Option日.SetValue(true);
    cycle.Option計算週期方式_日曆天.SetValue(true);
    // The rule list's Click shows the frame of the rule only while nothing is loading.
    variables.SettingsLoading = 0;
    const std::string rule = row.Trimmed("買賣條件計算週期");
    if (rule == "1") {
        SelectListed(cycle.Combo計算週期方式_日曆天, kWeeklyRule);
        const std::string days = row.Trimmed("買賣條件計算週期選取單位");
        for (std::size_t i = 0; i < cycle.Check星期幾.size(); ++i) {
            if (vb::InStr(days, std::to_string(i + 1)) == 0) cycle.Check星期幾[i].SetValue(0);
        }
    } else if (rule == "2") {
        SelectListed(cycle.Combo計算週期方式_日曆天, kMonthlyRule);
        variables.SelectedMonths = row.Trimmed("買賣條件計算週期選取單位");
        SelectListed(cycle.Combo這個月的第幾天, row.Trimmed("買賣條件計算週期選取月份天"));
    } else if (rule == "3") {
        SelectListed(cycle.Combo計算週期方式_日曆天, kQuarterlyRule);
    } else if (rule == "4") {
        SelectListed(cycle.Combo計算週期方式_日曆天, kAnnualRule);
    }
    variables.SettingsLoading = -1;
    const std::string non_trading = row.Trimmed("買賣條件非交易日計算規則");
    if (non_trading == "1") cycle.Option非交易日計算規則_不買賣.SetValue(true);
    if (non_trading == "2") cycle.Option非交易日計算規則_取後一交易日買賣.SetValue(true);
}

void RestoreCycle(Frm歷史報酬分析精靈& wizard, const SettingsRow& row) {
    const std::string kind = row.Trimmed("買賣條件計算週期方式");
    if (kind == kTradingDayKind || kind.empty()) {
        RestoreTradingDayCycle(wizard.Cycle(), row);
    } else if (kind == kCalendarKind) {
        RestoreCalendarCycle(wizard, row);
    }
}

void RestoreCosts(SampleOptionsPage& options, const SettingsRow& row) {
    const auto turnover = vb::CSng(row.Number("週轉一次交易成本"));
    const auto fee = vb::CSng(row.Number("交易手續費"));
    options.Settings.週轉一次交易成本 = turnover;
    options.Settings.交易手續費 = fee;
    if (turnover + fee != 0) {
        options.Check計算週轉一次交易成本.SetValue(1);
        options.Txt計算週轉一次交易成本.SetText(vb::CStr(vb::Variant(turnover)));
        options.Txt交易手續費.SetText(vb::CStr(vb::Variant(fee)));
    } else {
        options.Check計算週轉一次交易成本.SetValue(0);
        options.Txt計算週轉一次交易成本.SetText("0.3");
        options.Txt交易手續費.SetText("0.1425");
    }
}

void RestoreStop(ui::CheckBox& box, ui::TextBox& amount, const SettingsRow& row, const char* flag_column,
                 const char* amount_column) {
    if (row.Flag(flag_column, 0) == 1) {
        box.SetValue(1);
        amount.SetText(row.Text(amount_column));
    } else {
        box.SetValue(0);
    }
}

// The decision's stock sample becomes the selection of the wizard's sample; none selects the whole sample.
void RestoreSample(Frm歷史報酬分析精靈& wizard, const SettingsRow& row) {
    std::string& codes = wizard.ScreenCodeList();
    codes = "'" + vb::Replace(vb::Replace(row.Text("股票樣本"), "'", ""), ",", "','") + "'";
    catalogue::SampleMemberState& samples = catalogue::SampleMembers();
    const std::string& sample_table = wizard.Variables().SampleTable;
    if (codes != "''") {
        samples.GroupSampleSelection = codes;
    } else {
        catalogue::GSub_定義群組樣本變數(sample_table);
        samples.GroupSampleSelection = samples.GroupSampleSource;
    }
    catalogue::Sub_SetGroupSampleVar(sample_table, samples.GroupSampleSelection);
}

// The saved report; a money simulation's leaves out the per-trade statistics lines.
void RestoreReport(Frm歷史報酬分析精靈& wizard, const SettingsRow& row) {
    std::string report = row.Trimmed("報告內容");
    if (wizard.Variables().ModeLetter == "V") {
        std::string kept;
        for (const std::string& line : vb::Split(report, "\r\n")) {
            bool per_trade = false;
            for (const char* label : kPerTradeLabels) per_trade = per_trade || vb::InStr(line, label) > 0;
            if (!per_trade) kept += "\r\n" + line;
        }
        report = kept;
    }
    wizard.Txt歷史報酬分析報告().SetText(report);
}

void RestoreSingleStockCap(HoldingRatioSide& side, const SettingsRow& row, const char* column) {
    if (row.Number(column) == 0) return;
    side.Check設定單一個股持股上限.SetValue(1);
    side.Txt設定單一個股持股上限.SetText(row.Trimmed(column));
}

void RestoreHoldingDays(PeriodCyclePage& cycle, const SettingsRow& row) {
    cycle.Check設定個股持有天數.SetValue(row.Flag("是否設定個股持有天數", 0));
    if (cycle.Check設定個股持有天數.Value() != 1) return;
    if (row.Text("設定個股持有天數方式") == "2") {
        cycle.Option設定個股持有天數_日曆天.SetValue(true);
        cycle.Txt設定個股持有天數_日曆天.SetText(row.Text("設定個股持有天數"));
        SelectListed(cycle.Combo日曆種類, row.Text("個股持有日曆種類"));
        SelectListed(cycle.Combo日曆天數, row.Text("個股持有日曆天數"));
    } else {
        cycle.Option設定個股持有天數_交易日.SetValue(true);
        cycle.Txt設定個股持有天數_交易日.SetText(row.Text("設定個股持有天數"));
    }
}

void RestoreMoneySimulation(WizardFormVariables& variables, const SettingsRow& row) {
    if (variables.ModeLetter != "V") return;
    MoneySimulationSettings& money = variables.Money;
    money.StartCapital = row.Number("起始金額");
    money.WeightMethod = row.Text("個股權重計算方式");
    money.WeightColumn = row.Text("個股權重計算欄位");
    money.AdjustPeriodUnit = row.Text("買賣條件計算週期_庫存調整");
    money.AdjustPeriodKind = row.Text("買賣條件計算週期方式_庫存調整");
    money.AdjustDayList = row.Text("買賣條件計算週期選取單位_庫存調整");
    money.AdjustMonthDay = row.Text("買賣條件計算週期選取月份天_庫存調整");
    money.AdjustNonTradingRule = row.Text("買賣條件非交易日計算規則_庫存調整");
}

HoldingRatioLists RatioLists(const SettingsRow& row, const char* ids, const char* met, const char* unmet) {
    // The saved aspects take no part in marking the rows.
    return {row.Trimmed(ids), row.Trimmed(met), row.Trimmed(unmet), {}};
}

// What the first row alone gives: the separate-strategies box, the period, the operation mode and the
// strategy groups. Returns the number of long groups the saved lists hold.
std::size_t RestoreFirstRow(Frm歷史報酬分析精靈& wizard, const SettingsRow& row) {
    StrategyGroupPages& groups = wizard.Groups();
    WizardFormVariables& variables = wizard.Variables();
    groups.Check多空雙向使用的進出策略分離.SetValue(row.Flag("多空雙向使用的進出策略分離", 0));
    variables.PeriodStart = row.Trimmed("期間起");
    variables.ResultEndDate = row.Trimmed("期間迄");
    std::string& mode = wizard.Public().OperationMode;
    mode = row.Trimmed("操作方式");
    StrategyGroupSet& long_groups = groups.Long.Groups;
    if (mode == "作多" || mode == kBothSides) {
        ReadGroupLists(row, long_groups, "作多使用事件編號", "作多使用事件哪一面", "買進條件編號", "買進條件哪一面",
                       "賣出條件編號", "賣出條件哪一面", "作多分析樣本");
        if (mode == kBothSides && groups.Check多空雙向使用的進出策略分離.Value() == 1) {
            ReadGroupLists(row, groups.Short.Groups, "作空使用事件編號", "作空使用事件哪一面", "回補條件編號",
                           "回補條件哪一面", "券空條件編號", "券空條件哪一面", "作空分析樣本");
        }
    } else if (mode == kShortOnly) {
        // Page 2 serves the short-only mode; settings saved in the older form keep its pairs in the buy
        // and sell columns.
        const bool older_form = row.Trimmed("券空條件編號").empty();
        ReadGroupLists(row, long_groups, "作空使用事件編號", "作空使用事件哪一面",
                       older_form ? "買進條件編號" : "回補條件編號", older_form ? "買進條件哪一面" : "回補條件哪一面",
                       older_form ? "賣出條件編號" : "券空條件編號", older_form ? "賣出條件哪一面" : "券空條件哪一面",
                       "作空分析樣本");
    }
    const std::size_t saved_rows =
        !long_groups.BuyConditionId.empty() ? long_groups.BuyConditionId.size() : long_groups.SellConditionId.size();
    groups.Sub_ResizeStrategyGroupArrays(static_cast<int>(saved_rows) - 1);
    return saved_rows;
}

// What every row sets; `long_rows` and `short_rows` are the numbers of saved groups of each side.
void RestoreRow(Frm歷史報酬分析精靈& wizard, const SettingsRow& row, std::size_t long_rows, std::size_t short_rows) {
    SampleOptionsPage& options = wizard.Options();
    HoldingRatioPage& ratios = wizard.Ratios();
    StrategyGroupPages& groups = wizard.Groups();
    PeriodCyclePage& cycle = wizard.Cycle();
    WizardFormVariables& variables = wizard.Variables();
    const std::string mode = wizard.Public().OperationMode;
    const char* modes[] = {"作多", kShortOnly, kBothSides};
    for (std::size_t i = 0; i < 3; ++i) {
        if (mode == modes[i]) options.Option多空選項[i].SetValue(true);
    }
    ratios.Check設定持股比例.SetValue(row.Flag("是否設定持股比例", 0));
    ratios.Sub_LoadHoldingRatioGrid(ratios.Long, row.Trimmed("作多取樣比例"),
                                    RatioLists(row, "作多持股比例條件編號", "作多符合持股比例", "作多不符合持股比例"),
                                    row.Flag("作多是否優先考慮符合條件", 0));
    ratios.Sub_LoadHoldingRatioGrid(ratios.Short, row.Trimmed("作空取樣比例"),
                                    RatioLists(row, "作空持股比例條件編號", "作空符合持股比例", "作空不符合持股比例"),
                                    row.Flag("作空是否優先考慮符合條件", 0));
    if (mode == kShortOnly) {
        Sub_LoadStrategyGroupSettings(groups.Long, long_rows, row.Text("作空顯示事件設定"),
                                      row.Text("作空顯示分析樣本設定"));
    } else if (mode == "作多" || mode == kBothSides) {
        Sub_LoadStrategyGroupSettings(groups.Long, long_rows, row.Text("作多顯示事件設定"),
                                      row.Text("作多顯示分析樣本設定"));
        if (mode == kBothSides && groups.Check多空雙向使用的進出策略分離.Value() == 1) {
            Sub_LoadStrategyGroupSettings(groups.Short, short_rows, row.Text("作空顯示事件設定"),
                                          row.Text("作空顯示分析樣本設定"));
        }
    }
    SetPickerDate(cycle.DTPicker期間起, variables.PeriodStart);
    SetPickerDate(cycle.DTPicker期間迄, variables.ResultEndDate);
    RestoreCycle(wizard, row);
    RestoreCosts(options, row);
    options.Combo投資組合的漲幅計算原則.SetListIndex(row.Text("投資組合的漲幅計算原則") == "2" ? 1 : 0);
    options.Combo買賣價位取用原則.SetListIndex(row.Text("買賣價位取用原則") == "2" ? 1 : 0);
    options.Check是否排除一價到底的股票.SetValue(row.Flag("是否排除一價到底的股票", 0));
    options.Check是否排除無交易價的股票.SetValue(row.Flag("是否排除無交易價的股票", 0));
    options.Check是否逐日計算報酬.SetValue(row.Flag("是否逐日計算報酬", 0));
    cycle.Check是否逐日檢查停損停利.SetValue(row.Flag("是否逐日檢查停損停利", 0));
    options.Check目前已下市列入回測.SetValue(row.Flag("目前已下市列入回測", 0));
    options.Check套用還權後日收盤.SetValue(row.Flag("是否套用還權後日收盤", 1));
    Sub_LoadCapSettings(options, 0, row);
    Sub_LoadCapSettings(options, 1, row);
    RestoreStop(options.Check停損利[0], options.Txt停損利[0], row, "是否設定停利", "停利幅度");
    RestoreStop(options.Check停損利[1], options.Txt停損利[1], row, "是否設定停損", "停損幅度");
    RestoreSample(wizard, row);
    RestoreReport(wizard, row);
    RestoreSingleStockCap(ratios.Long, row, "作多設定單一個股持股上限值");
    RestoreSingleStockCap(ratios.Short, row, "作空設定單一個股持股上限值");
    if (row.Trimmed("設定持股比例方式") == "2") {
        ratios.Long.Label持股比例.SetCaption(row.Trimmed("作多符合持股比例"));
        ratios.Short.Label持股比例.SetCaption(row.Trimmed("作空符合持股比例"));
        ratios.Option固定.SetValue(true);
    } else {
        ratios.Option自訂.SetValue(true);
    }
    RestoreHoldingDays(cycle, row);
    RestoreMoneySimulation(variables, row);
}

}  // namespace

void Sub_RestoreSettingsFromRecord(Frm歷史報酬分析精靈& wizard, ado::Recordset& rows) {
    if (rows.Eof()) return;
    const SettingsRow row(rows);
    const std::size_t long_rows = RestoreFirstRow(wizard, row);
    // Separate short strategies keep the number of groups their lists were saved with.
    const std::size_t short_rows = wizard.Groups().SeparateShortStrategies() ? row.List("回補條件編號").size() : 0;
    for (; !rows.Eof(); rows.MoveNext()) RestoreRow(wizard, row, long_rows, short_rows);
}

}  // namespace qv::wizard
