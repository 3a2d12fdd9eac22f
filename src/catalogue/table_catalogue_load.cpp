// The catalogue load. Caller's thread; yields to the message loop once per row.
#include "catalogue/table_catalogue_load.h"

#include <array>
#include <cstdint>

#include "catalogue/catalogue_state.h"
#include "catalogue/record_reader.h"
#include "catalogue/user_group_tables.h"
#include "catalogue/well_known_views.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "foundation/ui_helpers.h"
#include "foundation/waits.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::Context;
using foundation::FunRs_Execute;
using foundation::QueryRunner;
using foundation::SqlTextValue;

// Appends `name` to the sample views unless a name equal to it (ignoring case) was collected.
void CollectSampleView(const std::string& name, std::string& collected, std::vector<std::string>& views) {
    if (name.empty()) return;
    if (vb::InStr("," + collected + ",", "," + name + ",", vb::CompareMode::Text) > 0) return;
    views.push_back(name);
    collected += name + ",";
}

}  // namespace

std::string ChooseQueryView(const std::string& code, const std::string& view) {
    CatalogueState& state = Catalogue();
    const bool delayed_close = state.DelayedDailyClose == 1;
    if (code == "M002") return state.DailyQuoteView = delayed_close ? "sysdbaseQuote" : view;
    if (code == "M061") return state.DailyQuoteAdjView = delayed_close ? "sysdbasereQuote" : view;
    if (code == "M154") return delayed_close ? "sysdbasereQuote2" : view;
    if (code == "M080") return state.DelayedIndicators == 1 ? view + "Quote" : view;
    return view;
}

bool IsListedCode(const std::string& code, const std::string& list) {
    return vb::InStr("," + list + ",", "," + code + ",", vb::CompareMode::Text) > 0;
}

std::string CatalogueQuery() {
    const std::string admin = SqlTextValue(Context().AdminName);
    const std::string computer = SqlTextValue(Context().ComputerName);
    return " SELECT * FROM sysqan AS M  left outer JOIN  (select * from sysclece WHERE ( 權限 = '\\系統的' and "
           "使用者名稱 = '\\系統的')  OR ( 權限 = '\\管理者' and 使用者名稱 = '" +
           admin + "')  OR ( 權限 = '\\使用者' AND 使用者名稱 = '" + computer +
           "')  OR ( 權限 = '\\系統的' and 使用者名稱 = '" + computer +
           "')  ) AS D  ON  M.編號 = D.條件編號   WHERE ( M.系統或匯入表='U' and ((D.權限 = '\\系統的' and "
           "D.使用者名稱 = '\\系統的') OR  (D.權限 = '\\管理者' and D.使用者名稱 = '" +
           admin + "') OR  (D.權限 = '\\使用者' AND D.使用者名稱 = '" + computer +
           "') OR  (D.權限 = '\\系統的' and D.使用者名稱 = '" + computer + "'))) OR ( M.系統或匯入表='S') ";
}

TableDefinition TableDefinitionFromRow(const RecordReader& row, bool for_translator) {
    TableDefinition e;
    e.Id = row.Text("編號");
    e.QvMenuId = row.Text("QvMenuId");
    const bool custom = !e.QvMenuId.empty() && e.QvMenuId[0] == 'W';
    e.DisplayName = custom ? row.Text("條件名稱") : row.Deciphered("顯示名稱");
    e.ViewName = ChooseQueryView(e.QvMenuId, row.Deciphered("CSViewName"));
    if (custom) e.ViewName = "[" + e.ViewName + "]";
    e.CodeKind = row.Text("代號種類");
    e.PeriodId = row.Text("週期編號");
    if (e.PeriodId.empty()) e.PeriodId = "Z";
    e.MenuCategory2 = row.Text("功能表類別2");
    if (custom) {
        e.Visible = row.Flag("條件自訂是否顯示");
    } else if (!foundation::IsLanMode() && IsListedCode(e.QvMenuId, Context().MainTable)) {
        e.Visible = false;
    } else {
        e.Visible = row.Flag("是否顯示");
    }
    e.ViewMode = row.Text("檢視方式");
    const bool joined = !row.IsNull("條件編號");
    e.FieldGroup = joined ? row.Text("欄位組別") : "0";
    e.SingleItemField = joined ? row.Text("單項目欄位") : "";
    e.OnePerPeriod = row.Flag("一週期一筆");
    e.CodeSourceTable = row.Deciphered("代號來源表名稱");
    e.SelectionCategory = row.Text("選股分類");
    e.Scope = joined ? row.Text("權限") : "\\系統的";
    e.TableId = row.Deciphered("TableId");
    if (for_translator) {
        e.SystemVariables = row.Deciphered("系統變數");
        e.UsedVariables = row.Deciphered("使用變數");
    }
    e.SampleCode = row.Text("是樣本表代碼");
    e.OverviewPeriodMode = row.Text("總覽期間顯示方式");
    e.SampleTable = row.Text("樣本表");
    e.KeyFields = row.Text("索引鍵欄位名稱");
    if (custom && e.KeyFields.empty()) e.KeyFields = kNotComputed;
    e.ZeroForMissing = row.Flag("缺資料以0處理");
    e.IndexStock = row.Text("指標股");
    e.DailyCloseQvMenuId = row.Text("該類日收盤QvMenuID");
    e.DailyChangeColumn = row.Deciphered("該類日收盤漲幅欄名");
    e.DailyOtherColumns = row.Deciphered("該類日收盤其他欄位名");
    e.DailyCloseColumn = row.Deciphered("該類日收盤收盤價欄名");
    e.HiddenFields = row.Text("隱藏欄位");
    e.HyperlinkFields = row.Text("超連結欄位對應");
    e.LatestPerCode = row.Text("各代號最新一期");
    e.CellwiseFields = row.Text("逐格處理欄位");
    e.LatestOnly = row.Text("只有最新一期");
    e.SampleIncludesDelisted = row.Text("樣本表全部代號含下市");
    e.SampleSystemAllCodes = row.Text("樣本表系統定義全部代號");
    e.AllCodesFilterCondition = row.Text("樣本設定全部代號時加過濾條件");
    e.AllCodesFilterIndex = row.Text("樣本設定全部代號時加過濾指數");
    e.AllCodesFilterWarrant = row.Text("樣本設定全部代號時加過濾權證");
    e.CodeSourceOrder = row.Text("代號來源表排序準則");
    e.SingleItemEnabled = row.Text("自訂表有單項目功能");
    e.SingleItemSpecialFields = row.Text("單項檢視特別設定欄位");
    e.TablePath = row.Text("表格位置路徑");
    e.ThirdKeySampleTable = row.Text("第三索引鍵樣本表");
    return e;
}

