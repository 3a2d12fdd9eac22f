/*
 * Turns the day records' code lists into one table row per trade. FunBool_DeriveTrades copies the
 * records into an array, makes a second copy whose lists carry prices, and walks the days in
 * order; InsertTradesFromSeries takes the codes from the first copy and looks up their prices and
 * exits in the second. Each trade is completed and inserted before the next is built, so a failed
 * insert ends the walk with the earlier rows still in the table. The counting functions work on
 * the recordset itself and move its cursor.
 */
#include "backtest/report/trade_derivation.h"

#include "backtest/excel/trade_price_sheet.h"
#include "backtest/report/report_queries.h"
#include "backtest/report/trade_rows.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_market.h"
#include "foundation/code_list_text.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "foundation/text_between.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// Columns of the display array.
constexpr int kDateColumn = 0, kTradeDateColumn = 1, kBuyColumn = 2, kSellColumn = 3, kShortColumn = 4,
              kCoverColumn = 5;
const char* const kArrayFields[] = {"日期", "買賣日期", "買進", "賣出", "券空", "回補"};

using DisplayArray = std::vector<std::vector<std::string>>;  // [row][column]

// The codes of a stored list; none for a list that is no code list.
std::vector<std::string> CodesOf(const std::string& list) {
    return foundation::ParseCodeList(vb::Trim(list)).value_or(std::vector<std::string>{});
}

// The price text after `mark` in a display list read with a leading comma; none when the list does not
// hold the mark.
std::optional<std::string> PriceAfterMark(const std::string& display_list, const std::string& mark) {
    // The added comma lets the first item match like the others. With the comma and bracket in the
    // mark, ",123(" finds code 123 but not the end of 9123.
    const std::string list = "," + display_list;
    if (vb::InStr(list, mark, vb::CompareMode::Text) == 0) return std::nullopt;
    return foundation::FunStr_TextBetween(list, mark, ")");
}

// What stays the same for all rows of one walk. `array` is the copy with prices, not the plain
// code lists. Most members are references to locals or parameters of FunBool_DeriveTrades, so the
// object must not outlive that call.
struct Derivation {
    const DisplayArray& array;
    const MarketSeries& series;
    int date_column;
    std::string last_date;
    const std::string& table;
    const std::string& price_rule;
    const std::string& sample_code;
};

// The trades of the codes of one entry list of row `row`.
bool InsertTradesFromSeries(const Derivation& d, std::size_t row, int entry_column, int exit_column,
                            const std::string& list, const std::string& side) {
    const std::string& entry_date = d.array[row][d.date_column];
    for (const std::string& code : CodesOf(list)) {
        ui::Yield();
        const std::string mark = "," + code + "(";
        TradeRow trade;
        trade.code = code;
        trade.side = side;
        trade.entry_date = entry_date;
        // A code missing from the priced list gets an empty price here, and the trade is then
        // skipped below.
        trade.entry_price = PriceAfterMark(d.array[row][entry_column], mark).value_or("");
        // A day's exits run before its entries, so a sale on the entry day closes an older position: the
        // exit of this entry is looked for from the next day on, as the derivation of a continued run does.
        std::optional<std::string> exit_price;
        for (std::size_t r = row + 1; r < d.array.size() && !exit_price; ++r) {
            exit_price = PriceAfterMark(d.array[r][exit_column], mark);
            if (exit_price) trade.exit_date = d.array[r][d.date_column];
        }
        // No later row holds the code, so the position is still open: it is valued on the last
        // day, at the latest price on or before it.
        if (!exit_price) {
            trade.exit_date = d.last_date;
            exit_price = FunStr_CloseOnOrBefore(code, d.last_date, d.price_rule);
        }
        trade.exit_price = *exit_price;
        // A trade without an entry or exit price is passed over, not reported as a failure. The
        // test has to come before CompleteTrade, which rewrites a text that is not numeric as
        // "Null", no longer empty.
        if (trade.entry_price.empty() || trade.exit_price.empty()) continue;
        CompleteTrade(trade, d.sample_code, FunSng_ChangeBetweenDates(d.series, entry_date, trade.exit_date));
        if (!InsertTrade(d.table, trade)) return false;
    }
    return true;
}

MarketSeries ReadMarketSeries(const std::string& sample_code, const std::string& first, const std::string& last) {
    // As used here, element 0 is the market's code, 1 the catalogue key of its table, 2 the column
    // holding the code and 4 the value column.
    const catalogue::SampleMarketInfo market = catalogue::FunAry_SampleMarket(sample_code);
    return foundation::FunVar_QueryRows(
        "Select 日期," + market[4] + " From " + catalogue::FunStr_TableDefViewName(market[1]) +
        " Where (日期 Between N'" + foundation::SqlTextValue(first) + "' and N'" + foundation::SqlTextValue(last) +
        "') And (" + market[2] + " = N'" + foundation::SqlTextValue(market[0]) + "') Order By 日期");
}

}  // namespace

