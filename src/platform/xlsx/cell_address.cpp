#include "platform/xlsx/cell_address.h"

#include <cctype>

namespace qv::xlsx {

namespace {

// Reads column letters at `pos`; -1 when there are none or they go past the last column.
int ReadColumn(std::string_view text, std::size_t& pos) {
    if (pos < text.size() && text[pos] == '$') ++pos;
    int column = 0;
    std::size_t start = pos;
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[pos])) - 'A' + 1);
        if (column > kLastColumn + 1) return -1;
        ++pos;
    }
    return pos == start ? -1 : column - 1;
}

// Reads a 1-based row number at `pos`; -1 when there is none or it is out of range.
int ReadRow(std::string_view text, std::size_t& pos) {
    if (pos < text.size() && text[pos] == '$') ++pos;
    long row = 0;
    std::size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        row = row * 10 + (text[pos] - '0');
        if (row > kLastRow + 1) return -1;
        ++pos;
    }
    if (pos == start || row == 0) return -1;
    return static_cast<int>(row - 1);
}

// One end of a range: a cell, or column letters alone.
struct RangeEnd {
    CellPosition cell;
    bool column_only = false;
};

std::optional<RangeEnd> ReadEnd(std::string_view text) {
    std::size_t pos = 0;
    RangeEnd end;
    end.cell.column = ReadColumn(text, pos);
    if (end.cell.column < 0) return std::nullopt;
    if (pos == text.size()) {
        end.column_only = true;
        return end;
    }
    end.cell.row = ReadRow(text, pos);
    if (end.cell.row < 0 || pos != text.size()) return std::nullopt;
    return end;
}

}  // namespace

std::string ColumnLetters(int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

std::string CellName(CellPosition cell) {
    return ColumnLetters(cell.column) + std::to_string(cell.row + 1);
}

std::string AbsoluteReference(const std::string& sheet_name, const CellRange& range) {
    std::string quoted = "'";
    for (char c : sheet_name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'!";
    auto absolute = [](CellPosition cell) {
        return "$" + ColumnLetters(cell.column) + "$" + std::to_string(cell.row + 1);
    };
    if (range.first == range.last) return quoted + absolute(range.first);
    return quoted + absolute(range.first) + ":" + absolute(range.last);
}

std::optional<CellRange> ParseRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    const auto first = ReadEnd(text.substr(0, colon));
    if (!first || (first->column_only && colon == std::string_view::npos)) return std::nullopt;
    const auto last = colon == std::string_view::npos ? first : ReadEnd(text.substr(colon + 1));
    if (!last || first->column_only != last->column_only) return std::nullopt;
    CellRange range;
    range.whole_columns = first->column_only;
    range.first = first->cell;
    range.last = last->cell;
    if (range.whole_columns) {
        range.first.row = 0;
        range.last.row = kLastRow;
    }
    if (range.first.row > range.last.row) std::swap(range.first.row, range.last.row);
    if (range.first.column > range.last.column) std::swap(range.first.column, range.last.column);
    return range;
}

std::optional<CellPosition> ParseCell(std::string_view text) {
    const auto end = ReadEnd(text);
    if (!end || end->column_only) return std::nullopt;
    return end->cell;
}

}  // namespace qv::xlsx
