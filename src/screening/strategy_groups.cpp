// The signals of a decision on one date (see strategy_groups.h).
#include "screening/strategy_groups.h"

#include <algorithm>
#include <optional>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/combined_screen.h"
#include "screening/content_columns.h"
#include "screening/list_algebra.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

// The outcome of a group that uses no event: it fires at once.
constexpr const char* kNoEvent = "不用事件直接計算";

// Returns a reference, so the empty text for a missing entry is static and stays valid after the
// call.
const std::string& At(const std::vector<std::string>& list, std::size_t i) {
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

// Enabled[i] is not bounds-checked; `i` must be below the number of enable boxes, as the loop in
// EvaluateStrategyGroups ensures.
bool IsConsidered(const StrategySide& side, std::size_t i) {
    return FunBool_CountsAsGroup(i, side.GroupCount, side.Enabled[i]);
}

// The codes a face-"8" event condition gives for its own hint code; nothing when its main row is missing.
std::string ScreenSingleEvent(const std::string& id, const std::string& face, const std::string& date,
                              std::int16_t convert) {
    // The main row is stored under the plain id, so "NOT" in whatever case is taken out for this
    // lookup; `id` itself keeps it for the screening below.
    const std::string bare = vb::Trim(vb::Replace(id, "NOT", "", 1, -1, vb::CompareMode::Text));
    const std::string sql = "select [參數一],[事件提示所選代號] from " + catalogue::Views().View_A036 +
                            " where 條件編號='" + foundation::SqlTextValue(bare) + "' ";
    ado::RecordsetPtr main = foundation::FunRs_Execute(sql, "錯誤'546'：");
    if (!foundation::QueryRunner().QueryOk || !main) RaiseScreeningFailure("事件條件 " + bare + " 的主檔：" + sql);
    if (main->Eof()) {
        foundation::Sub_CloseRecordset(main);
        return {};
    }
    const std::string table = vb::Trim(FunStr_ColumnText(*main, "參數一"));
    const std::string hint = vb::Trim(FunStr_ColumnText(*main, "事件提示所選代號"));
    // Closed before the screening, which runs its own queries on the same shared connection.
    foundation::Sub_CloseRecordset(main);
    // The service skips its rows when the starting list is empty, so the event's own code is set
    // as the list it starts from.
    Screening().ScreenCodeList = "'" + foundation::SqlTextValue(hint) + "'";
    ScreeningRequest request;
    // Passes the id with its "NOT", from which the service knows to take the complement. The join
    // word stays empty, so no earlier list is mixed in.
    request.Str_條件編號 = id;
    request.Str_哪一面 = face;
    request.Str_Date = date;
    request.Str_SampleView = catalogue::FunStr_TableDefViewName(table);
    request.Int_ConvertCodes = convert;
    return FunStr_篩選股票(request);
}

// The outcome of the event of group `i`: kNoEvent, the codes of the event, or empty when it did not occur.
std::string EventOutcome(const StrategySide& side, std::size_t i, const std::string& date, std::int16_t convert) {
    const std::string& id = At(side.EventIds, i);
    // An event id is ignored unless events are switched on, and the group then fires like one that
    // has no event.
    if (id.empty() || side.ShowEvents != 1) return kNoEvent;
    const std::string& face = At(side.EventFaces, i);
    if (face == "J") return FunStr_CombinedScreen(date, id, face, "", "", convert);
    // A complemented event that did not occur comes back as "符合", which is not empty and so counts
    // as fired.
    return ScreenSingleEvent(id, face, date, convert);
}

// The codes of `ids` (faces `faces`) joined by AND, screened from `sample`; empty without conditions.
std::string ScreenConditions(const std::string& ids, const std::string& faces, const std::string& sample,
                             const std::string& date, std::int16_t convert) {
    // Both lists are set even when there are no conditions, since a later complement reads the
    // group selection.
    Screening().ScreenCodeList = sample;
    catalogue::SampleMembers().GroupSampleSelection = sample;
    if (ids.empty()) return {};
    return FunStr_CombinedScreen(date, ids, faces, "而且", sample, convert);
}

// The entry and exit lists of group `i`.
void CombineConditionLists(const StrategySide& side, std::size_t i, const std::string& date,
                           const std::string& sample_table, std::int16_t convert, std::string& entry,
                           std::string& exit) {
    const auto& samples = catalogue::SampleMembers();
    // A copy, not a reference: ScreenConditions overwrites GroupSampleSelection, and both the
    // entry and the exit must start from the same sample.
    std::string sample = side.ShowGroupSamples == 0 ? samples.GroupSampleSelection : At(side.Samples, i);
    if (sample.empty()) sample = samples.GroupSampleSource;
    entry = ScreenConditions(At(side.EntryIds, i), At(side.EntryFaces, i), sample, date, convert);
    ui::Yield();
    exit = ScreenConditions(At(side.ExitIds, i), At(side.ExitFaces, i), sample, date, convert);
    // Runs after both sides are screened, because a "NOT" side is derived from the other one. With
    // sample A1, A2, A3 and exit list 'A2', a "NOT" entry becomes A1 and A3.
    if (At(side.EntryFaces, i) == "NOT") entry = FunVar_ComplementList(-1, exit, "", sample_table, convert, date);
    if (At(side.ExitFaces, i) == "NOT") exit = FunVar_ComplementList(-1, entry, "", sample_table, convert, date);
}

// The first considered group whose event occurred (or that uses none) decides the side's lists.
EventInformation EvaluateStrategyGroups(const StrategySide& side, const StrategySettings& settings,
                                        const std::string& date, std::string& entry, std::string& exit) {
    // Cleared first, so a date on which no group fires leaves no codes from an earlier date.
    entry.clear();
    exit.clear();
    std::int16_t convert = 0;
    std::string outcome;
    std::size_t fired = 0;
    for (std::size_t i = 0; i < side.Enabled.size(); ++i) {
        ui::Yield();
        if (!IsConsidered(side, i)) continue;
        if (settings.IncludeDelisted != 0) convert = -1;
        outcome = EventOutcome(side, i, date, convert);
        // An event that did not occur passes the turn to the next group; the first group that
        // fires ends the loop, even if its conditions then give empty lists.
        if (outcome.empty()) continue;
        CombineConditionLists(side, i, date, settings.SampleTable, convert, entry, exit);
        fired = i;
        break;
    }
    EventInformation information;
    // Also the result when no group was considered, as `outcome` then still has its initial empty
    // value.
    if (outcome.empty()) {
        information[1] = "全不符合";
    } else if (outcome == kNoEvent) {
        information[1] = "不指定";
    } else {
        information[0] = At(side.EventIds, fired);
        information[1] = At(side.EventCaptions, fired);
    }
    return information;
}

// Keeps the first candidate, then the larger ("最高") or smaller ("最低") one.
void Keep(std::optional<std::int16_t>& kept, std::int16_t candidate, const std::string& rule) {
    // With "最高" the candidates 30, 50, 40 keep 50, with "最低" 30; under another rule text the first
    // one, 30, stays.
    if (!kept || (rule == "最高" && *kept < candidate) || (rule == "最低" && *kept > candidate)) kept = candidate;
}

std::int16_t RatioCell(const std::string& text) {
    return vb::CInt(vb::Variant(text));
}

}  // namespace

