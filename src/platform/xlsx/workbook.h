// A workbook held in memory the way a spreadsheet application holds an open one: ordered sheets
// (worksheets and chart sheets), cells entered as a user types them, number formats on cells and whole
// columns, frozen panes, fitted column widths and charts. Sheets are built first and written as one .xlsx
// file at the end (workbook_writer.h). A new workbook starts with three empty worksheets, "Sheet1" to
// "Sheet3". One workbook serves one thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/cell_address.h"
#include "platform/xlsx/chart.h"
#include "platform/xlsx/typed_entry.h"

namespace qv::xlsx {

// The number format that marks a cell or column as text.
inline constexpr std::string_view kTextFormat = "@";

struct Cell {
    CellValue value;
    std::string number_format;  // empty = General
};

class Worksheet {
public:
    explicit Worksheet(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    // Enters `text` into a cell as typed input (typed_entry.h): a cell or column formatted as text keeps
    // it as text; a General cell takes the implied format of a percentage or a date.
    void Enter(CellPosition cell, std::string_view text);
    void SetNumber(CellPosition cell, double value);
    void SetText(CellPosition cell, std::string text);
    // The cell, or null when nothing was ever put there.
    const Cell* At(CellPosition cell) const;
    // The format a value entered into the cell would meet: the cell's own, else its column's.
    std::string EffectiveFormat(CellPosition cell) const;

    // Sets the number format of a block, or of whole columns (cells entered there later take it too).
    void SetNumberFormat(const CellRange& range, const std::string& format);
    const std::map<int, std::string>& ColumnFormats() const { return column_formats_; }

    // Freezes the rows above and the columns left of `cell`; A1 unfreezes.
    void FreezePanes(CellPosition cell) { freeze_ = cell; }
    std::optional<CellPosition> FrozenAt() const { return freeze_; }

    // Fits the width of each column of the block to the longest shown value in the block's rows (at
    // least the default width); a whole-column range fits to every cell of the column.
    void AutoFit(const CellRange& block);
    const std::map<int, double>& ColumnWidths() const { return column_widths_; }

    // The smallest block holding every cell with a value; A1 alone for an empty sheet.
    CellRange UsedRange() const;
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<Cell>& Row(int row) const { return rows_[row]; }

    std::vector<Chart>& Charts() { return charts_; }
    const std::vector<Chart>& Charts() const { return charts_; }

private:
    friend class Workbook;
    Cell& Touch(CellPosition cell);

    std::string name_;
    std::vector<std::vector<Cell>> rows_;
    std::map<int, std::string> column_formats_;
    std::map<int, double> column_widths_;
    std::optional<CellPosition> freeze_;
    std::vector<Chart> charts_;
};

class Chartsheet {
public:
    explicit Chartsheet(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    Chart& TheChart() { return chart_; }
    const Chart& TheChart() const { return chart_; }

private:
    friend class Workbook;
    std::string name_;
    Chart chart_;
};

// One sheet of the workbook: exactly one of the two is set.
struct Sheet {
    std::unique_ptr<Worksheet> worksheet;
    std::unique_ptr<Chartsheet> chartsheet;
    const std::string& Name() const { return worksheet ? worksheet->Name() : chartsheet->Name(); }
};

class Workbook {
public:
    Workbook();

    // All sheets, left to right (0-based).
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    const Sheet& SheetAt(int index) const { return sheets_.at(index); }
    // The position of the sheet of that name (exact, with letter case), or -1.
    int FindSheet(std::string_view name) const;

    // Worksheets only, left to right (0-based); chart sheets are not counted.
    int WorksheetCount() const;
    Worksheet& WorksheetAt(int index);
    // The worksheet of that name; null when there is none or the sheet of that name is a chart sheet.
    Worksheet* FindWorksheet(std::string_view name);

    // Adds a worksheet right after the last worksheet.
    Worksheet& AddWorksheetAfterLast(const std::string& name);
    // Adds a chart sheet right before the sheet at `position`.
    Chartsheet& AddChartsheetBefore(int position, const std::string& name);
    // Renames the sheet at `position`.
    void RenameSheet(int position, const std::string& name);

    // The sheet shown when the file is opened.
    int ActiveSheet() const { return active_; }
    void Activate(int position);

private:
    // Raises 1004 for a name the spreadsheet refuses: empty, longer than 31 characters, holding one of
    // : \ / ? * [ ], or taken by another sheet (letter case ignored).
    void CheckName(const std::string& name, int except_position) const;

    std::vector<Sheet> sheets_;
    int active_ = 0;
};

// The format text of the spreadsheet's own language for a format written with localized colour words
// (紅色 for Red and so on), as a Traditional Chinese edition shows them.
std::string NumberFormatFromLocal(std::string_view local_format);

}  // namespace qv::xlsx
