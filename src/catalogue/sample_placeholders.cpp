// Stock-sample placeholders. Caller's thread; lookups through the query runner's shared connection.
#include "catalogue/sample_placeholders.h"

#include <algorithm>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/record_reader.h"
#include "catalogue/stock_group_tree.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::SqlTextValue;

// The first column of the first row of `sql` as text; nothing when the query fails, "" with `found` false
// when it has no row.
struct FirstValue {
    bool ok = false;
    bool found = false;
    std::string text;
};

FirstValue QueryFirst(const std::string& sql, std::string_view tag, std::string_view column = {}) {
    FirstValue result;
    ado::RecordsetPtr rs = foundation::FunRs_Execute(sql, tag);
    if (!foundation::QueryRunner().QueryOk) {
        foundation::Sub_CloseRecordset(rs);
        return result;
    }
    result.ok = true;
    if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) {
        result.found = true;
        result.text = TextValue(column.empty() ? rs->Fields(0L).Value() : rs->Fields(column).Value());
    }
    foundation::Sub_CloseRecordset(rs);
    return result;
}

// The sample entry of a 一般 body: the table whose code is the sample table of the display name
// `sample_name`; an empty entry when either is missing.
TableDefinition SampleRecord(const std::string& sample_name) {
    std::string sample_table;
    for (const TableDefinition& e : TableEntries()) {
        if (e.DisplayName == sample_name) {
            sample_table = e.SampleTable;
            break;
        }
    }
    return FunRec_SampleDef(sample_table);
}

// The only views a body's replacement may read.
std::vector<std::string> ViewsOfBody(const std::string& type, const std::string& value,
                                     const std::vector<std::string>& parts) {
    if (type == "一般") return {SampleRecord(parts.size() > 2 ? parts[2] : std::string()).ViewName};
    if (type == "代號") {
        const bool market = value == "1" || value == "2" || value == "Y1" || value == "證" || value == "權證" ||
                            value == "數" || value == "指數";
        return {market ? Views().View_A058 : FunStr_TableDefViewName("A109")};
    }
    if (type == "特殊") return {Views().View_A062};
    return {};
}

}  // namespace

std::vector<SampleReplacement> FunDict_BuildSampleMap(const std::vector<std::string>& bodies,
                                                      const std::string& separator) {
    std::vector<SampleReplacement> map;
    for (const std::string& body : bodies) {
        const std::vector<std::string> parts = vb::Split(body, separator);
        if (parts.size() < 2) continue;
        if (std::any_of(map.begin(), map.end(), [&](const SampleReplacement& e) { return e.body == body; })) continue;
        const std::string& type = parts[0];
        const std::string& value = parts[1];
        SampleReplacement entry{body, {}, ViewsOfBody(type, value, parts)};
        if (type == "一般")
            entry.sql = FunStr_SubSampleSql(type, value, parts.size() > 2 ? parts[2] : std::string(),
                                            parts.size() > 3 ? parts[3] : std::string());
        else if (type == "指數")
            entry.sql = FunVar_IndexMemberCodes(value);
        else
            entry.sql = FunStr_SampleSqlByType(type, value, parts.size() > 2 ? parts[2] : std::string("S"));
        map.push_back(std::move(entry));
    }
    return map;
}

std::string FunStr_SubSampleSql(const std::string& /*type*/, const std::string& value, const std::string& sample_name,
                                const std::string& sub_sample_name) {
    const TableDefinition rec = SampleRecord(sample_name);
    std::string sql =
        "SELECT 次分類代號所屬qvmenuid FROM <<樣本次分類表>> WHERE QvMenuID='<<代號表>>' AND  "
        "次分類中文名稱='<<次樣本名稱>>' ";
    sql = vb::Replace(sql, "<<樣本次分類表>>", "sysclasub");
    sql = vb::Replace(sql, "<<代號表>>", SqlTextValue(rec.QvMenuId));
    sql = vb::Replace(sql, "<<次樣本名稱>>", SqlTextValue(sub_sample_name));
    ado::RecordsetPtr rs = foundation::FunRs_OpenRecordset(sql, ado::adOpenForwardOnly, ado::adLockReadOnly, "");
    // Without a recorded sub-category no code can match: the placeholder selects nothing.
    if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
        foundation::Sub_CloseRecordset(rs);
        return "''";
    }
    const std::string sub_menu_id = TextValue(rs->Fields("次分類代號所屬qvmenuid").Value());
    foundation::Sub_CloseRecordset(rs);
    return FunStr_SubCategorySql(value, rec.QvMenuId, rec.ViewName, sub_menu_id);
}

