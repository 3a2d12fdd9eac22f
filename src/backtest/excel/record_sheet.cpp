#include "backtest/excel/record_sheet.h"

#include <algorithm>
#include <array>

#include "backtest/excel/export_state.h"
#include "backtest/excel/record_sheet_columns.h"
#include "backtest/excel/sheet_copier.h"
#include "catalogue/code_list_query.h"
#include "foundation/code_list_text.h"
#include "foundation/date_texts.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "platform/xlsx/cell_address.h"

namespace qv::backtest {

namespace {

bool IsCodeListField(const std::string& field) {
    static const std::array<const char*, 10> kFields = {"符合買進", "符合賣出", "買進", "賣出",     "符合券空",
                                                        "符合回補", "券空",     "回補", "作多持股", "作空持股"};
    return std::find(kFields.begin(), kFields.end(), field) != kFields.end();
}

std::string WithoutQuotes(const std::string& text) {
    return vb::Replace(text, "'", "");
}

// The codes of a stored list, each followed by its name, as the name source lists them.
std::string CodesWithNames(const std::string& value) {
    const auto list = foundation::SafeCodeList(vb::Trim(value));
    if (!list || list->empty()) return {};
    const ExportState& state = Export();
    const std::string sql = "SELECT " + state.ExportCodeColumn + " +' '+ " + state.ExportNameColumn + " AS " +
                            state.ExportCodeColumn + " From " + state.ExportNameSourceList + " " +
                            state.ExportNameSource + " where " + state.ExportCodeColumn + " in (" + *list + ")";
    return WithoutQuotes(catalogue::GFunStr_取得符合條件的股票(sql, "", ""));
}

// "name(scope)" of a saved event condition; a user-level condition shows this computer's row.
std::string EventConditionName(const std::string& id) {
    auto rows = foundation::FunRs_OpenRecordset(
        "SELECT * FROM sysclece WHERE (條件編號 = '" + foundation::SqlTextValue(id) + "')", 1, 1, "錯誤'547'：");
    if (!foundation::QueryRunner().QueryOk || !rows || rows->Eof()) {
        foundation::Sub_CloseRecordset(rows);
        return {};
    }
    auto named = [&] {
        const vb::Variant& name = rows->Fields("條件名稱").Value();
        if (vb::IsNull(name)) return std::string();
        return vb::TextOf(name) + "(" + vb::Mid(vb::TextOf(rows->Fields("權限").Value()), 2) + ")";
    };
    std::string result;
    if (vb::TextOf(rows->Fields("權限").Value()) == "\\使用者") {
        const std::string& computer = foundation::Context().ComputerName;
        for (; !rows->Eof(); rows->MoveNext()) {
            if (!vb::IsNull(rows->Fields("條件名稱").Value())) result = named();
            if (vb::TextOf(rows->Fields("使用者名稱").Value()) == computer) break;
        }
    } else {
        result = named();
    }
    foundation::Sub_CloseRecordset(rows);
    return result;
}

}  // namespace

std::string FunStr_DisplayTextForColumn(const std::string& field, const std::string& value) {
    if (IsCodeListField(field)) return Export().Options.ListsCodeAndName ? CodesWithNames(value) : WithoutQuotes(value);
    if (field == "作多事件記錄" || field == "作空事件記錄") return EventConditionName(value);
    return WithoutQuotes(value);
}

SheetArray FunAry_ConvertDateColumn(const SheetArray& array, int column) {
    SheetArray copy = array;
    if (Export().Options.DateWithSlashes != 1) return copy;
    for (int row = 1; row < copy.Rows(); ++row) {
        std::string& cell = copy.At(column, row);
        cell = foundation::GFunStr_FormatDateText(cell, true);
    }
    return copy;
}

void Sub_ExportRecordSheet(xlsx::Workbook& book, ado::Recordset& records, bool separate_strategies,
                           const std::string& mode_letter) {
    try {
        const RecordSheetLayout layout =
            RecordSheetLayoutFor(mode_letter, Export().ExportPositionSide, separate_strategies);
        const int columns = static_cast<int>(layout.columns.size());
        SheetArray array(columns);
        array.AddRow();
        for (int i = 0; i < columns; ++i) array.At(i, 0) = layout.columns[i].heading;
        const long count = records.RecordCount();
        records.MoveFirst();
        for (long k = 0; k < count && !records.Eof(); ++k, records.MoveNext()) {
            const int row = array.AddRow();
            for (int i = 0; i < columns; ++i) {
                const std::string& field = layout.columns[i].field;
                const std::string value = vb::TextOf(records.Fields(field).Value());
                if (!vb::Trim(value).empty()) array.At(i, row) = FunStr_DisplayTextForColumn(field, value);
            }
        }
        Sub_RecordsetToNewSheet(book, FunAry_ConvertDateColumn(array, 0), "記錄表", "Sheet1", layout.text_columns,
                                "B2");
        book.Activate(book.FindSheet("記錄表"));
        xlsx::Worksheet& sheet = ActiveWorksheet(book);
        sheet.AutoFit(*xlsx::ParseRange("A:A"));
        sheet.AutoFit(*xlsx::ParseRange("B1:AZ1"));
    } catch (const std::exception&) {
        // The sheet stays as far as it got; the export goes on with its next sheet.
    }
}

}  // namespace qv::backtest
