#include "backtest/report/incremental_trades.h"

#include "backtest/report/report_queries.h"
#include "backtest/report/trade_derivation.h"
#include "backtest/report/trade_rows.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "foundation/code_list_text.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

constexpr int kKeysetCursor = 1;
constexpr int kReadOnlyLock = 1;

const char* const kTradeColumns =
    "代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, 賣出價或回補價, [報酬率(%)], "
    "[相對大盤報酬率(%)], 持有期間最高價, 持有期間最低價 ";

std::string DateColumn(const std::string& price_rule) {
    return price_rule == "2" ? "買賣日期" : "日期";
}

// Moves to the first day record whose date column equals `date`; false when there is none.
bool FindDay(ado::Recordset& day_records, const std::string& date_column, const std::string& date) {
    day_records.MoveFirst();
    day_records.Find("[" + date_column + "] = '" + foundation::SqlTextValue(date) + "'");
    return !day_records.Eof();
}

std::optional<double> IndexCloseOnOrBefore(const std::string& date) {
    const auto row =
        QueryFirstRow("Select 收盤價 From " + catalogue::Catalogue().DailyQuoteAdjView + " Where (日期 <= N'" +
                          foundation::SqlTextValue(date) + "') And (股票代號 = N'TWA00') Order By 日期 Desc",
                      "錯誤'664'：");
    if (!row || (*row)[0].IsNull()) return std::nullopt;
    return vb::CDbl((*row)[0]);
}

// Completes the saved trades whose exit was the last saved exit date; that date, or the empty text.
std::string ProcessSavedTrades(const std::string& record_source, ado::Recordset& day_records, const std::string& table,
                               const std::string& decision, const std::string& last_date,
                               const std::string& saved_table, const std::string& price_rule,
                               const std::string& sample_code) {
    const auto last_exit = QueryFirstRow("SELECT TOP 1 賣出日或回補日 From " + saved_table + " WHERE (條件代號 = N'" +
                                             decision + "') ORDER BY  賣出日或回補日 DESC",
                                         "錯誤'575'：");
    if (!last_exit) return std::string();
    const std::string last_saved_exit = vb::TextOf((*last_exit)[0]);
    ado::RecordsetPtr open_trades = foundation::FunRs_OpenRecordset(
        "SELECT 代號,作多作空,買進日或券空日 From " + saved_table + " WHERE (條件代號 = N'" + decision +
            "') AND (賣出日或回補日 = N'" + foundation::SqlTextValue(last_saved_exit) + "')",
        kKeysetCursor, kReadOnlyLock, "錯誤'576'：");
    if (!foundation::QueryRunner().QueryOk || !open_trades) return std::string();
    const std::string date_column = DateColumn(price_rule);
    bool completed = true;
    for (; completed && !open_trades->Eof(); open_trades->MoveNext()) {
        const bool long_side = vb::TextOf(open_trades->Fields("作多作空").Value()) == "作多";
        const std::string entry_date = vb::TextOf(open_trades->Fields("買進日或券空日").Value());
        const std::string code = vb::TextOf(open_trades->Fields("代號").Value());
        completed = FindDay(day_records, date_column, entry_date) &&
                    FunBool_InsertTradeByLookup(entry_date, foundation::QuotedCodeList({code}),
                                                long_side ? "賣出" : "回補", long_side ? "作多" : "作空", last_date,
                                                record_source, table, "1", price_rule, sample_code);
    }
    foundation::Sub_CloseRecordset(open_trades);
    return completed ? last_saved_exit : std::string();
}

