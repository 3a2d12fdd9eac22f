// The column sets of the record sheet: which day-record fields it shows, under which headings, and which
// of its columns are text, by mode letter, side and whether the two sides use separate strategies.
#pragma once

#include <string>
#include <vector>

namespace qv::backtest {

struct RecordSheetColumn {
    std::string heading;
    std::string field;
};

struct RecordSheetLayout {
    std::vector<RecordSheetColumn> columns;
    std::string text_columns;  // 0-based indexes joined by commas
};

// Mode letter "B" or any other (money mode); side "作多", "作空" or "多空雙向".
RecordSheetLayout RecordSheetLayoutFor(const std::string& mode_letter, const std::string& side,
                                       bool separate_strategies);

}  // namespace qv::backtest