CatalogueRows FunRs_ReadOrderedRows(const std::string& query, const std::string& order) {
    CatalogueRows result;
    result.rows = FunRs_Execute(query + " ORDER BY " + order + " ", "錯誤 '5'：");
    result.read = QueryRunner().QueryOk;
    return result;
}

CatalogueRows FunRs_ReadCatalogueRows() {
    const std::string query = CatalogueQuery();
    const std::string order = "M.系統或匯入表,M.選單排序,M.顯示名稱 DESC,D.條件名稱 DESC";
    foundation::Sub_TimestampLog("查詢產生表格定義", 2);
    foundation::Sub_TimestampLog(query + " ORDER BY " + order + " ", 3);
    return FunRs_ReadOrderedRows(query, order);
}

void Sub_LoadTableDefinitions(bool& lazyFieldLists, std::string& callerName) {
    CatalogueRows rows = FunRs_ReadCatalogueRows();
    Sub_LoadTableDefinitions(lazyFieldLists, callerName, rows);
    foundation::Sub_CloseRecordset(rows.rows);
}

void Sub_LoadTableDefinitions(bool& lazyFieldLists, std::string& callerName, const CatalogueRows& rows) {
    CatalogueState& state = Catalogue();
    // The rows themselves tell an unreadable catalogue (the SELECT failed) from an empty one.
    if (!rows.read) return;
    ado::RecordsetPtr rs = rows.rows;
    if (!rs || rs->State() != ado::adStateOpen || rs->RecordCount() == 0) {
        // Nothing to load: the catalogue is left empty.
        foundation::GSub_ShowErrorAndEnd("錯誤'3'：找不到資料,程式即將結束！");
        state.TableDefinitions.clear();
        state.SampleViews.clear();
        state.SampleMemberCache.clear();
        return;
    }
    rs->MoveFirst();
    state.TableDefinitions.clear();
    state.SampleViews.clear();

    const bool for_translator = callerName == "QvTrans";
    std::string collected;
    {
        const RecordReader row(*rs);
        for (std::int64_t i = 0; !rs->Eof(); ++i, rs->MoveNext()) {
            if (i % 100 == 0) foundation::GFun_SleepEvents(1);
            TableDefinition e = TableDefinitionFromRow(row, for_translator);
            if (lazyFieldLists) e.MarkFieldListsNotComputed();
            ui::Yield();
            Sub_RegisterWellKnownView(e.QvMenuId, e.ViewName);
            CollectSampleView(e.CodeSourceTable, collected, state.SampleViews);
            if (e.QvMenuId == "A225") {
                // The OTC sample is always listed, even when another entry named its view already.
                state.SampleViews.push_back(e.ViewName);
                collected += e.ViewName + ",";
            }
            state.TableDefinitions.push_back(std::move(e));
        }
    }

    state.SampleViews.push_back(Views().View_A059);
    for (const std::string& entry : GroupFolderEntries()) state.SampleViews.push_back(entry);
    state.SampleMemberCache.assign(state.SampleViews.size(), std::vector<StockListEntry>(1));
    Sub_EnsureCallUserGroupTables();
}

void Sub_EnsureCallUserGroupTables() {
    const std::array<std::string, 2> entries = GroupFolderEntries();
    if (!foundation::IsLanMode()) Sub_EnsureUserGroupTables(entries[0]);
    Sub_EnsureUserGroupTables(entries[1]);
}

}  // namespace qv::catalogue
