/*
 * Builds, fills and stores the rows of the trade scratch table. Sub_CreateStockDetailTemp has to
 * run first and returns the table name that InsertTrade needs; CompleteTrade has to run before
 * InsertTrade, because it turns the prices into text that can stand in SQL without quotes. Price
 * view, code column and close column come from the shared export state, so the same code serves
 * different samples.
 */
#include "backtest/report/trade_rows.h"

#include "backtest/excel/export_state.h"
#include "backtest/report/day_counts.h"
#include "backtest/report/report_queries.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/stock_list.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "screening/code_tables.h"

namespace qv::backtest {
namespace {

// A price as it goes into the INSERT: the number text of a numeric text, else "Null".
std::string PriceValue(const std::string& text) {
    // The result is placed in the statement without quotes, so anything not numeric becomes the
    // SQL keyword Null.
    if (!vb::IsNumeric(vb::Variant(text))) return "Null";
    return vb::NumberText(vb::CDbl(vb::Variant(text)));
}

// A sample keyed by 股票代號 takes the name from the stock list; any other takes it from the member
// dictionary of the sample's view. A null pointer stands for a view that has no dictionary.
std::string StockName(const std::string& code, const std::string& sample_code) {
    if (Export().ExportCodeColumn == "股票代號") {
        std::int32_t cursor = 0;
        return catalogue::FunStr_StockNameByCode(code, cursor);
    }
    const std::string view = catalogue::FunStr_TableDefViewName(sample_code);
    catalogue::Sub_BuildSamples2(view);
    auto& dictionaries = catalogue::SampleMembers().StockInfoDictionary;
    const auto found = dictionaries.find(view);
    return catalogue::FunStr_DictionaryItem(found == dictionaries.end() ? nullptr : &found->second, code);
}

}  // namespace

std::string Sub_CreateStockDetailTemp() {
    const std::string name = "[" + screening::FunStr_ScratchTableName(kTradeDetailSuffix) + "]";
    // Dropping the table first removes the rows of an earlier run. InsertTrade names no columns,
    // so the column order here and the order of its values must be changed together.
    foundation::FunRs_Execute(
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo]." + name +
            "') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo]." + name + " CREATE TABLE [dbo]." + name +
            " ( [代號] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL , [名稱] [nvarchar] (50) COLLATE "
            "Chinese_Taiwan_Stroke_CI_AS NULL , [作多作空] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL , "
            "[買進日或券空日] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL , [賣出日或回補日] [nvarchar] "
            "(8) "
            "COLLATE Chinese_Taiwan_Stroke_CI_AS NULL , [持有天數] [int] NULL , [買進價或券空價] [real] NULL , "
            "[賣出價或回補價] [real] NULL , [報酬率(%)] [real] NULL , [相對大盤報酬率(%)] [real] NULL , "
            "[持有期間最高價] [real] NULL , [持有期間最低價] [real] NULL , [原有資料為最後一天] [bit] NULL  ) ON "
            "[PRIMARY]",
        "錯誤'550'：");
    return foundation::QueryRunner().QueryOk ? name : std::string();
}

std::string FunStr_CloseOnOrBefore(const std::string& code, const std::string& date, const std::string& price_rule) {
    const ExportState& e = Export();
    const std::string price = price_rule == "2" ? "開盤價" : e.ExportCloseColumn;
    // Descending dates with top 1 pick the newest row not after `date`, so a day without a row
    // falls back to the one before it.
    const auto row =
        QueryFirstRow("SELECT top 1 日期," + e.ExportCodeColumn + "," + price + " as 收盤價 from " + e.ExportPriceView +
                          " where 日期 <='" + foundation::SqlTextValue(date) + "' and " + e.ExportCodeColumn + " = '" +
                          foundation::SqlTextValue(code) + "' ORDER BY  日期 DESC",
                      "錯誤'549'：");
    // A Null price in that newest row gives the empty text; no older row is tried.
    if (!row || row->size() < 3 || (*row)[2].IsNull()) return std::string();
    return vb::CStr((*row)[2]);
}

