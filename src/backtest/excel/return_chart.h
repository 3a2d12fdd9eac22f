// The chart sheet 報酬比較圖: a line chart of the portfolio's and the market's cumulative returns by
// date, drawn from the columns of the record sheet, placed in front of it.
#pragma once

#include "platform/xlsx/workbook.h"

namespace qv::backtest {

// Adds 報酬比較圖 when 記錄表 shows all three headings (日期 and both cumulative returns), then makes
// 記錄表 the active sheet again. Stops silently at its first error.
void Sub_ExportReturnChart(xlsx::Workbook& book);

}  // namespace qv::backtest
