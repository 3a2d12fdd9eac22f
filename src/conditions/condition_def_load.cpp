// Finding and loading a saved advanced query.
#include "conditions/condition_def_load.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/field_name_resolution.h"
#include "catalogue/well_known_views.h"
#include "conditions/column_probe.h"
#include "conditions/condition_visibility.h"
#include "conditions/wizard_start_values.h"
#include "foundation/cipher.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/system/thread_state.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::conditions {
namespace {

using foundation::SqlTextValue;

// The menu id under which advanced queries are stored.
constexpr const char* kQueryMenuId = "MC00";

// A per-field list member, its column and the entry repeated once per field when the column is empty.
struct PerFieldList {
    std::string ConditionDef::*member;
    const char* column;
    const char* default_entry;
};

// 欄位轉換日期方式, 欄位採用各期最新 and 選擇個股或群組方式 follow rules of their own (below).
const PerFieldList kPerFieldLists[] = {
    {&ConditionDef::多期數值處理方式, "多期數值處理方式", "1"},
    {&ConditionDef::多欄指定個股, "多欄指定個股", ""},
    {&ConditionDef::多欄指定個股方式, "多欄指定個股方式", "1"},
    {&ConditionDef::多欄指定群組名稱, "多欄指定群組名稱", ""},
    {&ConditionDef::欄位顯示狀態, "欄位顯示狀態", "1"},
    {&ConditionDef::欄位轉換日期方式, "欄位轉換日期方式", ""},
    {&ConditionDef::欄位排序方式, "欄位排序方式", ""},
    {&ConditionDef::欄位採用各期最新, "欄位採用各期最新", ""},
    {&ConditionDef::選擇個股或群組方式, "選擇個股或群組方式", "1"},
    {&ConditionDef::所選個股或群組內容備選項目, "所選個股或群組內容備選項目", ""},
    {&ConditionDef::所選線圖指定顏色, "所選線圖指定顏色", ""},
    {&ConditionDef::所選線圖指定類型, "所選線圖指定類型", ""},
    {&ConditionDef::所選線圖指定樣式, "所選線圖指定樣式", ""},
    {&ConditionDef::所選線圖指定粗細, "所選線圖指定粗細", ""},
    {&ConditionDef::所選線圖指定主副軸, "所選線圖指定主副軸", ""},
    {&ConditionDef::所選線圖指定持股比, "所選線圖指定持股比", ""},
    {&ConditionDef::線圖持股比例設定種類, "線圖持股比例設定種類", ""},
    {&ConditionDef::線圖事件編號, "線圖事件編號", ""},
    {&ConditionDef::線圖事件哪一面, "線圖事件哪一面", ""},
    {&ConditionDef::線圖事件條件不符合持股比例, "線圖事件條件不符合持股比例", ""},
};

std::string Raw(ado::Recordset& row, const char* column) {
    return vb::TextOf(row.Fields(column).Value());
}

std::string Trimmed(ado::Recordset& row, const char* column) {
    return vb::Trim(Raw(row, column));
}

bool Flag(ado::Recordset& row, const char* column) {
    const std::string value = Trimmed(row, column);
    return !value.empty() && vb::CBool(vb::Variant(value));
}

// The trimmed column deciphered; nothing when a stored text does not decipher.
std::optional<std::string> Deciphered(ado::Recordset& row, const char* column) {
    const std::string stored = Trimmed(row, column);
    if (stored.empty()) return std::string();
    std::int16_t key_number = 0;
    std::string text = foundation::Crypt().Fun解密(stored, key_number);
    if (text.empty()) return std::nullopt;
    return text;
}

std::string QuotedCodeList(const std::string& stored) {
    if (stored.empty()) return {};
    return "'" + vb::Replace(vb::Replace(stored, "'", ""), ",", "','") + "'";
}

long EntryCount(const std::string& comma_list) {
    return static_cast<long>(vb::Split(comma_list, ",").size());
}

// Formulas saved by an older version refer to columns by number ("[1234]"): the four characters after
// the first "[" or after the second are numeric.
bool FromOlderVersion(const std::string& formulas) {
    const long first = vb::InStr(formulas, "[");
    const std::string a = vb::Mid(formulas, first + 1, 4);
    const long second = vb::InStr(first + 1, formulas, "[");
    const std::string b = second == 0 ? vb::Left(formulas, 4) : vb::Mid(formulas, second + 1, 4);
    return vb::IsNumeric(vb::Variant(a)) || vb::IsNumeric(vb::Variant(b));
}

void WarnOlderCustomFields() {
    ui::MsgBox("此條件所包含自訂欄位為(版本：129)所自訂，無法相容較新版本，\r\n自訂欄位無效，將不顯示自訂欄位！",
               ui::kExclamation, "");
}

// Appends the custom fields named in `names` ("[甲]|[乙]") after the ordinary ones.
void AppendCustomFields(ConditionDef& query, const std::string& names) {
    const std::string bars(static_cast<std::size_t>(EntryCount(query.AllFields)), '|');
    query.自訂欄位公式 = bars + query.自訂欄位公式;
    query.自訂欄位where條件 = bars + query.自訂欄位where條件;
    for (const std::string& name : vb::Split(vb::Replace(vb::Replace(names, "[", ""), "]", ""), "|")) {
        query.AllQvMenuIDs += ",";
        query.AllFieldsNO += ",";
        query.AllFields += "," + name;
        query.SelectQvMenuID += "|";
        query.SelectDate += "|";
        query.SelectDate種類 += "|";
    }
}

// The per-field lists: the stored text, or the default entry once per field.
void FillPerFieldLists(ConditionDef& query, ado::Recordset& row, bool menu_row) {
    const long fields = EntryCount(query.AllFields);
    const bool no_formulas = query.自訂欄位公式.empty();
    std::vector<std::string> order;
    for (long i = 0; i < fields; ++i) order.push_back(std::to_string(i));
    query.FieldOrder = vb::Join(order, ",");
    if (no_formulas && fields > 0) {
        query.自訂欄位公式 = std::string(static_cast<std::size_t>(fields - 1), '|');
        query.自訂欄位where條件 = query.自訂欄位公式;
    }
    for (const PerFieldList& list : kPerFieldLists) {
        std::string& member = query.*(list.member);
        const std::string stored = Trimmed(row, list.column);
        const bool own_rule = list.member == &ConditionDef::欄位採用各期最新 ||
                              (list.member == &ConditionDef::欄位轉換日期方式 && query.檢視方式 != "2") ||
                              (list.member == &ConditionDef::選擇個股或群組方式 && menu_row);
        if (!stored.empty() || own_rule || fields == 0) {
            member = stored;
            continue;
        }
        std::vector<std::string> entries(static_cast<std::size_t>(fields), list.default_entry);
        member = vb::Join(entries, "|");
    }
    query.一週期一筆.clear();
    const std::string once = Trimmed(row, "一週期一筆");
    if (menu_row && !once.empty()) query.一週期一筆 = vb::CBool(vb::Variant(once)) ? "" : "是";
}

}  // namespace

