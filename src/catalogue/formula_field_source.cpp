// The formula source of a catalogue entry: every visible custom formula of the table as a correlated
// sub-select over the same view. Caller's thread.
#include <optional>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "catalogue/field_name_resolution.h"
#include "catalogue/formula_repair.h"
#include "catalogue/kept_catalogue.h"
#include "catalogue/permitted_select.h"
#include "catalogue/record_reader.h"
#include "catalogue/table_sources.h"
#include "catalogue/translated_command.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::Context;
using foundation::SqlBracketName;
using foundation::SqlTextValue;

bool CanCarryFormulas(const TableDefinition& e) {
    const std::string& id = e.QvMenuId;
    if (vb::Left(id, 2) == "MA" || vb::Left(id, 2) == "MC" || e.ViewName.empty() || !e.OnePerPeriod) return false;
    return id == "B021" || id == "B022" || id == "B050" || vb::Left(id, 1) == "M" || vb::Left(id, 1) == "W";
}

// The visible formulas of the table `key`: the system's, the administrator's and the user's own shown ones.
std::string FormulaQuery(const std::string& key) {
    return " SELECT * FROM sysforma INNER JOIN sysclece ON sysforma.公式編號 = sysclece.條件編號  WHERE "
           "(sysforma.QvMenuId或編號='" +
           SqlTextValue(key) +
           "' and (sysclece.權限='\\系統的' OR (sysclece.權限='\\管理者' and sysclece.使用者名稱='" +
           SqlTextValue(Context().AdminName) + "') OR (sysclece.權限='\\使用者' and sysclece.使用者名稱='" +
           SqlTextValue(Context().ComputerName) + "' and sysclece.條件自訂是否顯示='1'))) ORDER BY  sysforma.公式編號";
}

// A formula column may compute over the table's own row only: wrapped as it will be used, it must be one
// SELECT that reads nothing but the view.
bool ReadsOnlyItsView(const std::string& column, const std::string& view) {
    const std::string text = "SELECT * FROM (SELECT *" + column + " FROM " + view + " M ) " + view;
    TranslatedCommand command(text);
    command.ReplaceAll(text, text, TranslatedPlace::Kind::Sample, {view});
    return CheckPermittedSelect(command) == SelectVerdict::Permitted;
}

// The formula query of the entry's table key: QvMenuId, and for a custom table QvMenuId and Id.
std::string FormulaKey(const TableDefinition& e) {
    return vb::Left(e.QvMenuId, 1) == "W" ? e.QvMenuId + e.Id : e.QvMenuId;
}

struct FormulaLists {
    std::vector<std::string> numbers, scopes, formulas, conditions, passwords, computers;
};

}  // namespace

std::string FunStr_FormulaFieldSource(std::size_t index) {
    const TableDefinition entry = TableEntries()[index];
    auto write_lists = [index](const FormulaLists& lists) {
        TableDefinition& e = Catalogue().TableDefinitions[index];
        e.FieldAttrA = vb::Join(lists.numbers, ",");
        e.FieldAttrB = vb::Join(lists.scopes, ",");
        e.FieldAttrC = vb::Join(lists.formulas, "|");
        e.FieldAttrD = vb::Join(lists.conditions, "|");
        e.FieldAttrE = vb::Join(lists.passwords, ",");
        e.FieldAttrF = vb::Join(lists.computers, ",");
    };
    if (!CanCarryFormulas(entry)) {
        write_lists({});
        return {};
    }
    const std::string key = FormulaKey(entry);
    ado::RecordsetPtr rs = foundation::FunRs_Execute(FormulaQuery(key), "錯誤'6'：");
    if (!foundation::QueryRunner().QueryOk || !rs) return {};

    const std::string& view = entry.ViewName;
    // The table's columns do not change while its formulas are read: one reading serves them all.
    const std::string table_columns = FunStr_TableColumnList(key);
    const std::string code = FunStr_CodeColumnOf(entry);
    const std::string period = FunStr_PeriodColumn(entry.PeriodId);
    FormulaLists lists;
    std::string columns;
    if (rs->State() == ado::adStateOpen) {
        const RecordReader row(*rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            ui::Yield();
            std::array<std::string, 2> texts =
                RenameFormulaFieldsIn(key, table_columns, row.Text("公式內容"), row.Text("Where條件"));
            std::string& formula = texts[0];
            std::string& condition = texts[1];
            const std::string number = vb::Trim(row.Text("公式編號"));
            const std::string name = vb::Trim(row.Text("條件名稱"));
            if (!RepairFormulaIn(key, table_columns, formula, condition, number, name)) continue;
            // A table without a period column holds one row per code: the code alone finds the row.
            std::string column = ",(SELECT " + formula + " FROM " + view + " WHERE " + code + "=M." + code;
            if (!period.empty()) column += " AND " + period + "=M." + period;
            if (!condition.empty()) column += " AND " + condition;
            column += ") as [" + SqlBracketName(name) + "]";
            if (!ReadsOnlyItsView(column, view)) {
                foundation::Sub_Log("自訂欄位" + name + "的公式不只讀取本表的欄位，不使用", Context().LogDir, 0);
                continue;
            }
            columns += column;
            lists.numbers.push_back(number);
            lists.scopes.push_back(vb::Trim(row.Text("權限")));
            lists.formulas.push_back(formula);
            lists.conditions.push_back(condition);
            lists.passwords.push_back(vb::Trim(row.Text("條件密碼")));
            lists.computers.push_back(vb::Trim(row.Text("條件解密之電腦名稱")));
        }
    }
    foundation::Sub_CloseRecordset(rs);
    write_lists(lists);
    return columns.empty() ? std::string() : "(SELECT *" + columns + " FROM " + view + " M )";
}

std::vector<std::string> FunAry_VisibleFormulaNames(const TableDefinition& entry) {
    std::vector<std::string> names;
    if (!CanCarryFormulas(entry)) return names;
    // Read once for the catalogue this thread's last load kept, while its stamp holds.
    const std::string key = FormulaKey(entry);
    if (std::optional<std::vector<std::string>> kept = KeptFormulaNames(key)) return std::move(*kept);
    ado::RecordsetPtr rs = foundation::FunRs_Execute(FormulaQuery(key), "錯誤'6'：");
    if (!foundation::QueryRunner().QueryOk || !rs || rs->State() != ado::adStateOpen) return names;
    const RecordReader row(*rs);
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(vb::Trim(row.Text("條件名稱")));
    foundation::Sub_CloseRecordset(rs);
    Sub_KeepFormulaNames(key, names);
    return names;
}

}  // namespace qv::catalogue
