// Writes a workbook held in memory as one .xlsx file (through libxlsxwriter): the sheets in their order,
// each cell with its value and number format, column formats and widths, frozen panes, embedded charts,
// chart sheets and the active sheet. An existing file of that name is replaced.
#pragma once

#include <string>

#include "platform/xlsx/workbook.h"

namespace qv::xlsx {

// Raises 1004 when the file cannot be written, its description naming the path and the reason in the
// system's language (a missing folder, a folder without the right to write, ...).
void SaveWorkbook(const Workbook& workbook, const std::string& path);

}  // namespace qv::xlsx
