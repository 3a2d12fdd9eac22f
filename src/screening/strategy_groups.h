// The signals of a decision on one date: which codes its strategy groups give as buy, sell, short and
// cover lists, which event fired on each side, and the holding ratio a side's market-level conditions
// allow. The settings come in a plain struct that the analysis wizard fills from its pages. A screening
// that fails raises ScreeningFailure (screening_failure.h): it never reads as "no code". Caller's thread;
// screenings go through the query runner's shared connection and leave GroupSampleSelection set to the
// sample of the last group combined.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::screening {

// The enable box of one strategy group.
struct StrategyGroupBox {
    std::int16_t Value = 0;  // 1: ticked
    bool Visible = true;
};

// Whether group `group` of a side counts as a group of the decision: it is below the number the count
// text reads, and the count is "1", or the group's enable box is hidden, or it is ticked. The one rule
// of the wizard's Next button, of the stored group lists and of the evaluation below.
bool FunBool_CountsAsGroup(std::size_t group, const std::string& group_count, const StrategyGroupBox& box);

// The strategy groups of one side ("作多" long, "作空" short). The seven lists are parallel, indexed by
// group number from 0 (a list shorter than the groups reads as empty for the rest).
struct StrategySide {
    std::vector<std::string> EventIds;  // 作多/作空使用事件編號: event condition, possibly with "NOT", or empty
    std::vector<std::string> EventFaces;  // 作多/作空使用事件哪一面: "8" single event, "J" combined event
    std::vector<std::string> EntryIds;    // 買進/券空條件編號: entry condition ids joined with "|"
    std::vector<std::string> EntryFaces;  // 買進/券空條件哪一面: their faces; "NOT": not meeting the exit
    std::vector<std::string> ExitIds;     // 賣出/回補條件編號: exit condition ids joined with "|"
    std::vector<std::string> ExitFaces;   // 賣出/回補條件哪一面: their faces; "NOT": not meeting the entry
    std::vector<std::string> Samples;     // 作多/作空分析樣本: the group's own sample (code list) or empty

    std::string GroupCount;                  // text of the group-count combo
    std::vector<StrategyGroupBox> Enabled;   // one enable box per group; their number bounds the groups
    std::vector<std::string> EventCaptions;  // tooltip of each group's event button: the event's description
    std::int16_t ShowEvents = 0;             // 1: events are used
    std::int16_t ShowGroupSamples = 0;       // not 0: group samples are used
};

// One market-level row of a side's holding-ratio grid (the header row not included).
struct HoldingRatioRow {
    std::string Selected;        // 選取: not empty when the row is selected
    std::string MetRatio;        // 符合時持股比例(%)
    std::string UnmetRatio;      // 不符合時持股比例(%)
    std::string ConditionId;     // 條件編號 (a face-"8" event)
    std::string EventCode;       // 事件提示所選代號: the code the event is evaluated for
    std::string EventCodeTable;  // 事件提示所選代號表: the table that code comes from
};

// How a side combines the holding ratios of its rows.
struct HoldingRatioRule {
    std::vector<HoldingRatioRow> Rows;
    std::string RuleText;        // "最高" or "最低" when several rows give a ratio
    std::int16_t PreferMet = 0;  // -1: a met row's ratio wins over every unmet row
};

struct StrategySettings {
    std::string OperationMode;                 // "作多", "作空" or "多空雙向"
    StrategySide Long;                         // also the strategy of mode "作空"
    StrategySide Short;                        // the short side's own groups in mode "多空雙向" when kept separate
    std::int16_t IncludeDelisted = 0;          // not 0: screen through the codes quoted on each date
    std::int16_t SeparateShortStrategies = 0;  // 1: mode "多空雙向" screens the short side's own groups
    std::string SampleTable = "B001";          // the wizard's sample table code
};

// Element 0: the event condition of the group that fired (empty when no event was used); element 1 its
// description, "不指定" when no event was used, "全不符合" when no group fired.
using EventInformation = std::array<std::string, 2>;

// The outputs of one date; members a mode does not evaluate keep the values they came in with.
struct DateSignals {
    EventInformation LongEvent;
    EventInformation ShortEvent;
    std::string BuyList, SellList, ShortList, CoverList;
};

// Evaluates the strategy groups of the sides `settings.OperationMode` uses on `date` (eight digits) into
// `signals`: "作多" the buy and sell lists, "多空雙向" those and the short and cover lists (unless the short
// side is kept separate, the cover list copies the buy list and the short list the sell list), "作空" the
// long side's groups into the short and cover lists. Any other mode writes nothing.
void Sub_查出該日期符合條件的代號(const StrategySettings& settings, const std::string& date, DateSignals& signals);

// The holding ratio in per cent that the rows of `rule` give on `date`: 100 when no row is selected.
// A ratio cell that is not a number raises VB error 13.
std::int16_t Fun_HoldingRatioByConditions(const std::string& date, const HoldingRatioRule& rule);

}  // namespace qv::screening
