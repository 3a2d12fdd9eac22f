/*
 * Writes a finished text array to one worksheet, starting at its first cell. The target is settled
 * and activated first, then its text columns are formatted, then the non-empty values are entered,
 * and the freeze point comes last. The target is left active, so a caller can go on formatting it
 * through ActiveWorksheet.
 */
#include "backtest/excel/sheet_copier.h"

#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "platform/xlsx/cell_address.h"
#include "qvlink/errors.h"

namespace qv::backtest {

void Sub_EnsureWorksheet(xlsx::Workbook& book, const std::string& name) {
    if (book.FindSheet(name) < 0) book.AddWorksheetAfterLast(name);
}

xlsx::Worksheet& ActiveWorksheet(xlsx::Workbook& book) {
    const xlsx::Sheet& sheet = book.SheetAt(book.ActiveSheet());
    if (!sheet.worksheet) vb::Raise(91);
    return *sheet.worksheet;
}

void Sub_RecordsetToNewSheet(xlsx::Workbook& book, const SheetArray& array, const std::string& new_name,
                             std::string existing, const std::string& text_columns, const std::string& freeze_cell) {
    if (!existing.empty() && vb::InStr(existing, "Sheet", vb::CompareMode::Text) > 0) {
        // The last character is taken as a number counted from 1: "Sheet2" gives 2, so the
        // worksheet at index 1 is used under its present name.
        const int position = static_cast<int>(vb::Val(vb::Right(existing, 1)));
        existing = book.WorksheetAt(position - 1).Name();
    }
    if (!existing.empty()) {
        Sub_EnsureWorksheet(book, existing);
        const int position = book.FindSheet(existing);
        book.Activate(position);
        if (!new_name.empty()) book.RenameSheet(position, new_name);
    } else if (!new_name.empty()) {
        book.AddWorksheetAfterLast(new_name);
        book.Activate(book.FindSheet(new_name));
    }
    xlsx::Worksheet& target = ActiveWorksheet(book);
    if (!text_columns.empty()) {
        for (const std::string& index : vb::Split(text_columns, ",")) {
            const int column = static_cast<int>(vb::Val(index));
            // The format has to be there before the values, or a code such as 0012 would be
            // entered as a number and lose its zeros.
            target.SetNumberFormat({{0, column}, {xlsx::kLastRow, column}, true}, std::string(xlsx::kTextFormat));
        }
    }
    // The user's choice between cell-by-cell and block writes changes nothing in the file: the cells come
    // out the same either way.
    for (int row = 0; row < array.Rows(); ++row) {
        for (int column = 0; column < array.Columns(); ++column) {
            const std::string& value = array.At(column, row);
            if (!value.empty()) target.Enter({row, column}, value);
        }
    }
    if (!freeze_cell.empty()) {
        const auto cell = xlsx::ParseCell(freeze_cell);
        // The address is parsed after the cells are written, so a bad one raises with the data
        // already on the sheet.
        if (!cell) vb::Raise(1004);
        target.FreezePanes(*cell);
    }
}

}  // namespace qv::backtest
