// What a General cell of a worksheet holds after a text is entered into it, the way the spreadsheet reads
// typed input: a plain number becomes a number ("12.5", "-3", "1E5"), a percentage becomes a number shown
// as a percentage ("12%" is 0.12), a year/month/day date becomes a date serial shown as a date; anything
// else, blanks or not, stays text. A cell formatted as text ("@") keeps every entry as text.
#pragma once

#include <string>
#include <string_view>

namespace qv::xlsx {

struct CellValue {
    enum class Kind { kEmpty, kText, kNumber };
    Kind kind = Kind::kEmpty;
    std::string text;   // kText
    double number = 0;  // kNumber
    bool operator==(const CellValue&) const = default;
};

struct TypedEntry {
    CellValue value;
    std::string implied_format;  // "0%", "yyyy/m/d" …; empty when the entry keeps the cell General
};

// The value an entry gives a General cell. An empty text leaves the cell empty.
TypedEntry ReadTypedEntry(std::string_view text);

}  // namespace qv::xlsx
