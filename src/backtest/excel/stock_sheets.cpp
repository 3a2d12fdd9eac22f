/*
 * Turns the trades of a back-test into two sheets, one listing the trades and one comparing the
 * stocks. For each, query results are first gathered in a text array with the headings in row 0,
 * and the array is then handed to Sub_RecordsetToNewSheet. That call leaves the new sheet active,
 * and the number formats, column widths and chart that follow depend on it. A failed query yields
 * no array, and then no sheet is added.
 */
#include "backtest/excel/stock_sheets.h"

#include <array>

#include "backtest/excel/export_state.h"
#include "backtest/excel/record_sheet.h"
#include "backtest/excel/sheet_copier.h"
#include "backtest/report/overall_trade_statistics.h"
#include "backtest/report/trade_derivation.h"
#include "backtest/report/trade_rows.h"
#include "foundation/query_runner.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "platform/xlsx/cell_address.h"

namespace qv::backtest {

namespace {

// These are the field names read from the trade source, and their order is the order of the
// sheet's columns. TradeHeadings replaces headings by index, so moving an entry means changing its
// indexes too.
constexpr std::array<const char*, 12> kTradeFields = {
    "代號",           "名稱",           "作多作空",  "買進日或券空日",    "賣出日或回補日", "持有天數",
    "買進價或券空價", "賣出價或回補價", "報酬率(%)", "相對大盤報酬率(%)", "持有期間最高價", "持有期間最低價"};

// The headings of the trade sheet for the export's side.
std::array<std::string, 12> TradeHeadings(const std::string& side) {
    // Starts from the field names, so a two-sided export keeps the combined headings such as
    // 買進日或券空日; a single side gets its own words for the entry and exit columns.
    std::array<std::string, 12> headings;
    for (std::size_t i = 0; i < headings.size(); ++i) headings[i] = kTradeFields[i];
    headings[5] = "持有天數(日曆天)";
    if (side == "作多") {
        headings[3] = "買進日";
        headings[4] = "賣出日";
        headings[6] = "買進價";
        headings[7] = "賣出價";
    } else if (side == "作空") {
        headings[3] = "券空日";
        headings[4] = "回補日";
        headings[6] = "券空價";
        headings[7] = "回補價";
    }
    return headings;
}

// Appends every row of `rows` to the array, each column by position as its trimmed text.
void AppendRows(ado::Recordset& rows, SheetArray& array) {
    // The array's width was fixed by an earlier query. Surplus fields are ignored, since At would
    // throw beyond the last column, and missing ones leave their cells empty.
    const long columns = std::min<long>(rows.Fields().Count(), array.Columns());
    for (; !rows.Eof(); rows.MoveNext()) {
        const int row = array.AddRow();
        for (long i = 0; i < columns; ++i) array.At(i, row) = vb::Trim(vb::TextOf(rows.Fields(i).Value()));
    }
}

// The column chart of each stock's return relative to the market (column F), on the active sheet.
void Sub_AddStockReturnChart(xlsx::Workbook& book, int rows) {
    xlsx::Worksheet& sheet = ActiveWorksheet(book);
    xlsx::Chart chart;
    chart.kind = xlsx::ChartKind::kClusteredColumn;
    chart.placement = {230, 190, 450, 200};
    // `rows` counts the heading row as well. With 5 rows the series covers F1:F5 and the
    // categories below cover A2:A5; with the heading alone there is nothing to label.
    chart.series = xlsx::SeriesByColumns(sheet.Name(), {{0, 5}, {rows - 1, 5}, false}, false);
    if (rows > 1) {
        chart.series.front().categories_reference =
            "=" + xlsx::AbsoluteReference(sheet.Name(), {{1, 0}, {rows - 1, 0}, false});
    }
    chart.has_category_axis = false;
    chart.has_value_axis = true;
    chart.has_legend = false;
    sheet.Charts().push_back(std::move(chart));
}

}  // namespace

std::optional<SheetArray> FunAry_StockDetailRows(const std::string& trade_source) {
    const auto headings = TradeHeadings(Export().ExportPositionSide);
    SheetArray array(static_cast<int>(headings.size()));
    array.AddRow();
    for (std::size_t i = 0; i < headings.size(); ++i) array.At(static_cast<int>(i), 0) = headings[i];
    auto rows =
        foundation::FunRs_Execute("SELECT * FROM " + trade_source + " ORDER BY  代號, 買進日或券空日", "錯誤'552'：");
    if (!foundation::QueryRunner().QueryOk || !rows) return std::nullopt;
    for (; !rows->Eof(); rows->MoveNext()) {
        const int row = array.AddRow();
        for (std::size_t i = 0; i < kTradeFields.size(); ++i) {
            // Fields are fetched by name, so the column order that SELECT * happens to give does
            // not matter.
            array.At(static_cast<int>(i), row) = vb::Trim(vb::TextOf(rows->Fields(kTradeFields[i]).Value()));
        }
    }
    foundation::Sub_CloseRecordset(rows);
    return array;
}

std::optional<SheetArray> FunAry_StockReturnRows(const std::string& trade_source, float cost) {
    auto count = foundation::FunRs_Execute(
        "SELECT COUNT(代號) AS 個股數 FROM (SELECT 代號 From " + trade_source + " GROUP BY 代號) 資料來源",
        "錯誤'563'：");
    if (!foundation::QueryRunner().QueryOk || !count) return std::nullopt;
    foundation::Sub_CloseRecordset(count);
    const StockStatsSql sql = FunStr_StockStatsSql(cost, trade_source, false);
    auto overall = foundation::FunRs_Execute(sql.overall, "錯誤'554'：");
    if (!foundation::QueryRunner().QueryOk || !overall) return std::nullopt;
    const long columns = overall->Fields().Count();
    SheetArray array(static_cast<int>(columns));
    array.AddRow();
    // The overall query sets both the width and the headings. The per-stock rows are later
    // appended by position under them, so both queries must give their columns in the same order.
    for (long i = 0; i < columns; ++i) array.At(static_cast<int>(i), 0) = overall->Fields(i).Name();
    AppendRows(*overall, array);
    foundation::Sub_CloseRecordset(overall);
    auto per_stock = foundation::FunRs_Execute(sql.per_stock, "錯誤'554'：");
    if (!foundation::QueryRunner().QueryOk || !per_stock) return std::nullopt;
    AppendRows(*per_stock, array);
    foundation::Sub_CloseRecordset(per_stock);
    return array;
}

std::string FunStr_ExportStockDetailSheet(xlsx::Workbook& book, ado::Recordset& records,
                                          const std::string& trade_source, const std::string& price_rule,
                                          const std::string& sample_table_code) {
    try {
        std::string source = trade_source;
        // When the count check fails, the trades are derived from the day records into a temporary
        // source, and everything below reads that one. An empty name or a failed derivation ends
        // the export before a sheet is added.
        if (!FunLng_CountSourceRows(records, trade_source).first) {
            source = Sub_CreateStockDetailTemp();
            if (source.empty() || !FunBool_DeriveTrades(records, source, price_rule, sample_table_code)) return {};
        }
        auto array = FunAry_StockDetailRows(source);
        if (!array) return {};
        // The inner call converts the entry date in column 3 and the outer one the exit date in
        // column 4. Both are among the text columns, so they stay as written. C2 keeps the
        // headings, code and name in view.
        Sub_RecordsetToNewSheet(book, FunAry_ConvertDateColumn(FunAry_ConvertDateColumn(*array, 3), 4), "個股操作明細",
                                "", "0,1,2,3,4", "C2");
        xlsx::Worksheet& sheet = ActiveWorksheet(book);
        sheet.SetNumberFormat(*xlsx::ParseRange("I:J"), xlsx::NumberFormatFromLocal("0.00_);[紅色](0.00)"));
        sheet.AutoFit(*xlsx::ParseRange("D:D"));
        sheet.AutoFit(*xlsx::ParseRange("E:E"));
        sheet.AutoFit(*xlsx::ParseRange("F1:AZ1"));
        // The caller gets the source actually used, which may be the temporary one rather than the
        // one passed in.
        return source;
    } catch (const std::exception&) {
        return {};
    }
}

void Sub_ExportStockReturnSheet(xlsx::Workbook& book, const std::string& trade_source, float cost) {
    try {
        const auto array = FunAry_StockReturnRows(trade_source, cost);
        if (!array) return;
        // C3 freezes two rows, so the overall row stays in view under the headings while the
        // stocks scroll.
        Sub_RecordsetToNewSheet(book, *array, "個股報酬分析", "", "0,1,2,3,4", "C3");
        xlsx::Worksheet& sheet = ActiveWorksheet(book);
        sheet.AutoFit(*xlsx::ParseRange("B:B"));
        sheet.AutoFit(*xlsx::ParseRange("C1:AZ1"));
        Sub_AddStockReturnChart(book, array->Rows());
    } catch (const std::exception&) {
        // The sheet and its chart stay as far as they got.
    }
}

}  // namespace qv::backtest