std::array<std::string, 2> FunAry_PeriodHighLowClose(const std::string& code, const std::string& first,
                                                     const std::string& last) {
    const ExportState& e = Export();
    const std::string& c = e.ExportCodeColumn;
    // With GROUP BY, a code without rows in the period returns no row at all, where bare
    // aggregates would return one row of Nulls.
    const auto row =
        QueryFirstRow("SELECT " + c + ",Max(" + e.ExportCloseColumn + ") as 最高收盤價,Min(" + e.ExportCloseColumn +
                          ") as 最低收盤價 from " + e.ExportPriceView + " where (" + c + " = '" +
                          foundation::SqlTextValue(code) + "') and (日期 BETWEEN '" + foundation::SqlTextValue(first) +
                          "' and '" + foundation::SqlTextValue(last) + "') GROUP BY " + c,
                      "錯誤'585'：");
    if (!row || row->size() < 3 || (*row)[1].IsNull() || (*row)[2].IsNull()) return {};
    return {vb::CStr((*row)[1]), vb::CStr((*row)[2])};
}

void CompleteTrade(TradeRow& trade, const std::string& sample_code, std::optional<float> market_change) {
    trade.name = StockName(trade.code, sample_code);
    // High and low come from the close column under every price rule, so an entry or exit at the
    // open can lie outside them.
    const auto high_low = FunAry_PeriodHighLowClose(trade.code, trade.entry_date, trade.exit_date);
    trade.high = PriceValue(high_low[0]);
    trade.low = PriceValue(high_low[1]);
    // Both prices are brought to one number form before the tests below compare them with "0" and
    // "Null" as text.
    trade.entry_price = PriceValue(trade.entry_price);
    trade.exit_price = PriceValue(trade.exit_price);
    trade.return_percent = 0;
    // With a missing or zero price the return stays 0, and the division by the entry price is not
    // reached.
    if (trade.entry_price != "0" && trade.entry_price != "Null" && trade.exit_price != "0" &&
        trade.exit_price != "Null") {
        const double entry = vb::Val(trade.entry_price);
        const double exit = vb::Val(trade.exit_price);
        // A short gains when the price falls: from 100 to 110, "作多" returns 10 percent and any
        // other side -10.
        const double gain = trade.side == "作多" ? exit - entry : entry - exit;
        trade.return_percent = RoundedSingle(gain / entry * 100.0, 2);
    }
    // The difference is in percentage points: a return of 10 against a market change of 4 gives 6.
    // Without a market change, any earlier value is cleared so the column becomes Null.
    if (market_change)
        trade.relative_return = trade.return_percent - *market_change;
    else
        trade.relative_return.reset();
    trade.holding_days = vb::CInt(vb::Variant(DaysBetween(trade.entry_date, trade.exit_date)));
}

bool InsertTrade(const std::string& table, const TradeRow& t) {
    const std::string relative = t.relative_return ? vb::SingleText(*t.relative_return) : "Null";
    // Prices, high, low and marker stand unquoted, so each must be a number text or "Null" by now.
    // The values follow the column order of Sub_CreateStockDetailTemp.
    foundation::FunRs_Execute("INSERT INTO " + table + " VALUES  (N'" + foundation::SqlTextValue(t.code) + "',N'" +
                                  foundation::SqlTextValue(t.name) + "',N'" + t.side + "',N'" +
                                  foundation::SqlTextValue(t.entry_date) + "',N'" +
                                  foundation::SqlTextValue(t.exit_date) + "'," + std::to_string(t.holding_days) + "," +
                                  t.entry_price + "," + t.exit_price + "," + vb::SingleText(t.return_percent) + "," +
                                  relative + "," + t.high + "," + t.low + "," + t.marker + ")",
                              "錯誤'551'：");
    return foundation::QueryRunner().QueryOk;
}

}  // namespace qv::backtest
