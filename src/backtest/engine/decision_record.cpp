// The day record's layout, its scratch table and its writer.
#include "backtest/engine/decision_record.h"

#include <fmt/format.h>

#include "backtest/engine/scratch_table_names.h"
#include "foundation/sql_text.h"
#include "platform/vb/numbers.h"

namespace qv::backtest {
namespace {

// Definitions shared by the table below. Lists of codes, dates and lots go into ntext because
// their length has no fixed bound, and real keeps single precision, as the float helpers here do.
constexpr std::string_view kText = "[ntext] NULL";
constexpr std::string_view kCollatedText = "[ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL";
constexpr std::string_view kReal = "[real] NULL";

// Rounds in double and narrows the result back to float, so a stored value is the float nearest to
// the rounded decimal.
float Rounded(float value, int digits) {
    return static_cast<float>(vb::Round(static_cast<double>(value), digits));
}

// Return in percent of `value` over `base`, two decimals.
float PercentOver(float value, float base) {
    // Requires a non-zero base. For example, 108 over 120 gives (108 - 120) * 100 / 120 = -10.
    return Rounded(static_cast<float>((value - base) * 100 / base), 2);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The names must match the strings Sub_WriteDecisionRecord passes to its recordset, since
// fields are found by name.
const std::vector<DecisionRecordColumn>& DecisionRecordColumns() {
    static const std::vector<DecisionRecordColumn> columns = {
        {"日期", "[nvarchar] (8) NOT NULL"},
        {"買賣日期", "[nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL"},
        {"符合買進", kText},
        {"符合賣出", kText},
        {"符合停利", kText},
        {"符合停損", kText},
        {"符合作多持滿天數", kText},
        {"符合作空持滿天數", kText},
        {"目前已下市", kText},
        {"買進", kText},
        {"賣出", kText},
        {"買進檔張數", kText},
        {"賣出檔張數", kText},
        {"調節買進檔張數", kText},
        {"調節賣出檔張數", kText},
        {"買進金額", kReal},
        {"賣出金額", kReal},
        {"作多持股", kText},
        {"作空持股", kText},
        {"作多持股檔數", kReal},
        {"作空持股檔數", kReal},
        {"作多持股檔張數", kText},
        {"作空持股檔張數", kText},
        {"買進及回補檔數", kReal},
        {"賣出及券空檔數", kReal},
        {"投資組合累計報酬率(%)", kReal},
        {"大盤單日漲跌幅(%)", kReal},
        {"作多持股比例(%)", kReal},
        {"作空持股比例(%)", kReal},
        {"投資組合單日漲跌幅(%)", kReal},
        {"大盤累計報酬率(%)", kReal},
        {"週轉率(%)", kReal},
        {"交易成本(%)", kReal},
        {"券空", kCollatedText},
        {"回補", kCollatedText},
        {"買進檔數", kReal},
        {"賣出檔數", kReal},
        {"券空檔數", kReal},
        {"回補檔數", kReal},
        {"買進及回補", kCollatedText},
        {"賣出及券空", kCollatedText},
        {"符合回補", kCollatedText},
        {"符合券空", kCollatedText},
        {"作多事件記錄", "[nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL"},
        {"作空事件記錄", "[nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL"},
        {"作多持股日期", kText},
        {"作空持股日期", kText},
        {"作多持股未買進且去掉賣出", kText},
        {"作空持股未券空且去掉回補", kText},
        {"期末持有現金", kReal},
        {"期末持有總值", kReal},
        {"相對過去最大值報酬率", kReal},
        {"近200日報酬率", kReal},
        {"近20日報酬率", kReal},
        {"未實現損益", kReal},
        {"空單市值", kReal},
        {"回補檔張數", kText},
        {"券空檔張數", kText},
        {"調節回補檔張數", kText},
        {"調節券空檔張數", kText},
        {"回補金額", "[float] NULL"},
        {"券空金額", "[float] NULL"},
    };
    return columns;
}

// UnionRecordSource puts this list on both sides of its UNION ALL, where columns pair by position,
// so one shared list keeps them aligned whatever the order in either table. A column added to
// DecisionRecordColumns must be added here too, or the union will not return it. Names containing
// a percent sign or parentheses need their brackets.
const std::string_view DecisionRecordColumnList =
    "日期,買賣日期,符合買進,符合賣出,符合停利,符合停損,目前已下市,買進,賣出,作多持股,作空持股,作多持股檔數,"
    "作空持股檔數,買進及回補檔數,賣出及券空檔數,[作多持股比例(%)],[作空持股比例(%)],[週轉率(%)],[交易成本(%)],"
    "[大盤單日漲跌幅(%)],[投資組合單日漲跌幅(%)],[大盤累計報酬率(%)],[投資組合累計報酬率(%)],[券空],[回補],"
    "[買進檔數],[賣出檔數],[券空檔數],[回補檔數],[買進及回補],[賣出及券空],[符合回補],[符合券空],[作多事件記錄],"
    "[作空事件記錄],[作多持股日期],[作空持股日期],[作多持股未買進且去掉賣出],[作空持股未券空且去掉回補],"
    "[符合作多持滿天數],[符合作空持滿天數],[買進檔張數],[賣出檔張數],[調節買進檔張數],[調節賣出檔張數],[買進金額],"
    "[賣出金額],[作多持股檔張數],[作空持股檔張數],[期末持有現金],[期末持有總值],[相對過去最大值報酬率],"
    "[近20日報酬率],[近200日報酬率],[未實現損益],[空單市值],[回補檔張數],[券空檔張數],[調節回補檔張數],"
    "[調節券空檔張數],[回補金額],[券空金額]";

// The brackets are part of the returned name. DecisionRecordTableStatement relies on them when it
// cuts the first and last character to form the key's name.
std::string ScratchDayTableName() {
    return "[" + RunScratchTable("暫存決策報酬分析表") + "]";
}

// Builds one batch: drop if present, create, then add the primary key. The key on 日期 lets the
// table hold one row per day, so appending the same day twice fails. Dropping first means that
// rows of an earlier run under the same name are lost.
std::string DecisionRecordTableStatement(const std::string& name) {
    // A blank follows the comma before these columns in the statement's text.
    static const std::vector<std::string_view> spaced = {
        "符合賣出", "作空持股", "賣出及券空檔數", "作多持股比例(%)", "大盤累計報酬率(%)",
        "回補",     "回補檔數", "符合回補",       "作多事件記錄",    "作多持股日期"};
    std::string definitions;
    for (const DecisionRecordColumn& column : DecisionRecordColumns()) {
        // Separators go in front of every column but the first, so the list ends without a
        // trailing comma. The extra blank affects only the text, not the table it creates.
        if (!definitions.empty()) {
            definitions += ",";
            for (std::string_view word : spaced)
                if (word == column.name) definitions += " ";
        }
        definitions += fmt::format("[{}] {}", column.name, column.definition);
    }
    // Strips the brackets so that the constraint becomes [PK_name] rather than a nested bracket. A
    // name shorter than two characters is used as it is.
    const std::string bare = name.size() >= 2 ? name.substr(1, name.size() - 2) : name;
    return fmt::format(
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].{0}') and OBJECTPROPERTY(id, "
        "N'IsUserTable') = 1) drop table [dbo].{0} CREATE TABLE [dbo].{0} ({1} ) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY] "
        "ALTER TABLE [dbo].{0} WITH NOCHECK ADD CONSTRAINT [PK_{2}] PRIMARY KEY  CLUSTERED ([日期]) ON [PRIMARY]",
        name, definitions, bare);
}

std::string ScratchRecordSource(const std::string& scratch_table) {
    return scratch_table;
}

std::string UnionRecordSource(const std::string& saved_table, const std::string& decision_id,
                              const std::string& scratch_table) {
    // The explicit list is needed because the saved table also has 代號, which the scratch table
    // lacks, so a star on each side would not line up. UNION ALL removes no duplicates: a day
    // present in both tables comes back twice. The alias is required, as a subquery after FROM
    // must be named.
    return fmt::format("(select {0} from {1} where 代號='{2}' UNION ALL select {0} from {3}) as [選出的決策紀錄]",
                       DecisionRecordColumnList, saved_table, foundation::SqlTextValue(decision_id), scratch_table);
}

std::string SavedRecordSource(const std::string& saved_table, const std::string& decision_id) {
    // The star also returns 代號 here, unlike the union form. Readers should therefore pick columns
    // by name rather than by position.
    return fmt::format("(select * from {} where 代號='{}') as [選出的決策紀錄]", saved_table,
                       foundation::SqlTextValue(decision_id));
}

// Fills one new row between AddNew and Update; columns that are not set stay NULL. It also changes
// `state` (index, maximum, record count, window), so it must run once per recorded day, after the
// day's lists, amounts and returns are final.
void Sub_WriteDecisionRecord(ado::Recordset& scratch, BacktestRunState& state, const BacktestSettingsRecord& settings,
                             bool daily_checks) {
    auto set = [&scratch](std::string_view column, const vb::Variant& value) {
        scratch.Fields(column).SetValue(value);
    };
    const std::string& day = state.CurrentDate;
    const bool check_day = day == state.CheckDate;
    scratch.AddNew();
    set("日期", day);
    set("買賣日期", state.NextTradingDate);

    // All four conditions must hold for the signal and trade columns to be left NULL. One adjust
    // day or one suspended short is enough to have them written.
    const bool quiet_day = !check_day && !daily_checks && day != state.AdjustDate && state.LendingSuspendedList.empty();
    if (!quiet_day) {
        // Signals and events are written on check days only. On another day that is not quiet, the
        // trades and exit lists below are still recorded.
        if (check_day) {
            set("作多事件記錄", state.LongEvent[0]);
            set("作空事件記錄", state.ShortEvent[0]);
            set("符合買進", state.BuyList);
            set("符合賣出", state.SellList);
            set("符合回補", state.CoverList);
            set("符合券空", state.ShortList);
        }
        set("符合停利", state.TakeProfitList);
        set("符合停損", state.StopLossList);
        set("符合作多持滿天數", state.LongHoldingDaysList);
        set("符合作空持滿天數", state.ShortHoldingDaysList);
        set("目前已下市", state.DelistedList);
        set("買進", state.Bought);
        set("賣出", state.Sold);
        set("買進檔張數", state.BoughtLots);
        set("賣出檔張數", state.SoldLots);
        set("調節買進檔張數", state.AdjustBoughtLots);
        set("調節賣出檔張數", state.AdjustSoldLots);
        set("買進金額", state.BoughtAmount);
        set("賣出金額", state.SoldAmount);
        set("回補", state.Covered);
        set("券空", state.Shorted);
        set("回補檔張數", state.CoveredLots);
        set("券空檔張數", state.ShortedLots);
        set("調節回補檔張數", state.AdjustCoveredLots);
        set("調節券空檔張數", state.AdjustShortedLots);
        set("回補金額", state.CoveredAmount);
        set("券空金額", state.ShortedAmount);
        set("買進檔數", state.BoughtCount);
        set("賣出檔數", state.SoldCount);
        set("回補檔數", state.CoveredCount);
        set("券空檔數", state.ShortedCount);
        set("週轉率(%)", state.Turnover);
        set("交易成本(%)", state.TransactionCost);
        // The combined counts carry the buys and the sells alone; covers and shorts have their own.
        set("買進及回補檔數", state.BoughtCount);
        set("賣出及券空檔數", state.SoldCount);
    }

    set("作多持股", state.LongHoldings);
    set("作空持股", state.ShortHoldings);
    set("期末持有現金", state.Cash);
    set("期末持有總值", state.TotalValue);
    set("未實現損益", state.UnrealisedGain);
    set("空單市值", state.ShortMarketValue);
    // Holding dates are stored only when take-profit, stop-loss or a holding-days limit is
    // switched on. An empty list leaves the column NULL instead of storing an empty text.
    if (settings.是否設定停利 != 0 || settings.是否設定停損 != 0 || settings.是否設定個股持有天數 != 0) {
        if (!state.LongHoldingDates.empty()) set("作多持股日期", state.LongHoldingDates);
        if (!state.ShortHoldingDates.empty()) set("作空持股日期", state.ShortHoldingDates);
    }
    if (!state.LongCarriedOver.empty()) set("作多持股未買進且去掉賣出", state.LongCarriedOver);
    if (!state.ShortCarriedOver.empty()) set("作空持股未券空且去掉回補", state.ShortCarriedOver);
    set("作多持股檔數", state.LongHoldingsCount);
    set("作空持股檔數", state.ShortHoldingsCount);
    set("作多持股檔張數", state.LongHoldingsLots);
    set("作空持股檔張數", state.ShortHoldingsLots);

    // The rounded index stays: the next day builds on it.
    state.PortfolioIndex = Rounded(state.PortfolioIndex, 2);
    // The index is based on 100, so an index of 112.35 is stored as a cumulative return of 12.35.
    const float index = state.PortfolioIndex;
    set("投資組合累計報酬率(%)", Rounded(index - 100, 2));
    set("大盤單日漲跌幅(%)", state.BenchmarkDayChange);
    set("作多持股比例(%)", state.LongHoldingsCount != 0 ? state.LongHoldingRatio : std::int16_t{0});
    set("作空持股比例(%)", state.ShortHoldingsCount != 0 ? state.ShortHoldingRatio : std::int16_t{0});
    set("投資組合單日漲跌幅(%)", state.PortfolioDayChange);
    set("大盤累計報酬率(%)", Rounded(state.BenchmarkIndex - 100, 2));

    // The maximum is raised before the comparison, so a new high records 0 and a day below it a
    // negative percentage. With a maximum of 120, an index of 108 records -10.
    if (index > state.RunningMaximum) state.RunningMaximum = index;
    set("相對過去最大值報酬率", PercentOver(index, state.RunningMaximum));

    state.RecordCount = static_cast<std::int16_t>(state.RecordCount + 1);
    const std::size_t count = static_cast<std::size_t>(state.RecordCount);
    // Slots are numbered from 1 like the records, so the vector needs count + 1 entries and slot 0
    // stays unused. Any slot newly added and never written holds 0, which the checks below treat
    // as no base value.
    state.RecordedIndexWindow.resize(count + 1, 0.0f);
    state.RecordedIndexWindow[count] = index;
    // The window includes the current record: at count 200 the base is slot 1, the first record,
    // which is 199 steps back. With fewer records or a zero base the column stays NULL, which also
    // avoids a division by zero.
    if (count >= 200 && state.RecordedIndexWindow[count - 199] != 0)
        set("近200日報酬率", PercentOver(index, state.RecordedIndexWindow[count - 199]));
    // Same rule over 20 records: at count 25 the base is slot 6.
    if (count >= 20 && state.RecordedIndexWindow[count - 19] != 0)
        set("近20日報酬率", PercentOver(index, state.RecordedIndexWindow[count - 19]));
    scratch.Update();
}

}  // namespace qv::backtest
