// Cell addresses in the A1 style a worksheet's user writes: column letters ("A", "Z", "AA" …), cells
// ("B2"), blocks ("A1:C5") and whole columns ("A:A"). Rows and columns are 0-based here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::xlsx {

struct CellPosition {
    int row = 0;
    int column = 0;
    bool operator==(const CellPosition&) const = default;
};

// A rectangular block, both corners included. A whole-column range spans every row.
struct CellRange {
    CellPosition first;
    CellPosition last;
    bool whole_columns = false;
    bool operator==(const CellRange&) const = default;
};

// The sheet's largest row index (1,048,576 rows).
inline constexpr int kLastRow = 1048575;
// The sheet's largest column index (XFD).
inline constexpr int kLastColumn = 16383;

// "A" for 0, "Z" for 25, "AA" for 26 …
std::string ColumnLetters(int column);
// "B2" for row 1, column 1.
std::string CellName(CellPosition cell);
// "$A$1:$C$5" style absolute reference of a block, prefixed by the quoted sheet name.
std::string AbsoluteReference(const std::string& sheet_name, const CellRange& range);

// A cell ("B2"), a block ("A1:C5") or whole columns ("A:A", "I:J"); letters in either case, "$" allowed.
// Empty for anything else.
std::optional<CellRange> ParseRange(std::string_view text);
// A single cell; empty for anything else.
std::optional<CellPosition> ParseCell(std::string_view text);

}  // namespace qv::xlsx
