// The run's preparation, its day loop and the end of a run.
#include "backtest/engine/backtest_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "backtest/engine/check_date_calendar.h"
#include "backtest/engine/code_list_text.h"
#include "backtest/engine/daily_returns.h"
#include "backtest/engine/decision_record.h"
#include "backtest/engine/holding_ratios.h"
#include "backtest/engine/holdings_valuation.h"
#include "backtest/engine/position_exit_checks.h"
#include "backtest/engine/rebalancing.h"
#include "backtest/engine/run_resume.h"
#include "backtest/engine/scratch_table_names.h"
#include "backtest/engine/tradability_checks.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"
#include "screening/screening_failure.h"
#include "windows/backtest_progress_window.h"
#include "windows/window_globals.h"

namespace qv::backtest {
namespace {

// The values of one run that stay fixed from day to day.
struct RunContext {
    const BacktestRunInputs& inputs;
    const BacktestSettingsRecord& settings;
    std::string ex_rights_table;  // code M014
    bool daily_checks = false;    // holding days, or daily stops, are checked every trading day
    std::string holding_days_unit;
    bool money_mode = false;
    bool adjust_cycle = false;  // money mode with an inventory-adjustment cycle
};

bool QueryFailed() {
    return !foundation::QueryRunner().QueryOk;
}

// The first trading date on or after 期間起; empty when there is none (or the query failed).
std::string FirstTradingDate(const BacktestRunInputs& inputs) {
    const SampleQuoteFields& sample = inputs.Sample;
    const std::string start = foundation::SqlTextValue(inputs.Settings.期間起);
    const std::string sql =
        sample.IndexStock.empty()
            ? fmt::format("SELECT TOP 1 日期 FROM {} WHERE (日期 >= '{}') GROUP BY 日期 ORDER BY 日期 ",
                          sample.QuoteTable, start)
            : fmt::format("SELECT TOP 1 日期 FROM {} WHERE {}='{}' and (日期 >= '{}') ORDER BY 日期 ",
                          sample.QuoteTable, sample.CodeColumn, sample.IndexStock, start);
    return vb::Trim(foundation::GFunStr_QueryFirstValue(sql, "錯誤'276'："));
}

std::string NextMainCheckDate(const RunContext& run, const std::string& date) {
    const BacktestSettingsRecord& s = run.settings;
    return FunStr_NextCheckDate(run.inputs, s.買賣條件計算週期方式, s.買賣條件計算週期, date, run.inputs.PeriodEnd,
                                s.買賣條件指定天數, s.買賣條件計算週期選取單位, s.買賣條件計算週期選取月份天);
}

std::string NextAdjustDate(const RunContext& run, const std::string& date) {
    const BacktestSettingsRecord& s = run.settings;
    return FunStr_NextCheckDate(run.inputs, s.買賣條件計算週期方式_庫存調整, s.買賣條件計算週期_庫存調整, date,
                                run.inputs.PeriodEnd, run.inputs.AdjustSpecifiedDays,
                                s.買賣條件計算週期選取單位_庫存調整, s.買賣條件計算週期選取月份天_庫存調整);
}

// A fresh run's state on its first trading date; the money-mode inventory starts with one cash row.
void StartFresh(BacktestRunState& state, const RunContext& run, const std::string& first_date) {
    const double start_amount = run.settings.起始金額 * 10000;
    if (run.money_mode)
        conditions::FunBool_SaveQueryToTable(RunScratchTable("庫存調整列表"),
                                             "select 'CASH01' as 股票代號,CAST(" + vb::NumberText(start_amount) +
                                                 " AS bigint) as 庫存張數,2 as 庫存類別",
                                             "取代", "錯誤''：");
    state.CurrentDate = state.CheckDate = state.AdjustDate = first_date;
    state.DayIndex = 0;
    state.Cash = state.TotalValue = start_amount;
    state.ShortMarketValue = 0;
}

// The forced exits every rebalancing of the day passes on.
RebalanceSignals ForcedExits(const BacktestRunState& state) {
    RebalanceSignals signals;
    signals.TakeProfit = state.TakeProfitList;
    signals.StopLoss = state.StopLossList;
    signals.LongHoldingDays = state.LongHoldingDaysList;
    signals.ShortHoldingDays = state.ShortHoldingDaysList;
    return signals;
}

// A day that is not a check day. Returns false when a query failed.
bool RunOtherDay(BacktestRunState& state, const RunContext& run, const std::string& day, const std::string& next) {
    Sub_CheckHoldingDaysBothSides(state, run.inputs, day, run.holding_days_unit, state.LongHoldingDaysList,
                                  state.ShortHoldingDaysList, state.LastReturnDate);
    if (QueryFailed()) return false;
    if (run.settings.是否逐日檢查停損停利 != 0) {
        Sub_CheckStopsBothSides(state, run.inputs, day, state.TakeProfitList, state.StopLossList);
        if (QueryFailed()) return false;
        std::string no_buy, no_short;
        Sub_ExcludeUntradableCodes(state, run.inputs, day, next, no_buy, no_short, state.TakeProfitList,
                                   state.StopLossList);
        if (QueryFailed()) return false;
    }
    CopyPreviousDay(state);
    const bool adjust_day = run.adjust_cycle && !state.AdjustDate.empty() && state.AdjustDate == day;
    if (!adjust_day && !run.daily_checks && state.LendingSuspendedList.empty()) {
        state.LongCarriedOver = state.LongHoldings;
        state.ShortCarriedOver = state.ShortHoldings;
        state.Bought.clear();
        state.Sold.clear();
        state.Covered.clear();
        state.Shorted.clear();
        return true;
    }
    ui::Yield();
    RebalanceSignals signals = ForcedExits(state);
    std::string mode_letter;
    if (run.money_mode) {
        signals.Buy = signals.Short = "''";
        signals.LendingSuspended = state.LendingSuspendedList;
        if (!state.LendingSuspendedList.empty()) mode_letter = "V";
    }
    Sub_RebalancePortfolio(state, run.inputs, signals, day, mode_letter, next);
    return !QueryFailed();
}

// A check day: the strategy groups are screened, then every check runs before the rebalancing. Returns
// false when a query failed.
bool RunCheckDay(BacktestRunState& state, const RunContext& run, const std::string& next) {
    const std::string check = state.CheckDate;
    screening::DateSignals screened{state.LongEvent, state.ShortEvent, state.BuyList,
                                    state.SellList,  state.ShortList,  state.CoverList};
    screening::Sub_查出該日期符合條件的代號(run.inputs.Strategies, check, screened);
    state.LongEvent = screened.LongEvent;
    state.ShortEvent = screened.ShortEvent;
    state.BuyList = screened.BuyList;
    state.SellList = screened.SellList;
    state.ShortList = screened.ShortList;
    state.CoverList = screened.CoverList;
    ui::Yield();
    Sub_CheckHoldingDaysBothSides(state, run.inputs, check, run.holding_days_unit, state.LongHoldingDaysList,
                                  state.ShortHoldingDaysList, state.LastReturnDate);
    if (QueryFailed()) return false;
    ui::Yield();
    Sub_CheckStopsBothSides(state, run.inputs, check, state.TakeProfitList, state.StopLossList);
    if (QueryFailed()) return false;
    ui::Yield();
    Sub_CheckDelisted(state, run.inputs, check, state.DelistedList);
    if (QueryFailed()) return false;
    ui::Yield();
    Sub_ExcludeUntradableCodes(state, run.inputs, check, next, state.BuyList, state.ShortList, state.TakeProfitList,
                               state.StopLossList);
    if (QueryFailed()) return false;
    ui::Yield();
    CopyPreviousDay(state);
    RebalanceSignals signals = ForcedExits(state);
    signals.Buy = run.money_mode && state.BuyList.empty() ? std::string("''") : state.BuyList;
    signals.Sell = state.SellList;
    signals.Cover = state.CoverList;
    signals.Short = state.ShortList;
    signals.Delisted = state.DelistedList;
    signals.LendingSuspended = state.LendingSuspendedList;
    Sub_RebalancePortfolio(state, run.inputs, signals, check, run.inputs.ModeLetter, next);
    ui::Yield();
    return !QueryFailed();
}

std::string RoundedText(float value) {
    return vb::SingleText(static_cast<float>(vb::Round(static_cast<double>(value), 2)));
}

void ShowProgress(const BacktestRunState& state, const std::string& day) {
    windows::Frm進度顯示表單::Default().Sub_把狀態秀出來(
        day, vb::NumberText(state.BoughtCount), vb::NumberText(state.SoldCount),
        vb::SingleText(state.PortfolioDayChange), RoundedText(state.PortfolioIndex - 100),
        RoundedText(state.BenchmarkIndex - 100), vb::NumberText(state.LongHoldingsCount),
        vb::NumberText(state.ShortHoldingsCount), vb::NumberText(state.ShortedCount),
        vb::NumberText(state.CoveredCount), state.LongEvent[1], state.ShortEvent[1]);
}

// The returns, ratios, record and progress of a recorded day. Returns false when a query failed.
bool RecordDay(BacktestRunState& state, const RunContext& run, ado::Recordset& scratch, const std::string& day) {
    const std::int16_t previous_long = state.LongHoldingsCount;
    const std::int16_t previous_short = state.ShortHoldingsCount;
    state.LongHoldingsCount = static_cast<std::int16_t>(CountListItems(state.LongHoldings));
    state.ShortHoldingsCount = static_cast<std::int16_t>(CountListItems(state.ShortHoldings));
    Sub_UpdateDailyReturns(state, run.inputs, state.DayIndex, day, state.CheckDate, previous_long, previous_short,
                           state.LastReturnDate, run.daily_checks, run.inputs.ModeLetter);
    if (QueryFailed()) return false;
    state.LastReturnDate = day;
    ui::Yield();
    if (run.settings.是否設定持股比例) {
        Sub_SetHoldingRatios(state, run.inputs, day);
        if (QueryFailed()) return false;
        ui::Yield();
    }
    Sub_WriteDecisionRecord(scratch, state, run.settings, run.daily_checks);
    ui::Yield();
    ShowProgress(state, day);
    return true;
}

// One trading day of the loop. Returns false when a query or a screening failed: the day then stops
// before its rebalancing or its record.
bool RunDay(BacktestRunState& state, const RunContext& run, ado::Recordset& scratch, const std::string& day,
            const std::string& next) {
    state.LendingSuspendedList.clear();
    if (run.money_mode) {
        if (run.settings.操作方式 != "作空")
            Sub_ApplyExRightsDividends(state, run.ex_rights_table, day);
        else
            Sub_ListLendingSuspended("停券", day, state.ShortHoldings, state.LendingSuspendedList);
        if (QueryFailed()) return false;
    }
    try {
        if (!(day == state.CheckDate ? RunCheckDay(state, run, next) : RunOtherDay(state, run, day, next)))
            return false;
        Sub_ComputeHoldingsValue(state, run.inputs, day);
        if (QueryFailed()) return false;
        if (day == state.CheckDate || run.settings.是否逐日計算報酬) return RecordDay(state, run, scratch, day);
    } catch (const screening::ScreeningFailure&) {
        foundation::QueryRunner().QueryOk = false;
        return false;
    }
    return true;
}

}  // namespace

void CopyPreviousDay(BacktestRunState& state) {
    BacktestPreviousDay& previous = state.Previous;
    previous.LongHoldings = state.LongHoldings;
    previous.ShortHoldings = state.ShortHoldings;
    previous.LongHoldingDates = state.LongHoldingDates;
    previous.ShortHoldingDates = state.ShortHoldingDates;
    previous.LongCarriedOver = state.LongCarriedOver;
    previous.ShortCarriedOver = state.ShortCarriedOver;
    previous.Bought = state.Bought;
    previous.Sold = state.Sold;
    previous.Covered = state.Covered;
    previous.Shorted = state.Shorted;
    previous.Cash = state.Cash;
    previous.TotalValue = state.TotalValue;
    previous.ShortMarketValue = state.ShortMarketValue;
}

std::string FunStr_RunBacktest(BacktestRunState& state, const BacktestRunInputs& inputs) {
    const BacktestSettingsRecord& settings = inputs.Settings;
    const bool money_mode = inputs.ModeLetter == "V";
    const RunContext run{
        inputs,
        settings,
        catalogue::FunStr_TableDefViewName("M014"),
        settings.是否設定個股持有天數 != 0 ||
            (settings.是否逐日檢查停損停利 != 0 && (settings.是否設定停利 != 0 || settings.是否設定停損 != 0)),
        settings.設定個股持有天數方式 == "1" ? "1" : "2",
        money_mode,
        money_mode && !settings.買賣條件計算週期方式_庫存調整.empty(),
    };

    ui::Yield();
    const std::string first_date = FirstTradingDate(inputs);
    if (first_date.empty()) return QueryFailed() ? std::string() : std::string("EOF");

    state = BacktestRunState{};
    state.ScratchTableName = ScratchDayTableName();
    foundation::FunRs_Execute(DecisionRecordTableStatement(state.ScratchTableName), "錯誤'429'：");
    StartFresh(state, run, first_date);
    ado::RecordsetPtr scratch =
        foundation::FunRs_OpenRecordset("select top 1 * from " + state.ScratchTableName, 1, 2, "錯誤'524'：");
    if (!scratch) return first_date;

    int saved_rows = 0;
    if (ResumeRequested(inputs) && Sub_ResumeFromSavedRecords(state, inputs, saved_rows)) {
        ui::ProgressBar& bar = windows::Frm進度顯示表單::Default().PBar();
        bar.Value = 0;
        bar.Max = std::max(1.0f, bar.Max - static_cast<float>(vb::Fix(5.0 * saved_rows / 7)));
    } else {
        ui::Yield();
    }

    const auto finish = [&scratch, &state](const std::string& result) {
        foundation::Sub_CloseRecordset(scratch);
        Sub_SaveUnsavedReturnMembers(state);
        return result;
    };
    while (!state.CurrentDate.empty() && state.CurrentDate <= inputs.PeriodEnd) {
        ui::Yield();
        const std::string day = state.CurrentDate;
        const std::string next = NextTradingDate(inputs, day);
        state.NextTradingDate = next;
        if ((next.empty() || next > inputs.PeriodEnd) && settings.買賣價位取用原則 == "2") break;
        const bool completed = !QueryFailed() && RunDay(state, run, *scratch, day, next);
        std::int16_t& cancel = windows::Globals().BacktestCancelRequested;
        if (!completed || cancel == -1 || QueryFailed()) {
            cancel = 0;
            return finish(day);
        }
        if (!state.CheckDate.empty() && state.CheckDate <= day)
            state.CheckDate = NextMainCheckDate(run, state.CheckDate);
        if (run.adjust_cycle && !state.AdjustDate.empty() && state.AdjustDate <= day)
            state.AdjustDate = NextAdjustDate(run, state.AdjustDate);
        // A cycle whose next date could not be read would silently end its check days.
        if (QueryFailed()) return finish(day);
        state.CurrentDate = next;
        state.DayIndex = static_cast<std::int16_t>(state.DayIndex + 1);
    }
    return finish(state.LastReturnDate);
}

}  // namespace qv::backtest