// Derives the entries from the day of the last saved exit date on.
bool ProcessNewTrades(const std::string& record_source, ado::Recordset& day_records, const std::string& table,
                      const std::string& last_saved_exit, const std::string& last_date, const std::string& price_rule,
                      const std::string& sample_code) {
    const std::string date_column = DateColumn(price_rule);
    if (!FindDay(day_records, date_column, last_saved_exit)) return false;
    for (; !day_records.Eof(); day_records.MoveNext()) {
        ui::Yield();
        const std::string date = vb::TextOf(day_records.Fields(date_column).Value());
        if (date == last_date) continue;
        const std::string bought = vb::TextOf(day_records.Fields("買進").Value());
        if (!vb::Trim(bought).empty() &&
            !FunBool_InsertTradeByLookup(date, bought, "賣出", "作多", last_date, record_source, table, "Null",
                                         price_rule, sample_code))
            return false;
        const std::string shorted = vb::TextOf(day_records.Fields("券空").Value());
        if (!vb::Trim(shorted).empty() &&
            !FunBool_InsertTradeByLookup(date, shorted, "回補", "作空", last_date, record_source, table, "Null",
                                         price_rule, sample_code))
            return false;
    }
    return true;
}

}  // namespace

std::optional<float> FunSng_IndexChangeBetweenDates(const std::string& first, const std::string& last) {
    const std::optional<double> start = IndexCloseOnOrBefore(first);
    const std::optional<double> end = IndexCloseOnOrBefore(last);
    if (!start || *start == 0 || !end) return std::nullopt;
    return static_cast<float>((*end - *start) / *start * 100.0);
}

bool FunBool_InsertTradeByLookup(const std::string& entry_date, const std::string& entry_list,
                                 const std::string& exit_column, const std::string& side, const std::string& last_date,
                                 const std::string& record_source, const std::string& table, const std::string& marker,
                                 const std::string& price_rule, const std::string& sample_code) {
    const std::string date_column = DateColumn(price_rule);
    for (const std::string& code :
         foundation::ParseCodeList(vb::Trim(entry_list)).value_or(std::vector<std::string>{})) {
        ui::Yield();
        ado::RecordsetPtr exit = foundation::FunRs_Execute(
            "select top 1 * from " + record_source + " where " + date_column + " > '" +
                foundation::SqlTextValue(entry_date) + "' and " + exit_column + " like '%''" +
                foundation::LikeLiteral(foundation::SqlTextValue(code)) + "''%' order by " + date_column,
            "錯誤'548'：");
        if (!foundation::QueryRunner().QueryOk) return false;
        TradeRow trade;
        trade.code = code;
        trade.side = side;
        trade.marker = marker;
        trade.entry_date = entry_date;
        const bool found = exit && exit->State() != ado::adStateClosed && !exit->Eof();
        trade.exit_date = found ? vb::TextOf(exit->Fields(date_column).Value()) : last_date;
        foundation::Sub_CloseRecordset(exit);
        trade.entry_price = FunStr_CloseOnOrBefore(code, entry_date, price_rule);
        trade.exit_price = FunStr_CloseOnOrBefore(code, trade.exit_date, price_rule);
        CompleteTrade(trade, sample_code, FunSng_IndexChangeBetweenDates(entry_date, trade.exit_date));
        if (!InsertTrade(table, trade)) return false;
    }
    return true;
}

std::string FunStr_TradeDetailSource(const std::string& record_source, ado::Recordset& day_records,
                                     const std::string& table, const std::string& decision_id,
                                     const std::string& price_rule, const std::string& sample_code) {
    const std::string saved_table = catalogue::FunStr_TableDefViewName("A080");
    const auto decision = foundation::ParseCodeList("'" + decision_id + "'");
    if (!decision || decision->size() != 1 || day_records.RecordCount() == 0) return std::string();
    const std::string id = foundation::SqlTextValue(decision->front());
    day_records.MoveLast();
    const std::string last_date = vb::TextOf(day_records.Fields(DateColumn(price_rule)).Value());
    const std::string last_saved_exit =
        ProcessSavedTrades(record_source, day_records, table, id, last_date, saved_table, price_rule, sample_code);
    if (last_saved_exit.empty()) return std::string();
    if (!ProcessNewTrades(record_source, day_records, table, last_saved_exit, last_date, price_rule, sample_code))
        return std::string();
    return std::string("(SELECT ") + kTradeColumns + "FROM " + saved_table + " WHERE (條件代號 = N'" + id +
           "') AND (賣出日或回補日 <> N'" + foundation::SqlTextValue(last_saved_exit) + "') UNION ALL SELECT " +
           kTradeColumns + "FROM " + table + ") 資料來源";
}

}  // namespace qv::backtest
