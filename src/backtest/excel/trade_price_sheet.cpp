/*
 * Lists, for each day with trades, the stocks traded and their prices. The mode letter and side
 * choose the day-record fields; each day's code lists are turned into text by a query that joins
 * names and prices, and days without trades are dropped. The price rule governs both the date
 * column read here and the price looked up for it, so the two choices must agree. The collected
 * array is written in one go at the end.
 */
#include "backtest/excel/trade_price_sheet.h"

#include <optional>

#include "backtest/excel/export_state.h"
#include "backtest/excel/record_sheet.h"
#include "backtest/excel/sheet_copier.h"
#include "catalogue/code_list_query.h"
#include "foundation/code_list_text.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "platform/xlsx/cell_address.h"

namespace qv::backtest {

namespace {

struct TradePriceColumns {
    std::vector<std::string> lists;  // the day-record columns after the date
    // Positions count the date as 0, so the two lists 買進 and 賣出 give "0,1,2". A list added above
    // needs its position added here.
    std::string text_columns;
};

// The columns of the sheet by mode letter and side; none for an unknown side.
std::optional<TradePriceColumns> ColumnsFor(const std::string& mode_letter, const std::string& side) {
    // Must come before the plain long case, which would otherwise also take the money mode and
    // lose the two quantity columns.
    if (side == "作多" && mode_letter != "B")
        return TradePriceColumns{{"買進", "賣出", "買進檔張數", "賣出檔張數"}, "0,1,2,3,4"};
    if (side == "作多") return TradePriceColumns{{"買進", "賣出"}, "0,1,2"};
    if (side == "作空") return TradePriceColumns{{"券空", "回補"}, "0,1,2"};
    if (side == "多空雙向") return TradePriceColumns{{"買進", "賣出", "券空", "回補"}, "0,1,2,3,4"};
    return std::nullopt;
}

}  // namespace

std::string FunStr_DisplayCodesWithPrices(const std::string& kind, const std::string& list, const std::string& date,
                                          const std::string& price_rule, bool with_names) {
    // Other columns, such as 買進檔張數, hold no plain code list to look up, so their text is shown as
    // stored, without its quotes.
    if (kind != "買進" && kind != "賣出" && kind != "券空" && kind != "回補") return vb::Replace(list, "'", "");
    const auto codes = foundation::SafeCodeList(vb::Trim(list));
    if (!codes || codes->empty()) return {};
    const ExportState& state = Export();
    const std::string& table = state.ExportNameSource;
    const std::string& code = state.ExportCodeColumn;
    // Rule "2" takes the opening price, to go with the trading date 買賣日期 that the sheet passes in;
    // other rules take the export's closing column for the date 日期.
    const std::string price = price_rule == "2" ? "開盤價" : state.ExportCloseColumn;
    std::string sql = "SELECT " + table + "." + code;
    if (with_names) sql += " + " + table + "." + state.ExportNameColumn;
    // Each stock becomes one text with its price in brackets: code 1234 at 56.7 gives 1234(56.7),
    // with the name between the two when names are asked for.
    sql += "+'('+cast([當天收盤價]." + price + " as nvarchar)+')' AS " + code + " From " + state.ExportNameSourceList +
           " " + table + " left outer join (select " + code + "," + price + " from " + state.ExportPriceView +
           " where 日期='" + foundation::SqlTextValue(date) + "') as [當天收盤價] on " + table + "." + code +
           "=[當天收盤價]." + code + " where " + table + "." + code + " in (" + *codes + ")";
    return vb::Replace(catalogue::GFunStr_取得符合條件的股票(sql, "", ""), "'", "");
}

void Sub_ExportTradePriceSheet(xlsx::Workbook& book, ado::Recordset& records, const std::string& price_rule,
                               const std::string& mode_letter) {
    try {
        const auto columns = ColumnsFor(mode_letter, Export().ExportPositionSide);
        if (!columns) return;
        const std::string date_column = price_rule == "2" ? "買賣日期" : "日期";
        const int width = static_cast<int>(columns->lists.size()) + 1;
        SheetArray array(width);
        array.AddRow();
        array.At(0, 0) = date_column;
        for (int i = 1; i < width; ++i) array.At(i, 0) = columns->lists[i - 1];
        const long count = records.RecordCount();
        records.MoveFirst();
        // Walks the shared day records from the first row and leaves their cursor moved, so a
        // later reader has to position it again.
        for (long k = 0; k < count && !records.Eof(); ++k, records.MoveNext()) {
            const std::string date = vb::TextOf(records.Fields(date_column).Value());
            std::vector<std::string> cells(width);
            bool traded = false;
            for (int i = 1; i < width; ++i) {
                const std::string value = vb::TextOf(records.Fields(columns->lists[i - 1]).Value());
                // A blank list leaves its cell empty and does not mark the day as traded. A day
                // with sales alone still gets a row, with its date and an empty 買進 cell; a day
                // with all lists blank gets none.
                if (vb::Trim(value).empty()) continue;
                cells[i] = FunStr_DisplayCodesWithPrices(columns->lists[i - 1], value, date, price_rule,
                                                         Export().Options.ListsCodeAndName);
                cells[0] = date;
                traded = true;
            }
            if (!traded) continue;
            const int row = array.AddRow();
            for (int i = 0; i < width; ++i) array.At(i, row) = cells[i];
        }
        // "Sheet2" makes the writer take the workbook's second worksheet and rename it, rather
        // than add one. B2 keeps the headings and the date column in view.
        Sub_RecordsetToNewSheet(book, FunAry_ConvertDateColumn(array, 0), "買賣價位", "Sheet2", columns->text_columns,
                                "B2");
        book.Activate(book.FindSheet("買賣價位"));
        ActiveWorksheet(book).AutoFit(*xlsx::ParseRange("A:A"));
    } catch (const std::exception&) {
        // The sheet stays as far as it got; the export goes on with its next sheet.
    }
}

}  // namespace qv::backtest
