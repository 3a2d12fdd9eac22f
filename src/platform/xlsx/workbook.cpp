#include "platform/xlsx/workbook.h"

#include <algorithm>
#include <cstdio>

#include "platform/vb/text.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::xlsx {

namespace {

// The spreadsheet's default column width, in characters.
constexpr double kDefaultWidth = 8.43;

// The width a shown text takes, in characters of the default font: wide (East Asian) characters count two.
double ShownWidth(const CellValue& value) {
    if (value.kind == CellValue::Kind::kEmpty) return 0;
    std::string shown = value.text;
    if (value.kind == CellValue::Kind::kNumber) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.10g", value.number);
        shown = buffer;
    }
    double width = 0;
    for (char32_t c : vb::utf8::DecodeAll(shown)) width += c >= 0x1100 ? 2 : 1;
    return width;
}

bool IsTextFormat(std::string_view format) {
    return format == kTextFormat;
}

}  // namespace

Cell& Worksheet::Touch(CellPosition cell) {
    if (cell.row < 0 || cell.column < 0 || cell.row > kLastRow || cell.column > kLastColumn) vb::Raise(1004);
    if (static_cast<int>(rows_.size()) <= cell.row) rows_.resize(cell.row + 1);
    auto& row = rows_[cell.row];
    if (static_cast<int>(row.size()) <= cell.column) row.resize(cell.column + 1);
    return row[cell.column];
}

const Cell* Worksheet::At(CellPosition cell) const {
    if (cell.row < 0 || cell.row >= static_cast<int>(rows_.size())) return nullptr;
    const auto& row = rows_[cell.row];
    if (cell.column < 0 || cell.column >= static_cast<int>(row.size())) return nullptr;
    return &row[cell.column];
}

std::string Worksheet::EffectiveFormat(CellPosition cell) const {
    if (const Cell* own = At(cell); own && !own->number_format.empty()) return own->number_format;
    const auto column = column_formats_.find(cell.column);
    return column == column_formats_.end() ? std::string() : column->second;
}

void Worksheet::Enter(CellPosition cell, std::string_view text) {
    const std::string format = EffectiveFormat(cell);
    Cell& target = Touch(cell);
    if (text.empty()) {
        target.value = {};
        return;
    }
    if (IsTextFormat(format)) {
        target.value = {CellValue::Kind::kText, std::string(text), 0};
        return;
    }
    TypedEntry entry = ReadTypedEntry(text);
    target.value = std::move(entry.value);
    if (format.empty() && !entry.implied_format.empty()) target.number_format = entry.implied_format;
}

void Worksheet::SetNumber(CellPosition cell, double value) {
    Touch(cell).value = {CellValue::Kind::kNumber, {}, value};
}

void Worksheet::SetText(CellPosition cell, std::string text) {
    Touch(cell).value = {CellValue::Kind::kText, std::move(text), 0};
}

void Worksheet::SetNumberFormat(const CellRange& range, const std::string& format) {
    if (range.whole_columns) {
        for (int column = range.first.column; column <= range.last.column; ++column) {
            column_formats_[column] = format;
            for (auto& row : rows_) {
                if (column < static_cast<int>(row.size())) row[column].number_format = format;
            }
        }
        return;
    }
    for (int row = range.first.row; row <= range.last.row; ++row) {
        for (int column = range.first.column; column <= range.last.column; ++column) {
            Touch({row, column}).number_format = format;
        }
    }
}

void Worksheet::AutoFit(const CellRange& block) {
    const int last_row = std::min(block.last.row, RowCount() - 1);
    for (int column = block.first.column; column <= block.last.column; ++column) {
        double widest = 0;
        for (int row = block.first.row; row <= last_row; ++row) {
            if (const Cell* cell = At({row, column})) widest = std::max(widest, ShownWidth(cell->value));
        }
        if (widest > 0) {
            column_widths_[column] = std::max(kDefaultWidth, widest + 1);
        } else {
            column_widths_.erase(column);
        }
    }
}

