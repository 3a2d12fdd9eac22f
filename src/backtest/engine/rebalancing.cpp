// One day's rebalancing (see rebalancing.h).
#include "backtest/engine/rebalancing.h"

#include "backtest/engine/code_list_text.h"
#include "backtest/engine/position_sizing.h"
#include "backtest/engine/scratch_table_names.h"
#include "backtest/engine/selection_order.h"
#include "backtest/engine/tradability_checks.h"
#include "foundation/query_runner.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"
#include "screening/list_algebra.h"

namespace qv::backtest {
namespace {

// The fields of one side of the book, so that one pass serves both sides.
struct Side {
    std::string& holdings;
    std::string& working;
    std::string& holding_dates;
    std::string& entries;
    std::int16_t& entry_count;
    std::string& exits;
    std::int16_t& exit_count;
    bool capped;
    std::int16_t cap;
};

Side LongSide(BacktestRunState& state, const BacktestSettingsRecord& settings) {
    return {state.LongHoldings,     state.LongHoldingsWorking,
            state.LongHoldingDates, state.Bought,
            state.BoughtCount,      state.Sold,
            state.SoldCount,        settings.作多是否設定持股上限,
            settings.作多持股上限};
}

Side ShortSide(BacktestRunState& state, const BacktestSettingsRecord& settings) {
    return {state.ShortHoldings,     state.ShortHoldingsWorking,
            state.ShortHoldingDates, state.Shorted,
            state.ShortedCount,      state.Covered,
            state.CoveredCount,      settings.作空是否設定持股上限,
            settings.作空持股上限};
}

void ResetTrades(BacktestRunState& state) {
    for (std::string* list : {&state.Bought, &state.Sold, &state.Covered, &state.Shorted, &state.BoughtLots,
                              &state.SoldLots, &state.AdjustBoughtLots, &state.AdjustSoldLots, &state.ShortedLots,
                              &state.CoveredLots, &state.AdjustShortedLots, &state.AdjustCoveredLots}) {
        list->clear();
    }
    state.BoughtCount = state.SoldCount = state.CoveredCount = state.ShortedCount = 0;
    state.BoughtAmount = state.SoldAmount = state.CoveredAmount = state.ShortedAmount = 0;
}

// Entries and exits of one side netted: a code signalled both ways is dropped from both lists.
void NetSignals(const std::string& entries, const std::string& exits, std::string& net_entries,
                std::string& net_exits) {
    net_entries.clear();
    net_exits.clear();
    if (exits.empty() || entries.empty()) {
        if (!entries.empty()) {
            net_entries = entries;
        } else {
            net_exits = exits;
        }
    } else if (entries != exits) {
        screening::Sub_RemoveListItems(net_entries, net_exits, entries, exits);
    }
}

// A capped side takes its lists ranked by its selection principle, or shuffled under "隨機".
std::string Ordered(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& list,
                    const std::string& date, const std::string& principle, const std::string& order) {
    if (list.empty()) return list;
    if (principle == "隨機") return FunStr_ShuffleCodes(state, inputs, list);
    return FunStr_RankCodesByField(inputs, list, date, principle, order);
}

// Closes the held positions of `exit_list`, each once.
void ExitPass(Side& side, const std::string& exit_list, bool tracking) {
    for (const std::string& item : vb::Split(exit_list, ",")) {
        ui::Yield();
        if (!ListContains(side.working, item)) continue;
        side.working = vb::Replace(side.working, item, "");
        side.holdings = RemoveFromList(side.holdings, item);
        side.exits += "," + item;
        ++side.exit_count;
        if (tracking) side.holding_dates = vb::Replace(side.holding_dates, item, "");
    }
    side.exits = DropLeadingComma(side.exits);
}

// Opens the candidates of `candidates` in order while the side's cap allows, skipping the codes that
// `skip` holds, the codes already entered and the codes already held.
void EntryPass(Side& side, const std::string& candidates, const std::string& skip, const std::string& date,
               bool tracking) {
    for (const std::string& item : vb::Split(candidates, ",")) {
        ui::Yield();
        if (ListContains(skip, item) || ListContains(side.entries, item) || ListContains(side.holdings, item)) continue;
        if (side.capped && !(CountListItems(side.holdings) < side.cap)) continue;
        side.holdings = JoinLists(side.holdings, item);
        side.entries += "," + item;
        ++side.entry_count;
        if (tracking) side.holding_dates += "," + item + "|" + date;
    }
    side.entries = DropLeadingComma(side.entries);
}

// Marks the day's exits as sold in the money-mode inventory, for the sizing to settle.
void MarkSold(const std::string& exits) {
    if (exits.empty()) return;
    foundation::FunRs_Execute(
        "update " + InventoryTable() + " set 庫存類別=0 where 股票代號 in (" + SqlCodeList(exits) + ")", "錯誤''：");
}

void TakeLongSizing(BacktestRunState& state, const std::array<std::string, 14>& r) {
    if (!r[0].empty()) {
        state.Bought = r[0];
        state.BoughtCount = vb::CInt(vb::Val(r[4]));
        state.BoughtLots = r[2];
        state.AdjustBoughtLots = r[8];
        state.BoughtAmount = vb::Round(vb::Val(r[12]), 2);
    }
    state.LongHoldings = r[6];
    state.LongHoldingsLots = r[7];
    state.Cash = vb::Val(r[10]);
    if (!r[1].empty()) {
        state.Sold = JoinLists(state.Sold, r[1]);
        state.SoldCount = vb::CInt(state.SoldCount + vb::Val(r[5]));
    }
    state.SoldLots = r[3];
    state.AdjustSoldLots = r[9];
    state.SoldAmount = vb::Round(vb::Val(r[13]), 2);
}

void TakeShortSizing(BacktestRunState& state, const std::array<std::string, 14>& r) {
    if (!r[0].empty()) {
        state.Shorted = r[0];
        state.ShortedCount = vb::CInt(vb::Val(r[4]));
        state.ShortedLots = r[2];
        state.AdjustShortedLots = r[8];
        state.ShortedAmount = vb::Round(vb::Val(r[12]), 2);
    }
    state.ShortHoldings = r[6];
    state.ShortHoldingsLots = r[7];
    state.TotalValue = vb::Val(r[11]);
    if (!r[1].empty()) {
        state.Covered = JoinLists(state.Covered, r[1]);
        state.CoveredCount = vb::CInt(state.CoveredCount + vb::Val(r[5]));
    }
    state.CoveredLots = r[3];
    state.AdjustCoveredLots = r[9];
    state.CoveredAmount = vb::Round(vb::Val(r[13]), 2);
}

// Sizes `candidates` and takes the result into the side's fields; a sizing that failed leaves them.
void Size(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& candidates,
          const std::string& date, const std::string& next_date, bool short_side) {
    const std::array<std::string, 14> result = Fun_AdjustPositionLots(state, inputs, candidates, date, next_date);
    if (!foundation::QueryRunner().QueryOk) return;
    if (short_side) {
        TakeShortSizing(state, result);
    } else {
        TakeLongSizing(state, result);
    }
}

}  // namespace

void Sub_RebalancePortfolio(BacktestRunState& state, const BacktestRunInputs& inputs, const RebalanceSignals& signals,
                            const std::string& date, const std::string& mode_letter, const std::string& next_date) {
    const BacktestSettingsRecord& settings = inputs.Settings;
    ResetTrades(state);

    const std::string sell = JoinLists(signals.Sell, signals.LongHoldingDays);
    const std::string cover = JoinLists(signals.Cover, signals.ShortHoldingDays);
    std::string net_buy, net_sell, net_cover, net_short;
    NetSignals(signals.Buy, sell, net_buy, net_sell);
    if (!signals.Short.empty() && !cover.empty() && (signals.Short == sell || cover == signals.Buy)) {
        net_cover = net_buy;
        net_short = net_sell;
    } else {
        NetSignals(cover, signals.Short, net_cover, net_short);
    }

    std::string buy_list = net_buy, sell_list = net_sell, cover_list = net_cover, short_list = net_short;
    if (settings.作多是否設定持股上限) {
        buy_list = Ordered(state, inputs, net_buy, date, settings.作多選股原則, settings.作多選股原則排序方式);
        sell_list = Ordered(state, inputs, net_sell, date, settings.作多選股原則, settings.作多選股原則排序方式);
    }
    if (settings.作空是否設定持股上限) {
        cover_list = Ordered(state, inputs, net_cover, date, settings.作空選股原則, settings.作空選股原則排序方式);
        short_list = Ordered(state, inputs, net_short, date, settings.作空選股原則, settings.作空選股原則排序方式);
    }
    for (const std::string* forced : {&signals.TakeProfit, &signals.StopLoss, &signals.Delisted}) {
        if (forced->empty()) continue;
        sell_list += "," + *forced;
        cover_list += "," + *forced;
    }
    if (!signals.LendingSuspended.empty()) cover_list += "," + signals.LendingSuspended;
    sell_list = DropLeadingComma(sell_list);
    cover_list = DropLeadingComma(cover_list);

    const bool tracking =
        settings.是否設定停利 != 0 || settings.是否設定停損 != 0 || settings.是否設定個股持有天數 != 0;
    // Sales are marked in the inventory whenever the run keeps one, so that a sizing on the same day
    // settles them instead of keeping the positions.
    const bool marks_inventory = mode_letter == "V" || inputs.ModeLetter == "V";
    const std::string forced_exits = signals.TakeProfit + "," + signals.StopLoss + "," + signals.Delisted + ",";
    Side long_side = LongSide(state, settings);
    Side short_side = ShortSide(state, settings);
    const std::string& operation = settings.操作方式;
    if (operation == "作多") {
        if (!state.Previous.LongHoldings.empty() && !sell_list.empty()) ExitPass(long_side, sell_list, tracking);
        if (marks_inventory) MarkSold(state.Sold);
        state.LongCarriedOver = state.LongHoldings;
        if (!buy_list.empty()) {
            if (mode_letter == "B") {
                EntryPass(long_side, buy_list, forced_exits + signals.LongHoldingDays, date, tracking);
                state.LongHoldingDates = DropLeadingComma(state.LongHoldingDates);
            } else {
                Size(state, inputs, buy_list, date, next_date, false);
            }
        }
    } else if (operation == "作空") {
        if (!state.Previous.ShortHoldings.empty() && !cover_list.empty()) ExitPass(short_side, cover_list, tracking);
        if (marks_inventory) MarkSold(state.Covered);
        state.ShortCarriedOver = state.ShortHoldings;
        if (!short_list.empty()) {
            if (mode_letter == "B") {
                EntryPass(short_side, short_list, forced_exits + signals.ShortHoldingDays, date, tracking);
            } else {
                std::string lendable;
                Sub_ListLendingSuspended("", date, short_list, lendable);
                Size(state, inputs, lendable.empty() ? "''" : lendable, date, next_date, true);
            }
        }
    } else if (operation == "多空雙向") {
        ExitPass(short_side, cover_list, tracking);
        state.ShortCarriedOver = state.ShortHoldings;
        ExitPass(long_side, sell_list, tracking);
        state.LongCarriedOver = state.LongHoldings;
        // Without separate strategies a signal that closed a position on one side opens nothing on the other.
        const bool separate = settings.多空雙向使用的進出策略分離 != 0;
        EntryPass(short_side, short_list, separate ? "" : state.Sold, date, tracking);
        if (!buy_list.empty()) EntryPass(long_side, buy_list, separate ? "" : state.Covered, date, tracking);
    }

    state.LongHoldings = DropOuterCommas(state.LongHoldings);
    state.ShortHoldings = DropOuterCommas(state.ShortHoldings);
    state.LongHoldingsWorking = state.LongHoldings;
    state.ShortHoldingsWorking = state.ShortHoldings;
    state.LongCarriedOver = DropOuterCommas(state.LongCarriedOver);
    state.ShortCarriedOver = DropOuterCommas(state.ShortCarriedOver);
}

}  // namespace qv::backtest
