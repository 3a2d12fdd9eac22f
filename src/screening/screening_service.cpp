// The screening service (see screening_service.h).
#include "screening/screening_service.h"

#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_content.h"
#include "conditions/condition_faces.h"
#include "conditions/condition_lists.h"
#include "foundation/query_runner.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/code_tables.h"
#include "screening/content_columns.h"
#include "screening/face_builders.h"
#include "screening/inline_row_cache.h"
#include "screening/list_algebra.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/weighted_ranking.h"

namespace qv::screening {
namespace {

// The answer of a face whose builder is not installed.
constexpr const char* kFaceNotAvailable = "Error_此類篩選條件無法執行！:6";

// Reads the current content row; a column the face's table does not have reads as the empty text.
class ContentRow {
public:
    // Keeps a reference to the recordset, so the same object shows the next row after MoveNext;
    // the recordset must outlive it.
    explicit ContentRow(ado::Recordset& rows) : rows_(rows) {}

    std::string Text(std::string_view column) const { return FunStr_ColumnText(rows_, column); }
    std::string Trimmed(std::string_view column) const { return vb::Trim(Text(column)); }
    // The numeric value of the trimmed text (0 when it does not start with a number), rounded half to even.
    std::int16_t Number(std::string_view column) const { return vb::CInt(vb::Variant(vb::Val(Trimmed(column)))); }
    ado::Recordset& Rows() const { return rows_; }

private:
    ado::Recordset& rows_;
};

// Turns a quoted list such as 'A1','A2' into the bare form A1,A2.
std::string WithoutQuotes(const std::string& text) {
    return vb::Replace(text, "'", "");
}

// Option cells are trimmed because they are compared with fixed texts such as "3"; names and the
// compare value keep their stored spacing.
FieldConditionRow FieldRow(const ContentRow& row, const ScreeningRequest& request, const std::string& screen_list) {
    FieldConditionRow field;
    field.QvMenuId = row.Text("QvMenuId");
    field.分析類別 = row.Trimmed("分析類別");
    // Category "3" works on the codes left by the rows so far; other categories get the caller's
    // previous list.
    field.RunningList = field.分析類別 == "3" ? screen_list : request.Str_RunningList;
    field.比較方式 = row.Trimmed("比較方式");
    field.比較數值 = row.Text("比較數值");
    field.比較單位 = row.Trimmed("比較單位");
    field.欄位名稱一 = row.Text("欄位名稱一");
    field.欄位名稱二 = row.Text("欄位名稱二");
    field.期間種類 = row.Trimmed("期間種類");
    field.期間 = row.Trimmed("期間");
    field.期間計算方式 = row.Trimmed("期間計算方式");
    field.期間數目 = row.Number("期間數目");
    field.MA1 = row.Number("MA1");
    field.MA2 = row.Number("MA2");
    field.EventCodes =
        request.Int_UseScreenListForEvent == -1 ? WithoutQuotes(screen_list) : row.Trimmed("事件提示所選代號");
    field.所屬樣本表 = row.Text("所屬樣本表");
    return field;
}

// The new ScreenCodeList after one row of `face`; a concept-weight row adds to `scores` instead.
std::string EvaluateRow(const std::string& face, const ContentRow& row, const ScreeningRequest& request,
                        const std::string& screen_list, const SampleSource& source, WeightedScoreTexts& scores) {
    const FaceBuilders& builders = InstalledFaceBuilders();
    if (face == "T") {
        if (!builders.variable_items) RaiseScreeningFailure("多面向篩選：無可用的建構程序", kFaceNotAvailable);
        const std::string content = row.Text("組合條件內容");
        VariableItemsCall call;
        // The content packs its items into one text: "a@;@b" splits into "a" and "b".
        call.Items = vb::Split(content, "@;@");
        call.Face = row.Text("組合條件面向");
        call.StartList = screen_list;
        call.JoinWord = "而且";
        call.Request = &request;
        call.所屬樣本表 = row.Text("所屬樣本表");
        // The builder is handed over uncalled, so the row cache decides whether it runs. The
        // lambda holds `call` by reference, so it must not be kept beyond this statement.
        return FunStr_CachedInlineRow(content, request.Str_Date, screen_list,
                                      [&] { return builders.variable_items(call); });
    }
    if (conditions::IsFieldFace(face)) {
        if (!builders.field_condition_sql) RaiseScreeningFailure("欄位條件：無可用的建構程序", kFaceNotAvailable);
        const std::string sql = builders.field_condition_sql(request, FieldRow(row, request, screen_list));
        return FunStr_RunBuilderSql(sql, "條件 " + request.Str_條件編號 + " 的欄位條件", request.Str_CallerProgram);
    }
    const bool ranking = face == "6" || face == "7" || face == "E" || face == "I";
    // Checked before a builder is called, so the log names the condition and face. A face that
    // matches none of the branches leaves the running list as it was.
    if ((face == "5" && !builders.weight_score_row) || (ranking && !builders.ranking_row))
        RaiseScreeningFailure("條件 " + request.Str_條件編號 + " 的第 " + face + " 面：無可用的建構程序",
                              kFaceNotAvailable);
    // Adds to `scores` and leaves the list alone; the ranking itself waits until the row loop in
    // FunStr_篩選股票 has ended.
    if (face == "5") builders.weight_score_row(request, row.Rows(), source, scores);
    if (ranking) return builders.ranking_row(request, row.Rows(), screen_list);
    return screen_list;
}

// The complement of the running list within the sample.
std::string Complement(const std::string& face, const std::string& screen_list, const SampleSource& source,
                       const ScreeningRequest& request) {
    // A single event has no sample to subtract from: an empty list (it did not occur) becomes
    // "符合", and a list with a code becomes empty.
    if (face == "8") return screen_list.empty() ? "符合" : "";
    const auto& samples = catalogue::SampleMembers();
    const std::string& column = source.CodeColumn;
    std::string sql =
        "select " + column + " from " + source.JoinSource + " " + source.CodeTable + " where " + column + "<>'' ";
    if (!samples.GroupSampleSelection.empty() && samples.GroupSampleSelection != samples.GroupSampleSource)
        sql += " and " + column + " in (" + samples.GroupSampleSelection + ")";
    // An empty list is left out because "not in ()" is not valid SQL; the complement is then the
    // whole sample. With sample A1, A2, A3 and running list 'A2' the statement gives A1 and A3.
    if (!screen_list.empty()) sql += " and " + column + " not in (" + screen_list + ")";
    return FunStr_RunCodeListSql(sql, "條件 " + request.Str_條件編號 + " 的補集", request.Str_CallerProgram);
}

}  // namespace

std::string FunStr_RowCandidateList(const std::string& face, const std::string& screen_list, bool first_row) {
    const auto& samples = catalogue::SampleMembers();
    if (face == "8") return screen_list;
    // Empty stands for "no restriction", which spares the statement a list that names the whole
    // sample.
    if (screen_list == samples.GroupSampleSource) return {};
    if (!first_row) return screen_list;
    return samples.GroupSampleSelection == samples.GroupSampleSource ? std::string() : samples.GroupSampleSelection;
}

SampleSource FunRec_SampleSource(const std::string& sample_table, std::int16_t convert, const std::string& date) {
    SampleSource source;
    if (sample_table.empty()) {
        source.CodeColumn = "股票代號";
        // Reads the group selection as it stands now, so the caller must set it before screening.
        source.CodeTable = FunStr_CodeTable(catalogue::SampleMembers().GroupSampleSelection);
        source.JoinSource = FunStr_CodeConversionSql(convert, date);
        source.RankBaseTable = catalogue::Views().View_B001;
    } else {
        source.CodeColumn = catalogue::FunStr_CodeColumn(sample_table);
        conditions::FunStr_ConditionCodeList(sample_table, source.JoinSource, source.CodeTable);
        // Has to follow the call above, which fills CodeTable.
        source.RankBaseTable = source.CodeTable;
    }
    return source;
}

std::string FunStr_篩選股票(ScreeningRequest& request) {
    ScreeningLists& lists = Screening();
    // Comes before the content is loaded, because it takes the "NOT" out of the id that the lookup
    // uses.
    const bool complement = FunBool_TakeComplementMark(request.Str_條件編號);
    const std::string& face = request.Str_哪一面;
    ado::RecordsetPtr rows = conditions::GFunRs_LoadConditionContent(face, request.Str_條件編號, "");
    if (!rows) RaiseScreeningFailure("條件 " + request.Str_條件編號 + " 的內容");
    // A condition without content rows meets no code. It returns before the complement and the
    // join, so neither a "NOT" nor the caller's previous list can bring codes back.
    if (rows->Eof()) {
        foundation::Sub_CloseRecordset(rows);
        lists.ScreenCodeList.clear();
        return {};
    }
    const ContentRow row(*rows);
    // The first row's sample table holds for the whole condition; later rows are not asked for
    // theirs.
    const SampleSource source = FunRec_SampleSource(row.Text("所屬樣本表"), request.Int_ConvertCodes, request.Str_Date);
    // Tells a list that the rows emptied from one that was empty on entry: the complement of the
    // first is the whole sample, the second stays empty.
    bool evaluated = false;
    WeightedScoreTexts scores;
    for (bool first = true; !rows->Eof(); rows->MoveNext(), first = false) {
        ui::Yield();
        // Rows can only narrow the list, so once it is empty the remaining rows are stepped over
        // without running their builders.
        if (lists.ScreenCodeList.empty()) continue;
        evaluated = true;
        // Set before the row is evaluated, because statement builders read it from the thread's
        // lists rather than as an argument.
        lists.CandidateCodeList = FunStr_RowCandidateList(face, lists.ScreenCodeList, first);
        lists.ScreenCodeList = EvaluateRow(face, row, request, lists.ScreenCodeList, source, scores);
    }
    foundation::Sub_CloseRecordset(rows);
    if (face == "5")
        Sub_RankByWeightedScore(scores, request.Str_RunningList, request.Str_GroupSampleCode,
                                {source.CodeColumn, source.RankBaseTable, source.JoinSource});
    if (complement && (!lists.ScreenCodeList.empty() || evaluated))
        lists.ScreenCodeList = Complement(face, lists.ScreenCodeList, source, request);
    // Joined after the complement, so "NOT" applies to this condition alone and not to the
    // caller's list. A join word other than "而且" takes the OR mode "1".
    if (!request.Str_JoinWord.empty())
        lists.ScreenCodeList =
            FunStr_CombineTwoLists(request.Str_JoinWord == "而且" ? "2" : "1", 1, lists.ScreenCodeList,
                                   request.Str_RunningList, source.CodeColumn, source.JoinSource, source.CodeTable);
    return lists.ScreenCodeList;
}

}  // namespace qv::screening
