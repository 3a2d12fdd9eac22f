// The sheet 摘要: the report text, one line per row, followed in money mode by the start and end values
// of the holdings read from the record sheet.
#pragma once

#include <string>

#include "platform/xlsx/workbook.h"

namespace qv::backtest {

// Adds 摘要 after the last worksheet. Stops silently at its first error.
void Sub_ExportSummarySheet(xlsx::Workbook& book, const std::string& report_text);

}  // namespace qv::backtest
