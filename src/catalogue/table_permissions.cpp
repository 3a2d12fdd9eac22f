// The permission list. Caller's thread; yields to the message loop while it reads.
#include "catalogue/table_permissions.h"

#include <cstdint>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/record_reader.h"
#include "catalogue/table_catalogue_load.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::Context;
using foundation::SqlTextValue;

bool Hidden(const std::string& code) {
    for (const char* hidden : {"M084", "M085", "M086", "M436", "M435"})
        if (code == hidden) return true;
    const std::string prefix = vb::Left(code, 2);
    if (prefix == "MC" || prefix == "MA") return true;
    return IsListedCode(code, Context().MainTable);
}

}  // namespace

std::string PermissionQuery() {
    const std::string admin = SqlTextValue(Context().AdminName);
    const std::string computer = SqlTextValue(Context().ComputerName);
    return " SELECT * FROM sysqan left outer JOIN  (select * from sysclece WHERE (sysclece.權限 = '\\系統的' and "
           "sysclece.使用者名稱 = '\\系統的') OR  (sysclece.權限 = '\\管理者' and sysclece.使用者名稱 = '" +
           admin + "') or (sysclece.權限 = '\\使用者' AND sysclece.使用者名稱 = '" + computer +
           "')  or (sysclece.權限 = '\\系統的' and sysclece.使用者名稱 = '" + computer +
           "')  ) as [選股與使用者關聯]  ON sysqan.編號 = [選股與使用者關聯].條件編號   WHERE (sysqan.系統或匯入表='U' "
           "and (([選股與使用者關聯].權限 = '\\系統的' and [選股與使用者關聯].使用者名稱 = '\\系統的') OR  "
           "([選股與使用者關聯].權限 = '\\管理者' and [選股與使用者關聯].使用者名稱 = '" +
           admin + "') or ([選股與使用者關聯].權限 = '\\使用者' AND [選股與使用者關聯].使用者名稱 = '" + computer +
           "')  or ([選股與使用者關聯].權限 = '\\系統的' and [選股與使用者關聯].使用者名稱 = '" + computer +
           "'))) or (sysqan.系統或匯入表='S') ";
}

std::vector<TableDefinition> GFun_LoadTablePermissions() {
    CatalogueRows rows = FunRs_ReadOrderedRows(
        PermissionQuery(), "sysqan.系統或匯入表,sysqan.選單排序,sysqan.顯示名稱 DESC,[選股與使用者關聯].條件名稱 DESC");
    std::vector<TableDefinition> list = GFun_LoadTablePermissions(rows);
    foundation::Sub_CloseRecordset(rows.rows);
    return list;
}

std::vector<TableDefinition> GFun_LoadTablePermissions(const CatalogueRows& rows) {
    const ado::RecordsetPtr& rs = rows.rows;
    if (!rows.read || !rs || rs->State() != ado::adStateOpen || rs->RecordCount() == 0) return {};
    rs->MoveFirst();
    std::vector<TableDefinition> list;
    const RecordReader row(*rs);
    for (; !rs->Eof(); rs->MoveNext()) {
        ui::Yield();
        const std::string code = row.Text("QvMenuId");
        if (Hidden(code)) continue;
        TableDefinition e;
        e.TableId = row.Deciphered("TableId");
        e.Id = row.Text("編號");
        e.QvMenuId = code;
        e.DisplayName = !code.empty() && code[0] == 'W' ? row.Text("條件名稱") : row.Deciphered("顯示名稱");
        e.ViewName = ChooseQueryView(code, row.Deciphered("CSViewName"));
        e.MarkFieldListsNotComputed();
        ui::Yield();
        list.push_back(std::move(e));
    }
    return list;
}

TableDefinition FunRec_FindPermittedTable(const std::string& name) {
    const std::string current = FunStr_NewTableName(vb::Trim(name));
    for (const TableDefinition& e : PermittedEntries())
        if (e.DisplayName == current) return e;
    return {};
}

}  // namespace qv::catalogue