bool FunBool_CountsAsGroup(std::size_t group, const std::string& group_count, const StrategyGroupBox& box) {
    // Groups count from 0, so a count of "2" admits groups 0 and 1. A text that does not start
    // with a number reads as 0 and admits none.
    if (vb::Val(group_count) <= static_cast<double>(group)) return false;
    return group_count == "1" || !box.Visible || box.Value == 1;
}

void Sub_查出該日期符合條件的代號(const StrategySettings& settings, const std::string& date, DateSignals& signals) {
    const std::string& mode = settings.OperationMode;
    if (mode == "作多" || mode == "多空雙向") {
        signals.LongEvent = EvaluateStrategyGroups(settings.Long, settings, date, signals.BuyList, signals.SellList);
        // Returns with the short and cover lists untouched.
        if (mode == "作多") return;
        if (settings.SeparateShortStrategies != 1) {
            // One strategy for both sides: its buy signal covers a short, its sell signal opens one.
            signals.CoverList = signals.BuyList;
            signals.ShortList = signals.SellList;
            return;
        }
        // Opening a short is the entry and covering it the exit, so ShortList goes first, the
        // reverse of the copied case above.
        signals.ShortEvent =
            EvaluateStrategyGroups(settings.Short, settings, date, signals.ShortList, signals.CoverList);
        return;
    }
    // A short-only decision keeps its groups in settings.Long; its entry list opens shorts and its
    // exit list covers them.
    if (mode == "作空")
        signals.ShortEvent =
            EvaluateStrategyGroups(settings.Long, settings, date, signals.ShortList, signals.CoverList);
}

std::int16_t Fun_HoldingRatioByConditions(const std::string& date, const HoldingRatioRule& rule) {
    std::optional<std::int16_t> met;
    std::optional<std::int16_t> unmet;
    bool screened = false;
    for (const HoldingRatioRow& row : rule.Rows) {
        ui::Yield();
        if (row.Selected.empty()) continue;
        screened = true;
        // Set again for each selected row, because the previous screening left its own result in
        // this list.
        Screening().ScreenCodeList = "'" + foundation::SqlTextValue(row.EventCode) + "'";
        ScreeningRequest request;
        request.Str_條件編號 = row.ConditionId;
        request.Str_哪一面 = "8";
        request.Str_Date = date;
        request.Str_SampleView = catalogue::FunStr_TableDefViewName(row.EventCodeTable);
        if (!FunStr_篩選股票(request).empty()) {
            Keep(met, RatioCell(row.MetRatio), rule.RuleText);
        } else {
            Keep(unmet, RatioCell(row.UnmetRatio), rule.RuleText);
        }
    }
    if (!screened) return 100;
    // Reading `unmet` is sound here: a selected row has filled one of the two, so if `met` is
    // empty `unmet` is not.
    if (rule.PreferMet == -1) return met ? *met : *unmet;
    // A missing side counts as 0, which cannot beat a positive ratio: met 60 and unmet 30 give 60,
    // unmet 30 alone gives 30.
    if (rule.RuleText == "最高") return std::max<std::int16_t>(met.value_or(0), unmet.value_or(0));
    if (rule.RuleText == "最低") {
        // The minimum needs both sides present, since a default of 0 would win over a real ratio.
        if (met && unmet) return std::min(*met, *unmet);
        return met ? *met : *unmet;
    }
    return 100;
}

}  // namespace qv::screening
