// Ranking by weighted score (see weighted_ranking.h).
#include "screening/weighted_ranking.h"

#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"
#include "platform/vb/text.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"

namespace qv::screening {

bool FunBool_BuildOnlyGroupSample(const std::string& group_sample_code) {
    for (const char* code : {"MA01", "MA02", "MA03", "MA04", "MA06", "MA07"}) {
        if (group_sample_code == code) return true;
    }
    return false;
}

void Sub_RankByWeightedScore(WeightedScoreTexts& texts, const std::string& running_list,
                             const std::string& group_sample_code, const RankBase& base) {
    ScreeningLists& lists = Screening();
    if (!texts.WeightExpr.empty()) texts.WeightExpr.pop_back();
    const bool build_only = FunBool_BuildOnlyGroupSample(group_sample_code);
    const std::string& table = base.RankBaseTable;
    const std::string code = table + ".[" + base.CodeColumn + "]";
    std::string sql = texts.ScoreTopText.empty() ? "select  top 100 percent  " : "select " + texts.ScoreTopText + "   ";
    sql += "  " + table + ".*," + texts.ScoreColumns + "round(" + texts.WeightExpr + ",0) as [加權評分] from " +
           base.JoinSource + " " + table + " " + texts.ScoreJoins + " where ((" + code + "<>'') ";
    if (build_only) sql += " and (" + code + " in (" + running_list + ") )  ";
    sql += ")";
    if (!build_only && !lists.CandidateCodeList.empty()) {
        sql += " and    " + code + " in (" + lists.CandidateCodeList + ")";
    }
    sql += " order by 加權評分 desc ";
    lists.WeightedScoreSql = sql;
    if (build_only) return;
    lists.ScreenCodeList.clear();
    if (texts.TotalWeight == 0) return;

    foundation::QueryRunner().QueryOk = true;
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, "錯誤'275'：");
    if (!foundation::QueryRunner().QueryOk || !rows) RaiseScreeningFailure("加權評分排名：" + sql);
    std::string codes;
    for (; rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
        codes += "'" + vb::Trim(catalogue::TextValue(rows->Fields(base.CodeColumn).Value())) + "',";
    }
    foundation::Sub_CloseRecordset(rows);
    if (!codes.empty()) codes.pop_back();
    lists.ScreenCodeList = codes;
}

}  // namespace qv::screening