std::string FunStr_SubCategorySql(const std::string& value, const std::string& menu_id, const std::string& view_name,
                                  const std::string& sub_menu_id) {
    const FirstValue column =
        QueryFirst("select 對應欄位名稱 from " + FunStr_TableDefViewName("A064") + "  where QvMenuID='" +
                       SqlTextValue(menu_id) + "' and 次分類代號所屬qvmenuid='" + SqlTextValue(sub_menu_id) + "' ",
                   "錯誤'217'：");
    if (!column.ok) return {};
    if (!column.found) return "''";
    return "select top 100 percent 代號 from " + view_name + " where '、'+" + column.text + "+'、' like '%、" +
           SqlTextValue(value) + "、%' ";
}

std::string FunVar_IndexMemberCodes(const std::string& name) {
    const foundation::RequestContext& context = foundation::Context();
    std::string sql = std::string(" SELECT 股票代號 FROM sysindex [1] ") +
                      " left JOIN #選股與使用者關聯# [2]  ON [1].條件編號 = [2].條件編號 " +
                      " left JOIN sysdisher [3] ON [1].條件編號=[3].條件編號 " +
                      " WHERE [3].哪一面='H' AND (([2].權限 = '#系統的#' and [2].使用者名稱 = '#系統的#') " +
                      "  OR ([2].權限 = '#管理者的#' and [2].使用者名稱 = '" + SqlTextValue(context.AdminName) + "') " +
                      "  OR ([2].權限 = '#使用者的#' AND [2].使用者名稱 = '" + SqlTextValue(context.ComputerName) +
                      "') " + "  OR ([2].權限 = '#系統的#' and [2].使用者名稱 = '" +
                      SqlTextValue(context.ComputerName) + "')) " + " AND [2].條件名稱='#條件名稱#' ";
    sql = vb::Replace(sql, "#選股與使用者關聯#", "sysclece");
    sql = vb::Replace(sql, "#系統的#", "\\系統的");
    sql = vb::Replace(sql, "#管理者的#", "\\管理者");
    sql = vb::Replace(sql, "#使用者的#", "\\使用者");
    sql = vb::Replace(sql, "#條件名稱#", SqlTextValue(name));
    const FirstValue codes = QueryFirst(sql, "錯誤'217'：");
    if (!codes.ok) return {};
    if (!codes.found) return "''";
    return codes.text;
}

std::string FunStr_SampleSqlByType(const std::string& type, const std::string& value, const std::string& third) {
    if (type == "代號") return FunStr_MarketCodesSql(value);
    if (type == "產業") return FunStr_GroupCodes(value, third);
    if (type == "特殊") return FunStr_ConditionCodes(value);
    return {};  // 動態 and 概念 samples have no sub-query; other types are unknown
}

std::string FunStr_MarketCodesSql(const std::string& value) {
    const std::string head = "Select 股票代號 from  ";
    const std::string& codes_view = Views().View_A058;
    if (value == "1" || value == "2" || value == "Y1") return head + codes_view + " where 上市上櫃='" + value + "' ";
    if (value == "證" || value == "權證") return head + codes_view + " where 上市上櫃 in ('4')   ";
    if (value == "數" || value == "指數")
        return head + codes_view + " where 上市上櫃 in ('6','3','8','9','0','A','C')  ";
    return head + FunStr_TableDefViewName("A109") + " where 產業代號 = '" + SqlTextValue(value) + "' ";
}

std::string FunStr_ConditionCodes(const std::string& id) {
    const std::string sql = "select 股票代號 from " + Views().View_A062 + " where 條件編號='" + SqlTextValue(id) + "' ";
    const FirstValue codes = QueryFirst(sql, "錯誤''：");
    if (!codes.ok) return {};
    if (!codes.found) return sql;
    return "'" + vb::Replace(vb::Replace(codes.text, "'", ""), ",", "','") + "'";
}

}  // namespace qv::catalogue
