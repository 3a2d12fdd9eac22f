// The two sheets of a return back-test's trades: 個股操作明細, one row per trade, and 個股報酬分析, one
// row per traded stock under an overall row, with a column chart of each stock's return relative to the
// market.
#pragma once

#include <optional>
#include <string>

#include "backtest/excel/sheet_array.h"
#include "platform/xlsx/workbook.h"
#include "qvlink/recordset.h"

namespace qv::backtest {

// Writes 個股操作明細 after the last worksheet from `trade_source`, or from trades derived anew from the
// day records when that source does not hold one row per entry. The trade source whose rows it wrote, or
// the empty text when it wrote no sheet (or stopped at an error).
std::string FunStr_ExportStockDetailSheet(xlsx::Workbook& book, ado::Recordset& records,
                                          const std::string& trade_source, const std::string& price_rule,
                                          const std::string& sample_table_code);

// Writes 個股報酬分析 and its chart from the trades of `trade_source`. Stops silently at its first error.
void Sub_ExportStockReturnSheet(xlsx::Workbook& book, const std::string& trade_source, float cost);

// The trades of the source with the headings of the export's side; none when the query failed.
std::optional<SheetArray> FunAry_StockDetailRows(const std::string& trade_source);

// The overall row and the per-stock rows of the trades, headed by the overall query's column names;
// none when a query failed.
std::optional<SheetArray> FunAry_StockReturnRows(const std::string& trade_source, float cost);

}  // namespace qv::backtest