std::optional<float> FunSng_ChangeBetweenDates(const MarketSeries& series, const std::string& first,
                                               const std::string& last) {
    // Fewer than two columns means there is no date and value pair to read.
    if (series.size() < 2) return std::nullopt;
    const auto& dates = series[0];
    const auto& values = series[1];
    // Steps back from the end to the newest row not after `last`. The dates compare as text, which
    // follows time order only for a fixed-width, year-first form.
    long index = static_cast<long>(dates.size()) - 1;
    while (index >= 0 && vb::TextOf(dates[index]) > last) --index;
    if (index < 0) index = 0;
    // 0 marks a start value not found as well as a real 0; both end in no result, which also keeps
    // the division below valid. A start of 100 and an end of 110 give 10.
    double start = 0;
    for (long i = index; i >= 0; --i) {
        if (vb::TextOf(dates[i]) <= first) {
            start = NumberOrZero(values[i]);
            break;
        }
    }
    const double end = vb::TextOf(dates[index]) <= last ? NumberOrZero(values[index]) : 0.0;
    if (start == 0) return std::nullopt;
    return static_cast<float>((end - start) / start * 100.0);
}

bool FunBool_DeriveTrades(ado::Recordset& day_records, const std::string& table, const std::string& price_rule,
                          const std::string& sample_code) {
    const int date_column = price_rule == "2" ? kTradeDateColumn : kDateColumn;
    // GetRows delivers [column][row], starting at the first record wherever the cursor stands; the
    // loop below swaps this to [row][column].
    const auto columns =
        day_records.GetRows(ado::adGetRowsRest, ado::adBookmarkFirst,
                            std::vector<std::string>(std::begin(kArrayFields), std::end(kArrayFields)));
    DisplayArray array(columns.empty() ? 0 : columns[0].size(), std::vector<std::string>(6));
    for (std::size_t row = 0; row < array.size(); ++row)
        for (int column = 0; column < 6; ++column) array[row][column] = vb::TextOf(columns[column][row]);
    if (array.empty()) return true;
    const std::string last_date = array.back()[date_column];
    // Prices go into a copy because the plain lists in `array` are still needed to name each day's
    // codes. The exit columns are priced too, since exits are found by searching those lists.
    DisplayArray display = array;
    for (auto& row : display) {
        ui::Yield();
        for (int column = kBuyColumn; column <= kCoverColumn; ++column) {
            if (vb::Trim(row[column]).empty()) continue;
            row[column] =
                FunStr_DisplayCodesWithPrices(kArrayFields[column], row[column], row[date_column], price_rule, false);
        }
    }
    // The series starts at the first 日期 even when trades are dated by 買賣日期, and ends at the last
    // date in the chosen date column.
    const MarketSeries series = ReadMarketSeries(sample_code, array.front()[kDateColumn], last_date);
    const Derivation walk{display, series, date_column, last_date, table, price_rule, sample_code};
    for (std::size_t row = 0; row < array.size(); ++row) {
        ui::Yield();
        // An entry on the last date has no later day on which it could be closed, so it makes no
        // trade.
        if (array[row][date_column] == walk.last_date) continue;
        if (!vb::Trim(array[row][kBuyColumn]).empty() &&
            !InsertTradesFromSeries(walk, row, kBuyColumn, kSellColumn, array[row][kBuyColumn], "作多"))
            return false;
        if (!vb::Trim(array[row][kShortColumn]).empty() &&
            !InsertTradesFromSeries(walk, row, kShortColumn, kCoverColumn, array[row][kShortColumn], "作空"))
            return false;
    }
    return true;
}

long FunLng_CountEntries(ado::Recordset& day_records, const std::string& start_date) {
    long count = 0;
    if (day_records.RecordCount() == 0) return count;
    // The last date has to be known before the count starts, so the cursor goes to the end and
    // back.
    day_records.MoveLast();
    const std::string last_date = vb::TextOf(day_records.Fields("日期").Value());
    day_records.MoveFirst();
    if (!start_date.empty()) {
        day_records.Find("[日期] = '" + foundation::SqlTextValue(start_date) + "'");
        // Find stops at Eof when no record matches; the count then covers the records from the
        // first one.
        if (day_records.Eof()) day_records.MoveFirst();
    }
    for (; !day_records.Eof(); day_records.MoveNext()) {
        if (vb::TextOf(day_records.Fields("日期").Value()) == last_date) continue;
        for (const char* column : {"買進", "券空"}) {
            const std::string list = vb::Trim(vb::TextOf(day_records.Fields(column).Value()));
            // Counts the items between commas: "AAA,BBB" adds 2. A blank list is left out
            // beforehand.
            if (!list.empty()) count += static_cast<long>(vb::Split(list, ",").size());
        }
    }
    day_records.MoveFirst();
    return count;
}

std::pair<bool, std::optional<long>> FunLng_CountSourceRows(ado::Recordset& day_records,
                                                            const std::string& trade_source) {
    const auto row = QueryFirstRow("SELECT COUNT(*) AS 筆數 From " + trade_source, "錯誤'582'：");
    // No count means the query failed, while 0 means the source was read and is empty. An empty
    // source returns false even if the day records hold no entries either.
    if (!row) return {false, std::nullopt};
    const long rows = static_cast<long>(NumberOrZero((*row)[0]));
    if (rows == 0) return {false, 0L};
    const long entries = FunLng_CountEntries(day_records, "");
    // Only the totals are compared; which trades the rows hold is not looked at.
    return {rows == entries, entries};
}

}  // namespace qv::backtest
