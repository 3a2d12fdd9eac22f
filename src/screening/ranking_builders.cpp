// The face builders of the ranking, period and evaluation faces (see ranking_builders.h).
#include "screening/ranking_builders.h"

#include "catalogue/field_name_resolution.h"
#include "conditions/score_table_counter.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/content_columns.h"
#include "screening/evaluation_screen.h"
#include "screening/period_screens.h"
#include "screening/rank_top.h"
#include "screening/ranking_frame.h"
#include "screening/screening_failure.h"
#include "screening/screening_options.h"
#include "screening/weight_score.h"

namespace qv::screening {
namespace {

// The current content row, read the way the screening service reads it.
class RowReader {
public:
    explicit RowReader(ado::Recordset& rows) : rows_(rows) {}
    std::string Text(std::string_view column) const { return FunStr_ColumnText(rows_, column); }
    std::string Trimmed(std::string_view column) const { return vb::Trim(Text(column)); }
    // The number a trimmed text starts with (0 when none), rounded half to even.
    std::int16_t Number(std::string_view column) const { return vb::CInt(vb::Variant(vb::Val(Trimmed(column)))); }
    // The data column, its formula name resolved.
    std::string Field() const { return catalogue::FunStr_ResolveFieldFormula(Text("QvMenuId"), Text("欄位名稱"), ""); }

private:
    // Held by reference: reads follow the recordset's current row, and the recordset must outlive
    // the reader.
    ado::Recordset& rows_;
};

// Appends one content row's share to the texts of the weighted ranking. Columns end in a comma and
// weight terms in a plus sign, so rows can follow one another; whoever finishes the statement has
// to deal with the last separator.
void AddWeightScoreTexts(const ScreeningRequest& request, ado::Recordset& rows, const SampleSource& source,
                         WeightedScoreTexts& texts) {
    const RowReader row(rows);
    WeightScoreArgs args;
    args.Str_Date = request.Str_Date;
    args.Str_QvMenuId = row.Text("QvMenuId");
    args.Str_期間種類 = row.Trimmed("期間種類");
    args.Str_期間 = row.Trimmed("期間");
    args.Int_期間數目 = row.Number("期間數目");
    args.Str_條件名稱 = row.Trimmed("條件名稱");
    args.Str_欄位名稱 = row.Field();
    args.Str_欄位名稱編號 = row.Trimmed("欄位名稱編號");
    args.Str_排序方式 = row.Trimmed("排序方式");
    args.Str_PeriodContext = request.Str_PeriodContext;
    args.Str_LatestDateTable = request.Str_BuilderArg4;
    args.Str_所屬樣本表 = row.Text("所屬樣本表");
    args.Int_ConvertCodes = request.Int_ConvertCodes;
    const std::string top = row.Trimmed("選取前多少名");
    // Checked before anything is appended, so a bad top clause leaves the texts as they were. An
    // empty clause is accepted here, unlike in FunStr_RankTopSql.
    Sub_CheckTopClause(top, true);
    const std::string weight_text = row.Trimmed("概念強弱比重(%)");
    const std::string total_text = row.Trimmed("條件下概念強弱比重總合(%)");

    // Built before the counter is read below, so that [n] is the number current after the build.
    // The join refers to the score table as [n], so the returned text has to carry that alias
    // itself.
    const std::string table = FunStr_WeightScoreSql(args);
    const std::string score = FunStr_Bracketed(args.Str_條件名稱 + "評分");
    if (table.empty()) {
        // A row without a period to rank on scores no stock: it adds nothing to the weighted sum.
        texts.ScoreColumns += " null as " + score + ",";
        // A zero rather than a null, since one null term makes a whole SQL sum null.
        texts.WeightExpr += "0+";
    } else {
        const std::string n = "[" + std::to_string(conditions::TempTableCounter()) + "]";
        texts.ScoreColumns += " " + n + "." + score + " as " + score + ",";
        // The row's share of the total score: a score of 80 with weight 30 out of a total of 50
        // adds 80*30/50 = 48.
        texts.WeightExpr += "((" + n + "." + score + "*" + vb::NumberText(vb::Val(weight_text)) + ")/" +
                            vb::NumberText(vb::Val(total_text)) + ")+";
        // A left join, so stocks without a score in this table stay in the ranking base.
        texts.ScoreJoins += " left outer join " + table + " on " + source.RankBaseTable + "." + source.CodeColumn +
                            "=" + n + "." + source.CodeColumn + " ";
    }
    // Assigned, not appended: with several rows the last one decides the top text and the total
    // weight. For a group-sample build "top 100 percent" keeps every row instead of the row's own
    // cut.
    texts.ScoreTopText = FunBool_BuildOnlyGroupSample(request.Str_GroupSampleCode) ? " top 100 percent " : top;
    texts.TotalWeight = vb::CInt(vb::Variant(vb::Val(total_text)));
}

// The result is in the texts, so the guard gets an empty string back that nobody uses. It is there
// to turn a VB error into a setting error that names the condition.
void AddWeightScoreRow(const ScreeningRequest& request, ado::Recordset& rows, const SampleSource& source,
                       WeightedScoreTexts& texts) {
    FunStr_GuardedBuild("條件 " + request.Str_條件編號 + " 的概念比重", [&] {
        AddWeightScoreTexts(request, rows, source, texts);
        return std::string();
    });
}

// Fills the arguments of a concept-ranking row and returns the statement, not the codes; the text
// is empty when no period is found.
std::string RankTopCodes(const ScreeningRequest& request, const RowReader& row) {
    RankTopArgs args;
    args.Str_Date = request.Str_Date;
    args.Str_QvMenuId = row.Text("QvMenuId");
    args.Str_期間種類 = row.Trimmed("期間種類");
    args.Str_期間 = row.Trimmed("期間");
    args.Int_期間數目 = row.Number("期間數目");
    // This face reads its top clause from 前多少名, while the weight and period rows read 選取前多少名.
    args.Str_TopText = row.Trimmed("前多少名");
    args.Int_選股樣本方式 = row.Number("選股樣本方式");
    args.Str_Alias = row.Trimmed("條件名稱");
    args.Str_欄位名稱 = row.Field();
    args.Str_SortWord = row.Trimmed("排序方式");
    args.Str_PeriodContext = request.Str_PeriodContext;
    args.Str_LatestDateTable = request.Str_BuilderArg4;
    args.Str_所屬樣本表 = row.Text("所屬樣本表");
    // Any value but "F" takes the period branch, so Description can stay at its default.
    args.Str_Mode = "0";
    args.Str_PeriodRule = ScreeningOptions().AdvancedFilterPeriodRule;
    args.Str_期間計算方式 = row.Text("期間計算方式");
    args.Int_ConvertCodes = request.Int_ConvertCodes;
    return FunStr_RankTopSql(args);
}

// Shared by faces "7" and "E". TopClause is copied unchecked, because it is a top clause for the
// first and a threshold for the second.
PeriodRankRequest PeriodRow(const ScreeningRequest& request, const RowReader& row) {
    PeriodRankRequest period;
    period.ScreenDate = request.Str_Date;
    period.PreviousList = request.Str_RunningList;
    period.JoinWord = request.Str_JoinWord;
    period.QvMenuId = row.Text("QvMenuId");
    period.FieldFormula = row.Field();
    period.Direction = row.Trimmed("比較方式");
    period.ChangeUnit = row.Trimmed("比較單位");
    period.PeriodKind = row.Trimmed("期間種類");
    period.Period = row.Trimmed("期間");
    period.PeriodCount = row.Number("期間數目");
    period.TopClause = row.Trimmed("選取前多少名");
    period.ContextCode = request.Str_PeriodContext;
    period.LatestDateTable = request.Str_BuilderArg4;
    period.SampleTable = row.Text("所屬樣本表");
    period.ConversionFlag = request.Int_ConvertCodes;
    // An empty column means mode 1, the same as the struct's default, and so does not reach CInt.
    const std::string mode = row.Text("參數一");
    period.SampleMode = mode.empty() ? 1 : vb::CInt(vb::Variant(mode));
    return period;
}

std::string EvaluationCodes(const ScreeningRequest& request, const RowReader& row, const std::string& screen_list) {
    EvaluationScreenArgs args;
    args.Str_Date = request.Str_Date;
    args.Str_所屬樣本表 = row.Text("所屬樣本表");
    args.Str_期間種類 = row.Text("期間種類");
    args.Str_期間 = row.Text("期間");
    // Goes straight through CInt without the Val step of RowReader::Number, so text after a
    // leading number is not dropped first. The comparison value below is read likewise, with CSng.
    args.Int_期間數目 = vb::CInt(vb::Variant(row.Text("期間數目")));
    args.Str_評鑑編號 = row.Text("評鑑編號");
    // The list handed to the builder, whereas PeriodRow passes on the request's own running list.
    args.Str_RunningList = screen_list;
    args.Str_比較欄位種類 = row.Text("比較欄位種類");
    args.Str_比較方式 = row.Text("比較方式");
    args.Sng_比較數值 = vb::CSng(vb::Variant(row.Text("比較數值")));
    args.Str_CallerProgram = request.Str_CallerProgram;
    args.Str_PeriodUnit = request.Str_PeriodContext;
    // The same request argument that the other faces use as the latest-date table.
    args.Str_ViewText = request.Str_BuilderArg4;
    return FunStr_EvaluationScreen(args);
}

// One entry point for four faces, told apart by the request's face letter. The evaluation builder
// gives its codes directly; the other three give a statement that is run here, inside the same
// guard, so a VB error while building or running is reported under the same condition and face.
std::string RankingRowCodes(const ScreeningRequest& request, ado::Recordset& rows, const std::string& screen_list) {
    const RowReader row(rows);
    const std::string& face = request.Str_哪一面;
    const std::string what = "條件 " + request.Str_條件編號 + " 的第 " + face + " 面";
    return FunStr_GuardedBuild(what, [&]() -> std::string {
        if (face == "I") return EvaluationCodes(request, row, screen_list);
        // Stays empty for a face not listed below, and also when the top ranking finds no period.
        std::string sql;
        if (face == "6") sql = RankTopCodes(request, row);
        if (face == "7") sql = FunStr_PeriodRankSql(PeriodRow(request, row));
        if (face == "E") sql = FunStr_PeriodChangeSql(PeriodRow(request, row));
        return FunStr_RunCodeListSql(sql, what, request.Str_CallerProgram);
    });
}

}  // namespace

// Works on its own copy of the set: two entries are replaced and the rest go back as they came, so
// calls like this can be chained. Faces "6", "7", "E" and "I" share ranking_row.
FaceBuilders FunRec_RankingFaceBuilders(FaceBuilders builders) {
    builders.weight_score_row = AddWeightScoreRow;
    builders.ranking_row = RankingRowCodes;
    return builders;
}

}  // namespace qv::screening
