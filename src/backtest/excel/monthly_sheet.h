// The sheet 每月報酬分析: one row per calendar month of the day records with the portfolio's return and
// its excess over the market, and a column chart of both.
#pragma once

#include "platform/xlsx/workbook.h"
#include "qvlink/recordset.h"

namespace qv::backtest {

// Writes 每月報酬分析 on the workbook's third worksheet from every day record (in date order), adds its
// chart and fits its columns. Stops silently at its first error.
void Sub_ExportMonthlyReturnSheet(xlsx::Workbook& book, ado::Recordset& records);

// Embeds the column chart of the active sheet's months (`rows` sheet rows, heading included).
void Sub_AddMonthlyReturnChart(xlsx::Workbook& book, int rows);

}  // namespace qv::backtest