std::string FindConditionSql(const std::string& name_or_number, const std::string& view_mode,
                             const std::string& caller_program, const std::string& menu_id) {
    const std::string& t = catalogue::Views().View_A042;
    const std::string scope = "(" + ScopeOwnerTest(" OR ") + ") ";
    std::string sql = " SELECT top 1 * FROM " + t + " INNER JOIN sysclece ON " + t + ".編號 = sysclece.條件編號 ";
    if (!name_or_number.empty() && caller_program != kReportCaller)
        return sql + " WHERE   (" + t + ".編號='" + SqlTextValue(name_or_number) + "') and " + scope;
    if (!name_or_number.empty())
        return sql + " WHERE   (" + t + ".QvMenuID='" + SqlTextValue(menu_id) + "') and (sysclece.條件名稱='" +
               SqlTextValue(name_or_number) + "') and " + scope;
    return sql + " WHERE (" + t + ".QvMenuID='" + SqlTextValue(menu_id) + "') and (" + t + ".檢視方式='" +
           SqlTextValue(view_mode) + "') and " + scope + "  and ( " + t + ".代號種類='S' or " + t + ".代號種類='' or " +
           t + ".代號種類 is null )  order by (" + t + ".編號) ";
}

ado::RecordsetPtr GFunRs_FindCondition(const std::string& name_or_number, const std::string& view_mode,
                                       const std::string& caller_program, const std::string& menu_id) {
    return foundation::FunRs_Execute(FindConditionSql(name_or_number, view_mode, caller_program, menu_id),
                                     "錯誤'17'：");
}

