// What the sheet writers of one workbook export share: the side the day records were run for, where the
// names and daily closes of the sample's codes are read, and the options that shape the cells. Written
// at the start of every export and kept afterwards. One state per client thread.
#pragma once

#include <cstdint>
#include <string>

namespace qv::backtest {

// The caller's options of an export.
struct ExportOptions {
    std::int16_t DateWithSlashes = 1;  // 1: dates shown with the locale's separator
    bool ListsCodeAndName = false;     // code-list cells show each code with its name
};

struct ExportState {
    std::string ExportPositionSide;    // "作多", "作空" or "多空雙向"
    std::string ExportCodeColumn;      // "股票代號" or "代號"
    std::string ExportNameSource;      // table, view or alias holding the codes' names
    std::string ExportNameSourceList;  // "(sub-query)" in front of ExportNameSource for B021, B022, B050
    std::string ExportNameColumn;      // "名稱" or "股票名稱"
    std::string ExportPriceView;       // daily quotes of the sample's market
    std::string ExportCloseColumn;     // closing-price column of that view
    ExportOptions Options;
    std::string SavedWorkbook;  // the file the last interactive export wrote; empty when it wrote none
};

// This thread's export state.
ExportState& Export();

// Sets everything but ExportPositionSide and the options from the sample table's code (empty: the stock
// list B001).
void Sub_SetExportCodeColumns(const std::string& sample_table_code);

}  // namespace qv::backtest
