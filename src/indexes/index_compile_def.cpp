#include "indexes/index_compile_def.h"

#include "catalogue/well_known_views.h"
#include "foundation/index_log.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

std::string ColumnText(ado::Recordset& row, std::string_view column) {
    return vb::TextOf(row.Fields(column).Value());
}

// "1101,2330" or "'1101','2330'" as "'1101','2330'": quotes removed, then every code quoted.
std::string QuotedMembers(const std::string& codes) {
    return "'" + vb::Replace(vb::Replace(vb::Trim(codes), "'", ""), ",", "','") + "'";
}

}  // namespace

IndexCompileDef GFunRec_LoadIndexDefinition(const std::string& code, const std::string& face) {
    const std::string sql =
        "select * from " + catalogue::Views().View_A062 + " where 條件編號='" + foundation::SqlTextValue(code) + "'";
    ado::RecordsetPtr row = foundation::FunRs_Execute(sql, "錯誤'178'：");
    if (!foundation::QueryRunner().QueryOk) return {};
    foundation::Sub_IndexLogQuery("[" + code + "]查詢指數彙編基本資料", sql);
    if (!row || row->State() != ado::adStateOpen || row->Eof()) {
        foundation::QueryRunner().QueryOk = false;
        return {};
    }
    IndexCompileDef def;
    def.Face = face;
    def.Code = vb::Trim(ColumnText(*row, "條件編號"));
    def.Members = QuotedMembers(ColumnText(*row, "股票代號"));
    def.Weights = vb::Replace(ColumnText(*row, "權重(%)"), "自動", "100");
    def.WeightMethod = vb::Trim(ColumnText(*row, "個股權重計算方式"));
    def.BaseDate = vb::Trim(ColumnText(*row, "基準日"));
    def.BaseValue = static_cast<float>(vb::Val(ColumnText(*row, "基準日指數初始值")));
    def.ExRightsMethod = vb::Trim(ColumnText(*row, "除權息計算方式"));
    if (def.ExRightsMethod.empty()) def.ExRightsMethod = def.WeightMethod == "1" ? "1" : "2";
    foundation::Sub_CloseRecordset(row);
    return def;
}

}  // namespace qv::indexes