CellRange Worksheet::UsedRange() const {
    CellRange used{{kLastRow, kLastColumn}, {0, 0}, false};
    bool any = false;
    for (int row = 0; row < RowCount(); ++row) {
        const auto& cells = rows_[row];
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            if (cells[column].value.kind == CellValue::Kind::kEmpty) continue;
            any = true;
            used.first.row = std::min(used.first.row, row);
            used.first.column = std::min(used.first.column, column);
            used.last.row = std::max(used.last.row, row);
            used.last.column = std::max(used.last.column, column);
        }
    }
    return any ? used : CellRange{};
}

Workbook::Workbook() {
    for (int n = 1; n <= 3; ++n) sheets_.push_back({std::make_unique<Worksheet>("Sheet" + std::to_string(n)), nullptr});
}

int Workbook::FindSheet(std::string_view name) const {
    for (int i = 0; i < SheetCount(); ++i) {
        if (sheets_[i].Name() == name) return i;
    }
    return -1;
}

int Workbook::WorksheetCount() const {
    return static_cast<int>(
        std::count_if(sheets_.begin(), sheets_.end(), [](const Sheet& s) { return s.worksheet != nullptr; }));
}

Worksheet& Workbook::WorksheetAt(int index) {
    for (auto& sheet : sheets_) {
        if (sheet.worksheet && index-- == 0) return *sheet.worksheet;
    }
    vb::Raise(9);
}

Worksheet* Workbook::FindWorksheet(std::string_view name) {
    const int position = FindSheet(name);
    return position < 0 ? nullptr : sheets_[position].worksheet.get();
}

void Workbook::CheckName(const std::string& name, int except_position) const {
    if (name.empty() || vb::utf8::CharCount(name) > 31 || name.find_first_of(":\\/?*[]") != std::string::npos)
        vb::Raise(1004);
    for (int i = 0; i < SheetCount(); ++i) {
        if (i != except_position && vb::LCase(sheets_[i].Name()) == vb::LCase(name)) vb::Raise(1004);
    }
}

Worksheet& Workbook::AddWorksheetAfterLast(const std::string& name) {
    CheckName(name, -1);
    int after = -1;
    for (int i = 0; i < SheetCount(); ++i) {
        if (sheets_[i].worksheet) after = i;
    }
    auto inserted = sheets_.insert(sheets_.begin() + after + 1, {std::make_unique<Worksheet>(name), nullptr});
    if (active_ > after) ++active_;
    return *inserted->worksheet;
}

Chartsheet& Workbook::AddChartsheetBefore(int position, const std::string& name) {
    if (position < 0 || position > SheetCount()) vb::Raise(9);
    CheckName(name, -1);
    auto inserted = sheets_.insert(sheets_.begin() + position, {nullptr, std::make_unique<Chartsheet>(name)});
    if (active_ >= position) ++active_;
    return *inserted->chartsheet;
}

void Workbook::RenameSheet(int position, const std::string& name) {
    if (position < 0 || position >= SheetCount()) vb::Raise(9);
    CheckName(name, position);
    Sheet& sheet = sheets_[position];
    if (sheet.worksheet) {
        sheet.worksheet->name_ = name;
    } else {
        sheet.chartsheet->name_ = name;
    }
}

void Workbook::Activate(int position) {
    if (position < 0 || position >= SheetCount()) vb::Raise(9);
    active_ = position;
}

std::string NumberFormatFromLocal(std::string_view local_format) {
    static const std::pair<std::string_view, std::string_view> kColours[] = {
        {"紅色", "Red"},   {"藍色", "Blue"},  {"綠色", "Green"},     {"黃色", "Yellow"},
        {"黑色", "Black"}, {"白色", "White"}, {"洋紅色", "Magenta"}, {"青色", "Cyan"}};
    std::string format(local_format);
    for (const auto& [local, own] : kColours)
        format = vb::Replace(format, "[" + std::string(local) + "]", "[" + std::string(own) + "]");
    return format;
}

}  // namespace qv::xlsx
