// The record sheet 記錄表: the decision's day records, one row per day under the headings of the column
// set that the mode letter, the side and the strategy split choose; code-list cells shown as bare codes
// or codes with names, event cells as the event condition's name and scope. Also the date display of one
// column of a sheet array, which the other sheets use too.
#pragma once

#include <string>

#include "backtest/excel/sheet_array.h"
#include "platform/xlsx/workbook.h"
#include "qvlink/recordset.h"

namespace qv::backtest {

// Writes 記錄表 on the workbook's first worksheet from every row of `records` (in date order). Stops at
// its first error and leaves the sheet as far as it got.
void Sub_ExportRecordSheet(xlsx::Workbook& book, ado::Recordset& records, bool separate_strategies,
                           const std::string& mode_letter);

// The text a record cell shows for a field's stored value.
std::string FunStr_DisplayTextForColumn(const std::string& field, const std::string& value);

// A copy of the array whose `column` (rows 1 on) holds dates shown with the locale's separator when the
// export's date option asks for it.
SheetArray FunAry_ConvertDateColumn(const SheetArray& array, int column);

}  // namespace qv::backtest
