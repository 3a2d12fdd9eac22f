// Combined screenings (see combined_screen.h).
#include "screening/combined_screen.h"

#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_content.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"
#include "screening/content_columns.h"
#include "screening/list_algebra.h"
#include "screening/screen_one_condition.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

ScreeningRequest MemberRequest(const std::string& id, const std::string& face, const std::string& running,
                               const std::string& join, const CombinationContext& context) {
    ScreeningRequest request;
    request.Str_條件編號 = id;
    request.Str_哪一面 = face;
    request.Str_RunningList = running;
    request.Str_JoinWord = join;
    request.Str_Date = context.Date;
    request.Str_PeriodContext = context.PeriodContext;
    request.Str_CallerProgram = context.CallerProgram;
    request.Int_ConvertCodes = context.ConvertCodes;
    return request;
}

std::string MemberJoinWord(const std::string& rule) {
    if (rule == "1") return "而且";
    if (rule == "2") return "或者";
    return {};
}

ado::RecordsetPtr LoadRows(const std::string& face, const std::string& id) {
    ado::RecordsetPtr rows = conditions::GFunRs_LoadConditionContent(face, id, "");
    if (!rows) RaiseScreeningFailure("組合條件 " + id + " 的內容");
    return rows;
}

// Screens the members of one combination row into `running`. Every member starts from the start list,
// except a top-N ranking after the first, which ranks within the list the member before it left.
void ScreenRowMembers(ado::Recordset& rows, const CombinationContext& context, std::string& running) {
    const auto items = vb::Split(FunStr_ColumnText(rows, "內容編號"), "|");
    const auto faces = vb::Split(FunStr_ColumnText(rows, "內容哪一面"), "|");
    const std::string join = MemberJoinWord(vb::Trim(FunStr_ColumnText(rows, "組合規則")));
    for (std::size_t j = 0; j < items.size(); ++j) {
        ui::Yield();
        const std::string face = j < faces.size() ? faces[j] : std::string();
        if (j == 0 || face != "6") Screening().ScreenCodeList = context.StartList;
        if (join.empty()) continue;
        ScreeningRequest request = MemberRequest(items[j], face, running, join, context);
        running = FunStr_ScreenOneCondition(static_cast<std::int16_t>(j), request);
    }
}

// One event member: its own hint codes (or the given event code) screened by its condition; nothing
// when its main row is missing.
std::string ScreenEventMember(std::int16_t position, const std::string& id, const std::string& face,
                              const std::string& running, const CombinationContext& context,
                              const std::string& event_switch, const std::string& event_code) {
    std::string bare = id;
    FunBool_TakeComplementMark(bare);
    const std::string sql = "select [參數一],[事件提示所選代號] from " + catalogue::Views().View_A036 +
                            " where 條件編號='" + foundation::SqlTextValue(bare) + "' ";
    ado::RecordsetPtr main = foundation::FunRs_Execute(sql, "錯誤'559'：");
    if (!foundation::QueryRunner().QueryOk || !main) RaiseScreeningFailure("事件條件 " + bare + " 的主檔：" + sql);
    if (main->Eof()) {
        foundation::Sub_CloseRecordset(main);
        return {};
    }
    const std::string table = vb::Trim(FunStr_ColumnText(*main, "參數一"));
    const std::string hints = vb::Trim(FunStr_ColumnText(*main, "事件提示所選代號"));
    foundation::Sub_CloseRecordset(main);
    Screening().ScreenCodeList = "'" + (event_switch.empty() ? hints : event_code) + "'";
    ScreeningRequest request = MemberRequest(id, face, running, "", context);
    request.Str_PeriodContext.clear();
    request.Str_CallerProgram.clear();
    request.Str_SampleView = catalogue::FunStr_TableDefViewName(table);
    request.Int_UseScreenListForEvent = event_switch.empty() ? 0 : -1;
    return FunStr_ScreenOneCondition(position, request);
}

// Whether the event member at `j` is screened under `rule`, given the running list so far.
bool EvaluatesEventMember(const std::string& rule, std::size_t j, const std::string& running) {
    if (rule == "1") return j == 0 ? running.empty() : !running.empty();
    if (rule == "2") return j == 0 || running.empty();
    return j == 0 && running.empty();
}

