// Ex-rights adjustments and the valuation of the inventory (see holdings_valuation.h).
#include "backtest/engine/holdings_valuation.h"

#include "backtest/engine/query_values.h"
#include "backtest/engine/scratch_table_names.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::backtest {
namespace {

// The inventory joined with the day's events: cash per 張, the 張 factor and the reference price.
std::string EventSource(const std::string& table, const std::string& date) {
    // The left join keeps inventory rows without an event, with NULL in the event columns; the
    // callers' sums skip these rows and the update adds 0 to them. Cash per share is multiplied by
    // 1000 to give cash per 張, and a stock dividend of 1 gives the factor 1 + 1 * 0.1 = 1.1. The
    // ex-rights reference price is preferred to the ex-dividend one.
    const std::string inv = InventoryTable();
    const std::string day = foundation::SqlTextValue(date);
    const std::string reference = "case when [除權參考價] is null then [除息參考價] else [除權參考價] end as [參考價]";
    return "select " + inv + ".*,[現金股利(元)],[股票股利合計(元)],[參考價] from " + inv + " " +
           " left outer join (select 股票代號,isnull([現金股利(元)]*1000,0) as [現金股利(元)],"
           "1+isnull([股票股利合計(元)],0)*0.1 as [股票股利合計(元)]," +
           reference + " from " + table + " where (除權日='" + day + "' or 除息日='" + day +
           "') and 股票代號 in (select 股票代號 from " + inv + ") " +
           " union select 股票代號,isnull([現金股利(元)]*1000,0) as [現金股利(元)],"
           "1+isnull([每仟股減少(股)],0)*0.001 as [股票股利合計(元)]," +
           reference + " from sysdec where (開始買賣日期='" + day + "') and 股票代號 in (select 股票代號 from " + inv +
           ")) as [當天有除權息資料] " + " on " + inv + ".股票代號=[當天有除權息資料].股票代號 ";
}

}  // namespace

void Sub_ApplyExRightsDividends(BacktestRunState& state, const std::string& ex_rights_table, const std::string& date) {
    const std::string source = EventSource(ex_rights_table, date);
    // Must run before the update below, since it needs the lots held before the event. Whole 張
    // stay as stock and the fraction is paid in cash: 15 張 at factor 1.1 make 16.5, so 16 are kept
    // and 0.5 * 1000 * reference price is added to the cash dividend. The third argument of round
    // makes it truncate.
    const double paid = FirstNumber(
        "select sum((庫存張數*[現金股利(元)])+((庫存張數*[股票股利合計(元)]-round(庫存張數*"
        "[股票股利合計(元)],0,1))*1000*[參考價])) as [總股票股利兌換] from (" +
            source + ") as [除權息資料]  ",
        "錯誤''：");
    state.Cash = vb::Round(state.Cash + paid, 0);
    // Adds the whole new 張 to each row, 1 in the example of 15 becoming 16. A row with 庫存類別 2 gets
    // the paid amount instead. A second call for the same date would apply the event again.
    foundation::FunRs_Execute(
        "UPDATE " + InventoryTable() +
            " SET 庫存張數=case when Old.庫存張數 is null then 0 else Old.庫存張數 end+case when "
            "New.總股票股利整數 is null then 0 else New.總股票股利整數 end FROM " +
            InventoryTable() + " as Old, (select 股票代號,case when 庫存類別=2 then " + vb::NumberText(paid) +
            " else round(庫存張數*[股票股利合計(元)],0,1)-庫存張數 end as [總股票股利整數] from (" + source +
            ") as [除權息資料])   as New WHERE Old.股票代號=New.股票代號",
        "錯誤''：");
}

void Sub_ComputeHoldingsValue(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date) {
    if (inputs.ModeLetter != "V") return;
    const std::string& quotes = inputs.Sample.QuoteTable;
    const std::string day = foundation::SqlTextValue(date);
    // Values each holding at the day's close * 1000 per 張, so 3 張 at 50 count 150000. A stock
    // without a quote that day takes its latest earlier close. Dates are compared as text, so they
    // must sort in calendar order.
    const double value = FirstNumber(
        "select sum(收盤價張數乘積合) as 收盤價張數乘積加總 from (select 庫存資料.庫存張數*case when "
        "[當日收盤資料].收盤價 is "
        "null then (select top 1  收盤價*1000  from " +
            quotes + " where 日期<='" + day +
            "' and 股票代號= [庫存資料].股票代號 order by 日期 desc) else [當日收盤資料].收盤價 end as "
            "收盤價張數乘積合 from " +
            InventoryTable() + " as 庫存資料 left outer join (select 股票代號,收盤價*1000 as 收盤價 from " + quotes +
            " where 日期='" + day +
            "') as [當日收盤資料] on 庫存資料.股票代號=[當日收盤資料].股票代號) as [收盤價張數乘積]",
        "錯誤''：");
    if (inputs.Settings.操作方式 != "作空") {
        state.TotalValue = value + state.Cash;
        return;
    }
    state.ShortMarketValue = value;
    // On a day with shorts or covers, the total is kept as it stands, cash becomes what is left
    // after the short value, and the running gain restarts at 0.
    if (!state.Shorted.empty() || !state.Covered.empty()) {
        state.UnrealisedGain = 0;
        state.Cash = state.TotalValue - state.ShortMarketValue;
    } else {
        // A short gains when its value falls: from 500000 to 480000 the gain is 20000, added to
        // the previous day's total. `Previous` must still hold that day's figures. The unrealised
        // gain accumulates, so a repeated call would count the day twice.
        const double gain = -(state.ShortMarketValue - state.Previous.ShortMarketValue);
        state.UnrealisedGain += gain;
        state.TotalValue = state.Previous.TotalValue + gain;
    }
}

}  // namespace qv::backtest