ConditionDef GFunRec_LoadCondition(const std::string& name_or_number, const std::string& view_mode,
                                   const std::string& column_mode, const std::string& caller_program,
                                   std::string sample_code) {
    if (sample_code == "NULL") sample_code = WizardStart().CurrentSampleCode;
    auto recordset = GFunRs_FindCondition(name_or_number, view_mode, caller_program, kQueryMenuId);
    if (!foundation::QueryRunner().QueryOk || !recordset || recordset->State() != ado::adStateOpen) return {};
    if (recordset->Eof()) {
        foundation::Sub_CloseRecordset(recordset);
        return {};
    }
    ado::Recordset& row = *recordset;
    const auto menu_ids = Deciphered(row, "AllQvMenuIDs");
    const auto fields = Deciphered(row, "AllFields");
    const auto main_table = Deciphered(row, "MainTable");
    const auto date_menu_ids = Deciphered(row, "SelectQvMenuID");
    if (!menu_ids || !fields || !main_table || !date_menu_ids) {
        foundation::Sub_CloseRecordset(recordset);
        return {};
    }
    ConditionDef query;
    query.AllQvMenuIDs = *menu_ids;
    query.AllFields = catalogue::FunStr_ResolveFieldFormulaList(query.AllQvMenuIDs, *fields);
    query.AllFieldsNO = Trimmed(row, "AllFieldsNO");
    query.ListType = Trimmed(row, "ListType");
    query.樣本表系統定義全部代號 = Trimmed(row, "樣本表系統定義全部代號");
    query.單項目比較欄位 = Trimmed(row, "單項目比較欄位");
    query.單項目比較欄位編號 = Trimmed(row, "單項目比較欄位編號");
    query.篩選規則內容 = Trimmed(row, "篩選規則內容");
    query.第三索引鍵樣本 = Trimmed(row, "第三索引鍵樣本");
    if (query.ListType == "2") query.ListType.clear();
    query.MainTable = *main_table;
    query.SelectQvMenuID = *date_menu_ids;
    query.SelectDate = Trimmed(row, "SelectDate");
    query.SelectDate種類 = Trimmed(row, "SelectDate種類");
    query.代號種類 = Raw(row, "代號種類");
    if (query.代號種類.empty()) query.代號種類 = "S";
    query.StockId = QuotedCodeList(Trimmed(row, "StockId"));
    query.是否轉置 = Flag(row, "是否轉置");
    query.所選線圖指定雙軸 = Flag(row, "所選線圖指定雙軸");
    query.所選線圖指定絕對值 = Flag(row, "所選線圖指定絕對值");
    query.週期編號 = Trimmed(row, "週期編號");
    query.檢視方式 = Trimmed(row, "檢視方式");
    query.自訂欄位公式 = Trimmed(row, "自訂欄位公式");
    query.自訂欄位where條件 = Trimmed(row, "自訂欄位where條件");

    const std::string custom_names = Trimmed(row, "自訂欄位名稱");
    if (!custom_names.empty()) {
        if (FromOlderVersion(query.自訂欄位公式)) {
            query.自訂欄位公式.clear();
            query.自訂欄位where條件.clear();
            WarnOlderCustomFields();
        } else {
            AppendCustomFields(query, custom_names);
        }
    }
    FillPerFieldLists(query, row, Trimmed(row, "QvMenuID") == kQueryMenuId);

    if (!vb::Trim(vb::Replace(query.自訂欄位公式, "|", "")).empty()) {
        ConditionDef& current = ConditionSql().CurrentCondition;
        current = query;
        current.自訂欄位公式.clear();
        current.自訂欄位where條件.clear();
        GSub_ResolvePositionTokens(query, "欄位筆數紀錄", column_mode, sample_code);
        if (!foundation::QueryRunner().QueryOk) {
            foundation::Sub_CloseRecordset(recordset);
            return {};
        }
    }
    foundation::Sub_CloseRecordset(recordset);
    return query;
}

void GSub_ResolvePositionTokens(ConditionDef& condition, const std::string& /*direction*/,
                                const std::string& column_mode, const std::string& sample_code) {
    ConditionSqlState& state = ConditionSql();
    GFunStr_ConditionColumnsSql(state.CurrentCondition, column_mode, sample_code);
    if (!foundation::QueryRunner().QueryOk || state.ResultColumnOrdinals.empty() || state.ResultColumnPositions.empty())
        return;
    const std::vector<std::string> ordinals = vb::Split(state.ResultColumnOrdinals, "|");
    const std::vector<std::string> positions = vb::Split(state.ResultColumnPositions, "|");
    // Ordinals and references pair by index; an ordinal beyond the references has nothing to stand for.
    for (std::size_t i = 0; i < ordinals.size() && i < positions.size(); ++i) {
        if (ordinals[i].empty()) continue;
        const std::string token = "[位置" + ordinals[i] + "]";
        const std::string reference = "[" + positions[i] + "]";
        condition.自訂欄位公式 = vb::Replace(condition.自訂欄位公式, token, reference);
        condition.自訂欄位where條件 = vb::Replace(condition.自訂欄位where條件, token, reference);
    }
}

}  // namespace qv::conditions