// A combined event: rows of rule "1" are ORed (the first row whose members all occurred ends the
// evaluation), rows of rule "2" ANDed (the first that failed ends it).
std::string ScreenCombinedEvent(const std::string& id, bool negate, const CombinationContext& context,
                                const std::string& event_switch, const std::string& event_code) {
    ado::RecordsetPtr rows = LoadRows("J", id);
    if (!rows->Eof() && vb::Trim(FunStr_ColumnText(*rows, "參數一")) == "NOT") negate = true;
    std::string running;
    for (; !rows->Eof(); rows->MoveNext()) {
        ui::Yield();
        Screening().ScreenCodeList = context.StartList;
        const auto items = vb::Split(FunStr_ColumnText(*rows, "內容編號"), "|");
        const auto faces = vb::Split(FunStr_ColumnText(*rows, "內容哪一面"), "|");
        const std::string rule = vb::Trim(FunStr_ColumnText(*rows, "組合規則"));
        for (std::size_t j = 0; j < items.size(); ++j) {
            ui::Yield();
            if (!EvaluatesEventMember(rule, j, running)) continue;
            const std::string face = j < faces.size() ? faces[j] : std::string();
            running = ScreenEventMember(static_cast<std::int16_t>(j), items[j], face, running, context, event_switch,
                                        event_code);
        }
        if (items.empty()) continue;
        if ((rule == "1" && !running.empty()) || (rule == "2" && running.empty())) break;
    }
    foundation::Sub_CloseRecordset(rows);
    if (negate) return running.empty() ? "符合" : "";
    return running;
}

}  // namespace

CombinationRows FunRec_ScreenCombinationRows(const std::string& id, const CombinationContext& context) {
    CombinationRows result;
    ado::RecordsetPtr rows = LoadRows("0", id);
    if (rows->Eof()) {
        foundation::Sub_CloseRecordset(rows);
        return result;
    }
    result.Parameter1 = vb::Trim(FunStr_ColumnText(*rows, "參數一"));
    result.SampleTable = FunStr_ColumnText(*rows, "所屬樣本表");
    const SampleSource source = FunRec_SampleSource(result.SampleTable, context.ConvertCodes, context.Date);
    std::string running;
    for (std::int16_t row = 0; !rows->Eof(); rows->MoveNext(), ++row) {
        ui::Yield();
        ScreenRowMembers(*rows, context, running);
        const std::string rule = vb::Trim(FunStr_ColumnText(*rows, "組合規則"));
        result.Codes = FunStr_CombineTwoLists(rule, row, running, result.Codes, source.CodeColumn, source.JoinSource,
                                              source.CodeTable);
        if (rule == "2" && result.Codes.empty()) break;
    }
    foundation::Sub_CloseRecordset(rows);
    return result;
}

std::string FunStr_CombinedScreen(const std::string& date, const std::string& ids, const std::string& faces,
                                  const std::string& join_word, const std::string& start, std::int16_t convert,
                                  const std::string& event_switch, const std::string& event_code) {
    ui::Yield();
    Screening().ScreenCodeList = start;
    const auto id_list = vb::Split(ids, "|");
    const auto face_list = vb::Split(faces, "|");
    CombinationContext context;
    context.Date = date;
    context.StartList = start;
    context.ConvertCodes = convert;
    std::string running;
    for (std::size_t i = 0; i < id_list.size(); ++i) {
        ui::Yield();
        if (running.empty() && i != 0 && join_word != "或者") continue;
        std::string id = id_list[i];
        const std::string face = i < face_list.size() ? face_list[i] : std::string();
        if (face != "0" && face != "J") {
            if (i != 0) Screening().ScreenCodeList = start;
            ScreeningRequest request = MemberRequest(id, face, running, join_word, context);
            running = FunStr_ScreenOneCondition(static_cast<std::int16_t>(i), request);
            continue;
        }
        const bool negate = FunBool_TakeComplementMark(id);
        if (face == "J") {
            running = ScreenCombinedEvent(id, negate, context, event_switch, event_code);
            continue;
        }
        const CombinationRows rows = FunRec_ScreenCombinationRows(id, context);
        const bool complement = negate || rows.Parameter1 == "NOT";
        running = FunVar_ComplementList(complement ? -1 : 0, rows.Codes, "", rows.SampleTable, convert, date);
    }
    return running;
}

}  // namespace qv::screening
