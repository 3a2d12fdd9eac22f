// The text array every sheet writer fills before it goes to a sheet: element (column, row), both from 0,
// row 0 holding the headings; an element never set stays empty and leaves its cell empty.
#pragma once

#include <string>
#include <vector>

namespace qv::backtest {

class SheetArray {
public:
    explicit SheetArray(int columns = 0) : columns_(columns) {}

    int Columns() const { return columns_; }
    int Rows() const { return static_cast<int>(rows_.size()); }
    // Adds an empty row at the end and gives its index.
    int AddRow() {
        rows_.emplace_back(columns_);
        return Rows() - 1;
    }
    std::string& At(int column, int row) { return rows_.at(row).at(column); }
    const std::string& At(int column, int row) const { return rows_.at(row).at(column); }

private:
    int columns_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace qv::backtest
