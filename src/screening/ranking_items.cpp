// Inline variable items of the ranking, period and evaluation faces (see ranking_items.h).
#include "screening/ranking_items.h"

#include <map>
#include <vector>

#include <fmt/format.h>

#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_content.h"
#include "conditions/score_table_counter.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "screening/content_columns.h"
#include "screening/field_condition.h"
#include "screening/list_algebra.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/variable_items.h"
#include "screening/weighted_ranking.h"

namespace qv::screening {
namespace {

// The key item (its number of values is the number of rows) and the other items a face reads.
std::vector<std::string> FaceItems(const std::string& face) {
    if (face == "5")
        return {"概念編號", "概念強弱比重(%)", "條件下概念強弱比重總合(%)", "期間種類", "期間",
                "期間數目", "選取前多少名"};
    if (face == "6") return {"概念編號", "前多少名", "期間計算方式", "期間種類", "期間", "期間數目", "選股樣本方式"};
    if (face == "I") return {"評鑑編號", "比較欄位種類", "比較數值", "期間種類", "期間", "期間數目", "比較方式"};
    std::vector<std::string> items = {"QvMenuId", "欄位名稱", "欄位名稱編號", "比較方式",    "比較單位",
                                      "期間種類", "期間",     "期間數目",     "選取前多少名"};
    if (face == "7") items.push_back("參數一");
    return items;
}

using Columns = std::map<std::string, std::vector<std::string>>;

// The columns a concept supplies to a row of faces "5" and "6": its table, field, name, field number and
// order.
constexpr const char* kConceptColumns[] = {"QvMenuId", "欄位名稱", "條件名稱", "欄位名稱編號", "排序方式"};

// Adds to `columns`, row by row, the first field the concept table lists for the row's 概念編號, with the
// concept's name from its header. A concept without a field raises the setting error.
void AddConceptColumns(Columns& columns, std::vector<std::string>& names) {
    const std::string& concepts = catalogue::Views().View_A031;
    for (const char* name : kConceptColumns) {
        columns[name].clear();
        names.emplace_back(name);
    }
    for (const std::string& id : columns.at("概念編號")) {
        ado::RecordsetPtr rows = foundation::FunRs_Execute(
            "select * from " + concepts + " left outer join sysclece on " + concepts +
                ".概念編號=sysclece.條件編號 where 概念編號='" + foundation::SqlTextValue(id) + "'",
            "錯誤''：");
        if (!foundation::QueryRunner().QueryOk || !rows) RaiseScreeningFailure("變數篩選：概念 " + id);
        if (rows->Eof()) {
            foundation::Sub_CloseRecordset(rows);
            RaiseScreeningFailure("變數篩選：找不到概念 " + id, kFieldSettingError);
        }
        for (const char* name : kConceptColumns) columns[name].push_back(FunStr_ColumnText(*rows, name));
        foundation::Sub_CloseRecordset(rows);
    }
}

// The items as one inline block with one value per row, the rows numbered in 內容編號 so that they sort
// in the order of the items.
std::string InlineBlock(const Columns& columns, const std::vector<std::string>& names) {
    const std::size_t rows = columns.at(names.front()).size();
    std::string numbers;
    for (std::size_t row = 0; row < rows; ++row) numbers += (row ? "|" : "") + fmt::format("{:06}", row + 1);
    std::string block = "內容編號@=@" + numbers;
    for (const std::string& name : names) {
        const std::vector<std::string>& values = columns.at(name);
        std::string text;
        for (std::size_t row = 0; row < rows; ++row)
            text += (row ? "|" : "") + (row < values.size() ? values[row] : "");
        block += "@;@" + name + "@=@" + text;
    }
    return block;
}

// The rows of the items, in their order; no recordset when the query fails. Raises error 9 for items that
// do not make rows.
ado::RecordsetPtr LoadItemRows(const std::string& face, const std::string& block, const std::string& sample) {
    if (face == "5") conditions::TempTableCounter() = 0;
    return foundation::FunRs_Execute(conditions::FunStr_InlineContentUnion(block, sample) + " order by 內容編號",
                                     "錯誤'14'：");
}

}  // namespace

bool FunBool_IsRankingFace(const std::string& face) {
    return face == "5" || face == "6" || face == "7" || face == "E" || face == "I";
}

std::string FunStr_RankingItems(const VariableItemsCall& call) {
    const ScreeningRequest& request = *call.Request;
    const std::string& face = call.Face;
    const FaceBuilders& builders = InstalledFaceBuilders();
    if ((face == "5" && !builders.weight_score_row) || (face != "5" && !builders.ranking_row))
        RaiseScreeningFailure("變數篩選：第 " + face + " 面無法篩選", kFieldFamilyUnavailable);
    Columns columns = FunMap_VariableItemColumns(call.Items);
    std::vector<std::string> names = FaceItems(face);
    for (const std::string& name : names)
        if (!columns.count(name)) RaiseScreeningFailure("變數篩選：缺少 " + name, kFieldSettingError);
    if (face == "5" || face == "6") AddConceptColumns(columns, names);

    ado::RecordsetPtr rows;
    try {
        rows = LoadItemRows(face, InlineBlock(columns, names), call.所屬樣本表);
    } catch (const vb::Error& error) {
        RaiseScreeningFailure("變數篩選：" + error.description, kFieldSettingError);
    }
    if (!foundation::QueryRunner().QueryOk || !rows) RaiseScreeningFailure("變數篩選第 " + face + " 面的內容");
    const SampleSource source = FunRec_SampleSource(call.所屬樣本表, request.Int_ConvertCodes, request.Str_Date);
    ScreeningRequest items_request = request;
    items_request.Str_哪一面 = face;
    const bool restrict_first =
        face == "7" && vb::Val(columns.at("參數一").empty() ? "" : columns.at("參數一")[0]) == 2;
    ScreeningLists& lists = Screening();
    WeightedScoreTexts scores;
    for (bool first = true; !rows->Eof(); rows->MoveNext(), first = false) {
        ui::Yield();
        if (lists.ScreenCodeList.empty()) continue;
        lists.CandidateCodeList = FunStr_RowCandidateList(face, lists.ScreenCodeList, first);
        if (restrict_first && lists.ScreenCodeList != catalogue::SampleMembers().GroupSampleSource)
            lists.CandidateCodeList = lists.ScreenCodeList;
        if (face == "5")
            builders.weight_score_row(items_request, *rows, source, scores);
        else
            lists.ScreenCodeList = builders.ranking_row(items_request, *rows, lists.ScreenCodeList);
    }
    foundation::Sub_CloseRecordset(rows);
    if (face == "5")
        Sub_RankByWeightedScore(scores, call.StartList, request.Str_GroupSampleCode,
                                {source.CodeColumn, source.RankBaseTable, source.JoinSource});
    if (!call.JoinWord.empty())
        lists.ScreenCodeList =
            FunStr_CombineTwoLists(call.JoinWord == "而且" ? "2" : "1", 1, lists.ScreenCodeList, call.StartList,
                                   source.CodeColumn, source.JoinSource, source.CodeTable);
    return lists.ScreenCodeList;
}

}  // namespace qv::screening
