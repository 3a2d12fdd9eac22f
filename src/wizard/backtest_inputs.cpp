// The settings row, run inputs and strategy settings read off the wizard's pages.
#include "wizard/backtest_inputs.h"

#include <vector>

#include "catalogue/sample_members.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/box_numbers.h"

namespace qv::wizard {
namespace {

// Reads the wizard's pages and form variables into plain structures that a backtest or a screening
// can use without the form. FunRec_ReadBacktestSettings passes one record through the Read helpers
// in turn, each filling its own columns and leaving those that do not apply at their starting
// values. FunRec_ReadBacktestRunInputs wraps that record with the sample, benchmark and run flags.
// FunRec_ReadStrategySettings goes its own way and reads the strategy groups unjoined, side by
// side. The operation mode has to be in place before the groups are read, since it decides which
// side's columns are filled.
constexpr const char* kBothSides = "多空雙向";
constexpr const char* kShortOnly = "作空";

// Counts every non-zero state as ticked, unlike the weekday boxes of the run inputs, which are
// compared with 1.
bool Ticked(const ui::CheckBox& box) {
    return box.Value() != 0;
}

// Keeps the box's number for columns that store a numeric flag instead of a bool.
std::int16_t BoxValue(const ui::CheckBox& box) {
    return static_cast<std::int16_t>(box.Value());
}

// Returns an empty text when neither option is chosen.
std::string RatioChoice(const HoldingRatioSide& side) {
    if (side.Option同時符合條件時取樣比例[0].Value()) return "最高";
    if (side.Option同時符合條件時取樣比例[1].Value()) return "最低";
    return {};
}

// The ratio columns of one side: the grid's lists under ratio conditions, the fixed ratio otherwise.
struct RatioColumns {
    // With a fixed ratio only met is filled, and it then carries that ratio; the other four stay
    // empty.
    std::string choice, ids, aspects, met, unmet;
};

// The fixed ratio makes a round trip through BoxInteger, so the column gets a plain number: the
// caption "100" gives met = "100".
RatioColumns ReadRatioColumns(const HoldingRatioSide& side, bool by_conditions) {
    if (!by_conditions) return {{}, {}, {}, std::to_string(BoxInteger(side.Label持股比例.Caption())), {}};
    const HoldingRatioLists lists = HoldingRatioPage::Sub_CollectHoldingRatioGrid(side.MSHGrid持股比例條件);
    return {RatioChoice(side), lists.ConditionIds, lists.Aspects, lists.MetRatios, lists.UnmetRatios};
}

void ReadHoldingRatios(Frm歷史報酬分析精靈& wizard, backtest::BacktestSettingsRecord& record) {
    HoldingRatioPage& ratios = wizard.Ratios();
    record.是否設定持股比例 = Ticked(ratios.Check設定持股比例);
    if (ratios.Option固定.Value()) record.設定持股比例方式 = "2";
    if (ratios.Option自訂.Value()) record.設定持股比例方式 = "1";
    record.作多是否優先考慮符合條件 = Ticked(ratios.Long.Check優先考慮符合條件);
    record.作空是否優先考慮符合條件 = Ticked(ratios.Short.Check優先考慮符合條件);
    // The single-stock caps are stored whether or not their boxes are ticked; the run inputs carry
    // the on/off state separately.
    record.作多設定單一個股持股上限值 = BoxInteger(ratios.Long.Txt設定單一個股持股上限.Text());
    record.作空設定單一個股持股上限值 = BoxInteger(ratios.Short.Txt設定單一個股持股上限.Text());
    // Without holding ratios the ratio columns below keep their starting values, although the way
    // and the caps above are already stored.
    if (!record.是否設定持股比例) return;
    // The test is against "2" alone, so "1" and any other value read the condition grid.
    const bool by_conditions = record.設定持股比例方式 != "2";
    const RatioColumns long_side = ReadRatioColumns(ratios.Long, by_conditions);
    const RatioColumns short_side = ReadRatioColumns(ratios.Short, by_conditions);
    record.作多符合持股比例 = long_side.met;
    record.作空符合持股比例 = short_side.met;
    // A fixed ratio needs just the two columns set above; the rest describe conditions.
    if (!by_conditions) return;
    record.作多取樣比例 = long_side.choice;
    record.作多持股比例條件編號 = long_side.ids;
    record.作多持股比例條件哪一面 = long_side.aspects;
    record.作多不符合持股比例 = long_side.unmet;
    record.作空取樣比例 = short_side.choice;
    record.作空持股比例條件編號 = short_side.ids;
    record.作空持股比例條件哪一面 = short_side.aspects;
    record.作空不符合持股比例 = short_side.unmet;
}

void ReadCapsAndOptions(Frm歷史報酬分析精靈& wizard, backtest::BacktestSettingsRecord& record) {
    SampleOptionsPage& options = wizard.Options();
    record.是否逐日計算報酬 = Ticked(options.Check是否逐日計算報酬);
    record.作多是否設定持股上限 = Ticked(options.Check限制持股上限[0]);
    // Stored even when the cap is switched off, so a reader has to look at the flag column beside
    // it.
    record.作多持股上限 = BoxInteger(options.Txt限制持股上限檔數[0].Text());
    record.作多選股原則 = options.Combo選股原則[0].Text();
    // The first option means descending order; with it off the column is an empty text, whatever
    // the other option says.
    record.作多選股原則排序方式 = options.Option選股原則_作多[0].Value() ? "Desc" : "";
    record.作空是否設定持股上限 = Ticked(options.Check限制持股上限[1]);
    record.作空持股上限 = BoxInteger(options.Txt限制持股上限檔數[1].Text());
    record.作空選股原則 = options.Combo選股原則[1].Text();
    record.作空選股原則排序方式 = options.Option選股原則_作空[0].Value() ? "Desc" : "";
    record.是否設定停利 = BoxValue(options.Check停損利[0]);
    // Val takes the leading number of the text: "7.5" gives 7.5 and an empty box gives 0.
    record.停利幅度 = vb::Val(options.Txt停損利[0].Text());
    record.是否設定停損 = BoxValue(options.Check停損利[1]);
    record.停損幅度 = vb::Val(options.Txt停損利[1].Text());
    record.目前已下市列入回測 = BoxValue(options.Check目前已下市列入回測);
    record.是否套用還權後日收盤 = Ticked(options.Check套用還權後日收盤);
    // The two costs come from the settings kept with the page, not from the text boxes, so text
    // that has not reached those settings is not stored.
    record.週轉一次交易成本 = options.Settings.週轉一次交易成本;
    record.交易手續費 = options.Settings.交易手續費;
    // The two combos fall back differently when nothing is selected (index -1): this one gives
    // "2", while the price rule on the next line gives "1".
    record.投資組合的漲幅計算原則 = options.Combo投資組合的漲幅計算原則.ListIndex() == 0 ? "1" : "2";
    record.買賣價位取用原則 = options.Combo買賣價位取用原則.ListIndex() == 1 ? "2" : "1";
    record.是否排除一價到底的股票 = BoxValue(options.Check是否排除一價到底的股票);
    record.是否排除無交易價的股票 = BoxValue(options.Check是否排除無交易價的股票);
    const catalogue::SampleMemberState& samples = catalogue::SampleMembers();
    // The sample column is written only for a selected group sample that differs from its source;
    // otherwise it keeps its starting value.
    if (!samples.GroupSampleSelection.empty() && samples.GroupSampleSelection != samples.GroupSampleSource) {
        record.股票樣本 = samples.GroupSampleSelection;
    }
    record.報告內容 = wizard.Txt歷史報酬分析報告().Text();
}

void ReadCycle(Frm歷史報酬分析精靈& wizard, backtest::BacktestSettingsRecord& record) {
    PeriodCyclePage& cycle = wizard.Cycle();
    const WizardFormVariables& variables = wizard.Variables();
    record.期間起 = variables.PeriodStart;
    // The stored end is ResultEndDate. PeriodEnd is a separate value that travels in the run
    // inputs.
    record.期間迄 = variables.ResultEndDate;
    // Has to come before the two reads of cycle.Settings below, which take the values as this call
    // leaves them.
    cycle.Sub_ReadCheckPeriodUnit();
    record.買賣條件指定天數 = cycle.Settings.買賣條件指定天數;
    record.買賣條件計算週期 = cycle.Settings.買賣條件計算週期;
    if (cycle.Option計算週期方式_交易日.Value()) record.買賣條件計算週期方式 = kTradingDayKind;
    if (cycle.Option計算週期方式_日曆天.Value()) record.買賣條件計算週期方式 = kCalendarKind;
    record.是否逐日檢查停損停利 = BoxValue(cycle.Check是否逐日檢查停損停利);
    // Weekdays, months and the non-trading-day rule apply to calendar periods only; for
    // trading-day periods their columns are left alone.
    if (record.買賣條件計算週期方式 == kCalendarKind) {
        if (record.買賣條件計算週期 == "1") {
            std::vector<std::string> weekdays;
            // Boxes are numbered from 1 in the stored list: ticking the first and third gives
            // "1|3", and ticking none gives an empty text.
            for (std::size_t i = 0; i < cycle.Check星期幾.size(); ++i) {
                if (Ticked(cycle.Check星期幾[i])) weekdays.push_back(std::to_string(i + 1));
            }
            record.買賣條件計算週期選取單位 = vb::Join(weekdays, "|");
        } else if (record.買賣條件計算週期 == "2") {
            record.買賣條件計算週期選取單位 = variables.SelectedMonths;
            record.買賣條件計算週期選取月份天 = cycle.Combo這個月的第幾天.Text();
        }
        // The "no trade" option gives "1"; every other state counts as "2".
        record.買賣條件非交易日計算規則 = cycle.Option非交易日計算規則_不買賣.Value() ? "1" : "2";
    }
    record.是否設定個股持有天數 = BoxValue(cycle.Check設定個股持有天數);
    if (record.是否設定個股持有天數 == 0) return;
    // Trading days take their count from one box and calendar days from the other. The calendar
    // columns further down are filled only for the second way, and the counts are stored as typed.
    const bool trading_days = cycle.Option設定個股持有天數_交易日.Value();
    record.設定個股持有天數方式 = trading_days ? "1" : "2";
    record.設定個股持有天數 =
        trading_days ? cycle.Txt設定個股持有天數_交易日.Text() : cycle.Txt設定個股持有天數_日曆天.Text();
    if (trading_days) return;
    record.個股持有日曆種類 = cycle.Combo日曆種類.Text();
    record.個股持有日曆天數 = cycle.Combo日曆天數.Text();
}

// Takes the mode from the record rather than the wizard, so the caller must have set it already.
void ReadStrategyGroups(Frm歷史報酬分析精靈& wizard, backtest::BacktestSettingsRecord& record) {
    StrategyGroupPages& groups = wizard.Groups();
    const std::string& mode = record.操作方式;
    if (mode == "作多" || mode == kBothSides) {
        // The nine texts are matched to columns by position, in the order used here; the short
        // side below relies on the same order.
        const std::array<std::string, 9> texts = groups.Fun_JoinEnabledGroupSettings(groups.Long);
        record.作多使用事件編號 = texts[0];
        record.作多使用事件哪一面 = texts[1];
        record.買進條件編號 = texts[2];
        record.買進條件哪一面 = texts[3];
        record.賣出條件編號 = texts[4];
        record.賣出條件哪一面 = texts[5];
        record.作多分析樣本 = texts[6];
        record.作多顯示事件設定 = texts[7];
        record.作多顯示分析樣本設定 = texts[8];
    }
    const bool separate = groups.SeparateShortStrategies();
    if (separate) record.多空雙向使用的進出策略分離 = 1;
    // In mode 多空雙向 without separate strategies this leaves the short columns unset, so only the
    // long set is recorded.
    if (!separate && mode != kShortOnly) return;
    // In mode 作空 the long set of page 2 is the short strategy.
    const std::array<std::string, 9> texts = groups.Fun_JoinEnabledGroupSettings(separate ? groups.Short : groups.Long);
    record.作空使用事件編號 = texts[0];
    record.作空使用事件哪一面 = texts[1];
    // Positions 2 and 3 hold the buy conditions, which on the short side are the covers; 4 and 5
    // hold the sells, here the short sales.
    record.回補條件編號 = texts[2];
    record.回補條件哪一面 = texts[3];
    record.券空條件編號 = texts[4];
    record.券空條件哪一面 = texts[5];
    record.作空分析樣本 = texts[6];
    record.作空顯示事件設定 = texts[7];
    record.作空顯示分析樣本設定 = texts[8];
}

void ReadMoneySimulation(const WizardFormVariables& variables, backtest::BacktestSettingsRecord& record) {
    // Other modes leave these columns alone. The run inputs still set the starting amount for both
    // modes afterwards.
    if (variables.ModeLetter != "V") return;
    const MoneySimulationSettings& money = variables.Money;
    record.起始金額 = money.StartCapital;
    record.個股權重計算方式 = money.WeightMethod;
    record.個股權重計算欄位 = money.WeightColumn;
    // The unit goes to the period column and the kind to the period-way column, in the opposite
    // order to the struct. The specified days have no column here and reach the run through
    // AdjustSpecifiedDays.
    record.買賣條件計算週期_庫存調整 = money.AdjustPeriodUnit;
    record.買賣條件計算週期方式_庫存調整 = money.AdjustPeriodKind;
    record.買賣條件計算週期選取單位_庫存調整 = money.AdjustDayList;
    record.買賣條件計算週期選取月份天_庫存調整 = money.AdjustMonthDay;
    record.買賣條件非交易日計算規則_庫存調整 = money.AdjustNonTradingRule;
}

// A side's groups as the screening reads them: on the short side the short sale is the entry and the
// cover the exit; the long set of mode 作空 holds them the same way round.
screening::StrategySide ReadStrategySide(const StrategyGroupSide& side, bool short_pairs) {
    screening::StrategySide out;
    const StrategyGroupSet& groups = side.Groups;
    out.EventIds = groups.EventConditionId;
    out.EventFaces = groups.EventAspect;
    // With short_pairs set, a group whose buy id is "A" and sell id is "B" gets entry "B" and exit
    // "A". Ids and faces must be swapped together, or a condition would be read with the wrong
    // face.
    out.EntryIds = short_pairs ? groups.SellConditionId : groups.BuyConditionId;
    out.EntryFaces = short_pairs ? groups.SellAspect : groups.BuyAspect;
    out.ExitIds = short_pairs ? groups.BuyConditionId : groups.SellConditionId;
    out.ExitFaces = short_pairs ? groups.BuyAspect : groups.SellAspect;
    out.Samples = groups.AnalysisSample;
    out.GroupCount = side.Combo進出策略可設定組數.Text();
    // Keeps the tick and the visibility of each box side by side without filtering, so a ticked
    // but hidden group is still listed and the reader has to weigh both.
    for (const ui::CheckBox& box : side.Check啟用) {
        out.Enabled.push_back({static_cast<std::int16_t>(box.Value()), box.Visible});
    }
    // The event captions are taken from the buttons' tooltips, not from the text on them.
    for (const ui::CommandButton& button : side.Cmd事件設定) out.EventCaptions.push_back(button.ToolTipText);
    out.ShowEvents = static_cast<std::int16_t>(side.Check顯示事件設定.Value());
    out.ShowGroupSamples = static_cast<std::int16_t>(side.Check顯示群組設定.Value());
    return out;
}

}  // namespace

// The id comes from the caller, so the same page settings can be written under an id other than
// that of the opened decision.
backtest::BacktestSettingsRecord FunRec_ReadBacktestSettings(Frm歷史報酬分析精靈& wizard,
                                                             const std::string& condition_id) {
    backtest::BacktestSettingsRecord record;
    record.條件編號 = condition_id;
    // Set before the helpers run because ReadStrategyGroups reads it back from the record; moved
    // below that call, the group columns would be chosen from the starting value.
    record.操作方式 = wizard.Public().OperationMode;
    ReadHoldingRatios(wizard, record);
    ReadCapsAndOptions(wizard, record);
    ReadCycle(wizard, record);
    ReadStrategyGroups(wizard, record);
    ReadMoneySimulation(wizard.Variables(), record);
    return record;
}

backtest::BacktestRunInputs FunRec_ReadBacktestRunInputs(Frm歷史報酬分析精靈& wizard) {
    const WizardFormVariables& variables = wizard.Variables();
    backtest::BacktestRunInputs inputs;
    inputs.Settings = FunRec_ReadBacktestSettings(wizard, variables.OpenedConditionId);
    // Both modes start from the wizard's start value; only a money simulation stores it with its settings.
    inputs.Settings.起始金額 = variables.Money.StartCapital;
    inputs.ModeLetter = variables.ModeLetter;
    inputs.PeriodEnd = variables.PeriodEnd;
    const SampleOptionSettings& sample = wizard.Options().Settings;
    // Filled by position, so the order has to follow the fields of the target struct.
    inputs.Sample = {sample.SampleDailyView,    sample.SampleCodeColumn, sample.SampleIndexStock,
                     sample.SampleChangeColumn, sample.SampleQuoteTable, sample.SampleQuoteCodeColumn,
                     sample.SamplePriceColumn};
    // The sample's market, once the start of a run has looked it up.
    const std::array<std::string, 5>& market = variables.MarketInfo;
    // An empty first entry means the market has not been looked up yet, and Benchmark then keeps
    // its starting value.
    if (!market[0].empty()) inputs.Benchmark = {market[0], market[1], market[2], market[3], market[4]};
    // Adds one entry per box, ticked or not, so position stands for the weekday; the settings
    // record lists only the ticked ones.
    for (const ui::CheckBox& box : wizard.Cycle().Check星期幾) inputs.WeekdayBoxes.push_back(box.Value() == 1);
    inputs.AdjustSpecifiedDays = variables.Money.InventoryAdjustSpecifiedDays;
    inputs.LongSingleStockCapOn = wizard.Ratios().Long.Check設定單一個股持股上限.Value() != 0;
    inputs.ShortSingleStockCapOn = wizard.Ratios().Short.Check設定單一個股持股上限.Value() != 0;
    inputs.DecisionId = variables.OpenedConditionId;
    inputs.SavedDayTable = variables.DayRecordTable;
    inputs.OpenedFromSaved = variables.OpenedSaved == -1;
    inputs.SettingsChanged = wizard.Public().SettingsChanged;
    // A stored 0 is handed on as 6 and other values go through unchanged, so the run never sees 0.
    inputs.RecomputeAnswer = variables.RecomputeAnswer == 0 ? 6 : variables.RecomputeAnswer;
    return inputs;
}

screening::StrategySettings FunRec_ReadStrategySettings(Frm歷史報酬分析精靈& wizard) {
    StrategyGroupPages& groups = wizard.Groups();
    screening::StrategySettings settings;
    settings.OperationMode = wizard.Public().OperationMode;
    const bool short_only = settings.OperationMode == kShortOnly;
    // In mode 作空 the long set holds the short strategy, so its pairs are swapped as well. The
    // short set is swapped in every mode, and it is read even when the strategies are not
    // separate.
    settings.Long = ReadStrategySide(groups.Long, short_only);
    settings.Short = ReadStrategySide(groups.Short, true);
    settings.IncludeDelisted = static_cast<std::int16_t>(wizard.Options().Check目前已下市列入回測.Value());
    settings.SeparateShortStrategies = groups.SeparateShortStrategies() ? 1 : 0;
    const std::string& sample_table = wizard.Variables().SampleTable;
    // An empty sample table falls back to "B001", so the screening does not receive an empty table
    // name.
    settings.SampleTable = sample_table.empty() ? "B001" : sample_table;
    return settings;
}

}  // namespace qv::wizard
