// Puts a sheet array on a worksheet of the export workbook: the target sheet (an existing one renamed, or
// a new one after the last worksheet), text-formatted columns set before any value arrives, the values
// entered as typed input from A1, and the panes frozen at a given cell. The target becomes the active
// sheet.
#pragma once

#include <string>

#include "backtest/excel/sheet_array.h"
#include "platform/xlsx/workbook.h"

namespace qv::backtest {

// `existing` names the sheet to write on ("Sheet1" … "Sheet9", in any letter case, name the first to
// ninth worksheet whatever their shown names); empty with a `new_name`: a new worksheet after the last
// one; both empty: the active sheet. `text_columns` is a comma list of 0-based column indexes (0 = A … 25
// = Z); `freeze_cell` an address such as "B2", or empty. Raises what the workbook raises.
void Sub_RecordsetToNewSheet(xlsx::Workbook& book, const SheetArray& array, const std::string& new_name,
                             std::string existing, const std::string& text_columns, const std::string& freeze_cell);

// Makes sure the workbook has a sheet called `name` (exact, with letter case): adds a worksheet of that
// name after the last worksheet when none has it.
void Sub_EnsureWorksheet(xlsx::Workbook& book, const std::string& name);

// The worksheet a writer works on: the active sheet when it is one; raises 91 on a chart sheet.
xlsx::Worksheet& ActiveWorksheet(xlsx::Workbook& book);

}  // namespace qv::backtest
