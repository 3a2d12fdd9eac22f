// Screening from variable items (see variable_items.h).
#include "screening/variable_items.h"

#include <array>

#include "catalogue/field_name_resolution.h"
#include "conditions/condition_faces.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/field_builders.h"
#include "screening/field_condition.h"
#include "screening/list_algebra.h"
#include "screening/ranking_items.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

using Columns = std::map<std::string, std::vector<std::string>>;

// The items a field-condition row reads; QvMenuId, the first, gives the number of rows.
constexpr std::array<const char*, 15> kFieldItems = {
    "QvMenuId", "分析類別", "MA1",      "MA2",          "欄位名稱一", "欄位名稱編號一", "欄位名稱二", "欄位名稱編號二",
    "比較方式", "比較數值", "比較單位", "期間計算方式", "期間種類",   "期間",           "期間數目"};

// Value `row` of item `name` (empty beyond its last value).
std::string ValueOf(const Columns& columns, const std::string& name, std::size_t row) {
    const std::vector<std::string>& values = columns.at(name);
    return row < values.size() ? values[row] : std::string();
}

std::int16_t NumberOf(const Columns& columns, const std::string& name, std::size_t row) {
    return vb::CInt(vb::Variant(vb::Val(ValueOf(columns, name, row))));
}

FieldConditionRow FieldRow(const Columns& columns, std::size_t row, const VariableItemsCall& call) {
    FieldConditionRow field;
    field.RunningList = call.StartList;
    field.QvMenuId = ValueOf(columns, "QvMenuId", row);
    field.分析類別 = ValueOf(columns, "分析類別", row);
    field.比較方式 = ValueOf(columns, "比較方式", row);
    field.比較數值 = ValueOf(columns, "比較數值", row);
    field.比較單位 = ValueOf(columns, "比較單位", row);
    field.欄位名稱一 = catalogue::FunStr_ResolveFieldFormula(field.QvMenuId, ValueOf(columns, "欄位名稱一", row), "");
    field.欄位名稱二 = catalogue::FunStr_ResolveFieldFormula(field.QvMenuId, ValueOf(columns, "欄位名稱二", row), "");
    field.期間種類 = ValueOf(columns, "期間種類", row);
    field.期間 = ValueOf(columns, "期間", row);
    field.期間計算方式 = ValueOf(columns, "期間計算方式", row);
    field.期間數目 = NumberOf(columns, "期間數目", row);
    field.MA1 = NumberOf(columns, "MA1", row);
    field.MA2 = NumberOf(columns, "MA2", row);
    // A single event takes its code from the running list when the caller asks so, else from its own item.
    if (call.Request->Int_UseScreenListForEvent == -1) {
        field.EventCodes = vb::Replace(Screening().ScreenCodeList, "'", "");
    } else if (columns.count("事件提示所選代號")) {
        field.EventCodes = ValueOf(columns, "事件提示所選代號", row);
    }
    field.所屬樣本表 = call.所屬樣本表;
    return field;
}

}  // namespace

Columns FunMap_VariableItemColumns(const std::vector<std::string>& items) {
    Columns columns;
    for (const std::string& item : items) {
        const long mark = vb::InStr(item, "@=@");
        if (mark == 0) {
            columns[item] = {};
            continue;
        }
        columns[vb::Left(item, mark - 1)] = vb::Split(vb::Mid(item, mark + 3), "|");
    }
    return columns;
}

std::string FunStr_篩選股票_利用變數(const VariableItemsCall& call) {
    const ScreeningRequest& request = *call.Request;
    const std::string& face = call.Face;
    if (FunBool_IsRankingFace(face)) return FunStr_RankingItems(call);
    if (!conditions::IsFieldFace(face))
        RaiseScreeningFailure("變數篩選：第 " + face + " 面無法篩選", kFieldSettingError);
    const Columns columns = FunMap_VariableItemColumns(call.Items);
    for (const char* name : kFieldItems) {
        if (!columns.count(name)) RaiseScreeningFailure(std::string("變數篩選：缺少 ") + name, kFieldSettingError);
    }
    const SampleSource source = FunRec_SampleSource(call.所屬樣本表, request.Int_ConvertCodes, request.Str_Date);
    ScreeningLists& lists = Screening();
    ScreeningRequest items_request = request;
    items_request.Str_哪一面 = face;
    const std::size_t rows = columns.at("QvMenuId").size();
    for (std::size_t row = 0; row < rows; ++row) {
        ui::Yield();
        if (lists.ScreenCodeList.empty()) continue;
        lists.CandidateCodeList = FunStr_RowCandidateList(face, lists.ScreenCodeList, row == 0);
        const std::string sql =
            FunStr_FieldConditionSql(FunRec_FieldConditionArgs(items_request, FieldRow(columns, row, call)));
        lists.ScreenCodeList =
            FunStr_RunBuilderSql(sql, "變數篩選第 " + std::to_string(row + 1) + " 列", request.Str_CallerProgram);
    }
    if (!call.JoinWord.empty()) {
        lists.ScreenCodeList =
            FunStr_CombineTwoLists(call.JoinWord == "而且" ? "2" : "1", 1, lists.ScreenCodeList, call.StartList,
                                   source.CodeColumn, source.JoinSource, source.CodeTable);
    }
    return lists.ScreenCodeList;
}

}  // namespace qv::screening
