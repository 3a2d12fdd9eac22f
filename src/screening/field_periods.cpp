// Period queries and the code-table join of the period-chain families (see field_periods.h).
#include "screening/field_periods.h"

#include "catalogue/record_reader.h"
#include "catalogue/sample_members.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "screening/field_settings.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

std::string Blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// The rows of `sql`; a failed query is a refusal. A period query reads nothing but the rows of its view, so
// the engine may answer it again from what it kept of the same reading while those rows are unchanged.
ado::RecordsetPtr Query(const std::string& sql, const std::string& tag) {
    ado::RecordsetPtr rows = foundation::FunRs_ExecuteKept(sql, tag);
    if (!foundation::QueryRunner().QueryOk || !rows) {
        throw FieldConditionRefusal(kScreeningQueryFailed, "期間查詢失敗：" + sql);
    }
    return rows;
}

}  // namespace

std::string FunStr_PeriodLiteral(const std::string& period) {
    return "'" + foundation::SqlTextValue(period) + "'";
}

std::string FunStr_EventCodeLiteral(const FieldConditionArgs& args) {
    return FunStr_PeriodLiteral(args.Str_事件提示所選代號);
}

std::string FunStr_PeriodListSql(const FieldConditionArgs& args, const FieldFrame& frame, long count,
                                 const PeriodQueryBlanks& blanks) {
    const std::string& column = frame.PeriodColumn;
    const std::string& view = frame.View;
    const bool event = args.Str_哪一面 == "8";
    const std::string code = "股票代號=" + FunStr_EventCodeLiteral(args) + " and ";
    const std::string not_after = column + "<=" + FunStr_PeriodLiteral(frame.EffectiveDate);
    const std::string tail = "GROUP BY  " + column + " order by " + column + "  desc";
    std::string sql;
    if (args.Str_期間種類 == "1") {
        sql = "select top " + std::to_string(count) + "  " + column + "  from " + view + Blanks(blanks.Where1) +
              "where " + (event ? " " + code : std::string()) + not_after + Blanks(blanks.GroupBy1) + tail + " ";
    } else {
        const std::string back = std::to_string(FunLng_CheckedCount(args.Str_期間) + 1);
        sql = "SELECT TOP " + std::to_string(count) + "  " + column + " From " + view + " WHERE " +
              (event ? code : std::string()) + "(" + column + " <= (select min([" + column + "]) from (select top " +
              back + "  " + column + "  from " + view + Blanks(blanks.Where2) + "where " +
              (event ? " " + code : std::string()) + not_after + Blanks(blanks.GroupBy2) + tail +
              ")[幾天前日期] )) GROUP BY " + column + " ORDER BY " + column + " DESC ";
    }
    return event ? vb::Replace(sql, "股票代號", frame.CodeColumn) : sql;
}

std::vector<std::string> FunAry_QueryPeriods(const std::string& sql, const std::string& tag) {
    ado::RecordsetPtr rows = Query(sql, tag);
    std::vector<std::string> periods;
    for (; !rows->Eof(); rows->MoveNext()) periods.push_back(vb::Trim(catalogue::TextValue(rows->Fields(0L).Value())));
    foundation::Sub_CloseRecordset(rows);
    return periods;
}

std::optional<std::string> FunStr_WindowStart(const FieldFrame& frame, const WindowQueryForm& form, long top,
                                              const std::string& bound) {
    const std::string& column = frame.PeriodColumn;
    std::string sql = form.Opening + column + form.Alias;
    if (top != 0) sql += " TOP " + std::to_string(top);
    sql += " " + column + "  From " + frame.View + "  WHERE  " + column + " <= " + bound + " GROUP BY " + column;
    if (top != 0) sql += "  ORDER BY " + column + " DESC ";
    sql += form.Closing;
    ado::RecordsetPtr rows = Query(sql, "錯誤''：");
    if (rows->Eof()) {
        foundation::Sub_CloseRecordset(rows);
        return std::nullopt;
    }
    std::string start = catalogue::TextValue(rows->Fields(0L).Value());
    foundation::Sub_CloseRecordset(rows);
    return start;
}

std::string FunStr_CodeTableJoin(const FieldConditionArgs& args, const FieldFrame& frame, const std::string& alias) {
    const std::string& candidates = Screening().CandidateCodeList;
    if (args.Str_哪一面 == "8" || !args.Str_CategorySource.empty()) return {};
    if (!candidates.empty() && candidates != catalogue::SampleMembers().GroupSampleSource) return {};
    const std::string& word = frame.CodeWord;
    return " INNER JOIN " + frame.JoinSource + " " + frame.CodeTable + " ON " + frame.CodeTable + "." + word + "=" +
           alias + "." + word + " ";
}

}  // namespace qv::screening
