// The import confirmation of saved conditions.
#include "conditions/condition_import.h"

#include <optional>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "conditions/one_transaction.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::conditions {
namespace {

using foundation::SqlTextValue;

// One table of the clearing batch. All three texts are spliced into the SQL as bare identifiers,
// without SqlTextValue, so they must come from fixed names or the catalogue and never from input.
struct MarkedTable {
    std::string table;
    const char* mark;
    const char* key_column;
};

// The tables whose rows an import marks, in the order they are cleared; the header table follows them.
std::vector<MarkedTable> MarkedTables() {
    const catalogue::WellKnownViews& views = catalogue::Views();
    // The key column's name varies by table (條件編號, 概念編號, 編號, 公式編號, 評鑑編號), yet the same id list is
    // tested against each of them. The first entry alone uses the mark 主表暫存.
    return {
        {views.View_A036, "主表暫存", "條件編號"},
        {views.View_A037, "副表暫存", "條件編號"},
        {views.View_A033, "副表暫存", "條件編號"},
        {views.View_A035, "副表暫存", "條件編號"},
        {views.View_A034, "副表暫存", "條件編號"},
        {views.View_A032, "副表暫存", "條件編號"},
        {views.View_A031, "副表暫存", "概念編號"},
        {views.View_A042, "副表暫存", "編號"},
        {views.View_A049, "副表暫存", "條件編號"},
        {"sysforma", "副表暫存", "公式編號"},
        {views.View_A054, "副表暫存", "評鑑編號"},
        {views.View_A062, "副表暫存", "條件編號"},
        {catalogue::FunStr_TableDefViewName("A069"), "副表暫存", "條件編號"},
        {views.View_A082, "副表暫存", "條件編號"},
        {catalogue::FunStr_TableDefViewName("A083"), "副表暫存", "條件編號"},
    };
}

// The existing header row's name of this computer's condition, trimmed; nothing when there is no row.
// Sets `failed` when the query failed.
std::optional<std::string> ExistingName(const std::string& id, const std::string& scope, bool& failed) {
    // The id alone does not pick the row: scope and owner are tested too, as in the header updates
    // below.
    auto recordset = foundation::FunRs_Execute("select 條件名稱 from sysclece where 條件編號='" + SqlTextValue(id) +
                                                   "' and 權限='" + SqlTextValue(scope) + "' and 使用者名稱='" +
                                                   SqlTextValue(foundation::Context().ComputerName) + "'",
                                               "錯誤'27'：");
    // A failed query and a missing row both return nothing, so this flag is the caller's only way
    // to tell them apart.
    failed = !foundation::QueryRunner().QueryOk;
    std::optional<std::string> name;
    if (!failed && recordset && recordset->State() == ado::adStateOpen && !recordset->Eof())
        name = vb::Trim(vb::TextOf(recordset->Fields(0L).Value()));
    foundation::Sub_CloseRecordset(recordset);
    return name;
}

// The existing name is quoted only when a row was found; without one the question is still asked,
// just without the old name. Only an answer of Yes counts as consent to rename.
bool UserTakesImportedName(const std::string& imported_name, const std::optional<std::string>& existing) {
    std::string question = "匯入條件與現存條件內容相同，\r\n是否以匯入條件名稱'" + imported_name + "'取代現存名稱";
    if (existing) question += "'" + *existing + "'";
    question += "？\r\n按[是(Y)]採用新名稱，按[否(N)]保留舊名稱。";
    return ui::MsgBox(question, ui::kQuestion | ui::kYesNo, "詢問") == ui::kYes;
}

// Runs `statement` alone in one transaction: a failure of any part of it leaves every row as it was.
bool RunStatementAsOneTransaction(const std::string& statement, const std::string& tag) {
    return RunAsOneTransaction([&] {
        auto recordset = foundation::FunRs_Execute(statement, tag);
        foundation::Sub_CloseRecordset(recordset);
        // This result decides the transaction: false makes the whole batch count as failed.
        return foundation::QueryRunner().QueryOk;
    });
}

}  // namespace

// The second parameter is unnamed because the face does not affect the result. The caller splits
// the returned text at commas, so several ids could be returned here without changing it.
std::string FunStr_ImportedConditionIds(const std::string& id, const std::string&) {
    return id;
}

void GSub_ResolveImportedConditionName(const std::string& id, const std::string& scope,
                                       const std::string& imported_name, const std::string& face) {
    bool failed = false;
    const std::optional<std::string> existing = ExistingName(id, scope, failed);
    // Leaves before any update is built, so the import marks stay set when the header could not be
    // read.
    if (failed) return;
    // The user is asked only when the names differ: with existing "A" and imported "A" the left
    // side is false and no prompt appears. The existing name was trimmed and the imported one was
    // not, so outer blanks in the imported name count as a difference.
    const bool rename = !(existing && *existing == imported_name) && UserTakesImportedName(imported_name, existing);

    std::vector<std::string> quoted_ids;
    // Each id goes through SqlTextValue on its own, before the separating quotes are added, so
    // those quotes are not treated as part of an id. The ids C1 and C2 give 'C1','C2'.
    for (const std::string& imported : vb::Split(FunStr_ImportedConditionIds(id, face), ","))
        quoted_ids.push_back(SqlTextValue(imported));
    const std::string ids = "'" + vb::Join(quoted_ids, "','") + "'";
    const std::string owner = SqlTextValue(foundation::Context().ComputerName);

    std::string statement;
    // Gathers one batch of updates; the blanks at both ends of each piece keep neighbouring
    // statements apart. Testing the mark for 1 limits each update to rows still marked. For id C1
    // the first piece sets 主表暫存=0 where 主表暫存=1 and 條件編號 in ('C1').
    for (const MarkedTable& marked : MarkedTables())
        statement += std::string(" update ") + marked.table + " set " + marked.mark + "=0 where " + marked.mark +
                     "=1 and " + marked.key_column + " in (" + ids + ") ";
    // The header table is limited by scope and owner as well, so headers of the same id under
    // another owner keep their marks.
    statement += " update sysclece set 關聯暫存=0 where 關聯暫存=1 and 權限='" + SqlTextValue(scope) +
                 "' and 使用者名稱='" + owner + "' and 條件編號 in (" + ids + ") ";
    // Comes last and does not test 關聯暫存: the update before it has already set that mark to 0, so
    // such a test would find no row.
    if (rename)
        statement += " update sysclece set 條件名稱='" + SqlTextValue(imported_name) + "' where 條件編號='" +
                     SqlTextValue(id) + "' and 權限='" + SqlTextValue(scope) + "' and 使用者名稱='" + owner + "'";

    // Success is reported even when no row was marked, since only the outcome of the batch counts.
    // The error text is read from the runner after the transaction has ended.
    if (RunStatementAsOneTransaction(statement, "錯誤'28'：")) {
        ui::MsgBox("儲存成功!", ui::kInformation, "");
    } else {
        ui::MsgBox("儲存失敗!\r\n" + foundation::QueryRunner().LastQueryError, ui::kCritical, "");
    }
}

}  // namespace qv::conditions
