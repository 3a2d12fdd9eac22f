// The score table of a concept-weight row (see weight_score.h).
#include "screening/weight_score.h"

#include <vector>

#include "catalogue/sample_members.h"
#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/rank_scratch_table.h"
#include "screening/ranking_frame.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_options.h"

namespace qv::screening {
namespace {

// The periods to rank on and the error tags of their insert and count.
struct RankPeriods {
    std::vector<std::string> Periods;
    const char* InsertTag;
    const char* CountTag;
};

RankPeriods FunRec_RankPeriods(const WeightScoreArgs& args, const PeriodTable& table, const std::string& working) {
    const std::string where = FunStr_NotAfterClause(table.PeriodColumn, working);
    if (args.Str_期間種類 == "1") {
        const auto rows = FunVec_FirstColumn(
            FunStr_LatestPeriodsSql(std::to_string(args.Int_期間數目), table.PeriodColumn, table.View, where) + " ",
            "錯誤'316'：");
        if (rows.empty()) return {{}, "", ""};
        return {{rows.front()}, "錯誤'435'：", "錯誤'317'："};
    }
    if (args.Str_期間種類 == "2") {
        const std::string back = vb::NumberText(vb::Val(args.Str_期間) + 1);
        const auto rows = FunVec_FirstColumn("select min([" + table.PeriodColumn + "]) from (" +
                                                 FunStr_LatestPeriodsSql(back, table.PeriodColumn, table.View, where) +
                                                 ") as [幾天前日期]",
                                             "錯誤'318'：");
        if (rows.empty()) return {{}, "", ""};
        return {{rows.front()}, "錯誤'436'：", "錯誤'319'："};
    }
    return {vb::Split(vb::Replace(args.Str_期間, "'", ""), ","), "錯誤'437'：", "錯誤'320'："};
}

// Ranks the codes on `period` into a new ranking table; returns its derived score table.
std::string RankedScoreTable(const WeightScoreArgs& args, const RankingCodes& codes, const PeriodTable& table,
                             const std::string& period, const RankPeriods& kind) {
    const std::string n = std::to_string(FunInt_NextRankTable());
    const std::string rank_table = FunStr_RankTempTableName();
    const std::string& v = table.View;
    const std::string code = FunStr_Bracketed(codes.Code);
    const std::string field = FunStr_Bracketed(args.Str_欄位名稱);
    Sub_CreateRankTempTable(codes.Code, codes.Name, args.Str_欄位名稱);
    if (!foundation::QueryRunner().QueryOk) RaiseScreeningFailure("排名暫存表：" + rank_table);

    std::string select = "select top 100 percent " + v + "." + code + "," + v + "." + FunStr_Bracketed(codes.Name) +
                         "," + v + "." + field + " from " + table.SourceSql + " " + v + " inner join " + codes.Source +
                         " " + codes.Alias + " on " + v + "." + code + "=" + codes.Alias + "." + code + " where " + v +
                         "." + FunStr_Bracketed(table.PeriodColumn) + "='" + foundation::SqlTextValue(period) +
                         "' and " + v + "." + field + " is not null ";
    const std::string& candidates = Screening().CandidateCodeList;
    if (!candidates.empty() && candidates != catalogue::SampleMembers().GroupSampleSource)
        select += " and  " + v + "." + code + " in (" + candidates + ")";
    select += " order by " + v + "." + field + " " + args.Str_排序方式;
    const std::string columns = "(" + code + "," + FunStr_Bracketed(codes.Name) + "," + field + ")";
    if (!conditions::FunBool_SaveQueryToTable(rank_table, select, "加入", kind.InsertTag, "", columns))
        RaiseScreeningFailure("概念比重排名：" + select);

    const auto counted = FunVec_FirstColumn("select count(*) from " + FunStr_Bracketed(rank_table), kind.CountTag);
    const long ranked = counted.empty() ? 0 : vb::CLng(vb::Variant(vb::Val(counted.front())));
    const std::string bracketed = FunStr_Bracketed(rank_table);
    const bool spaced = ranked > 1;
    const std::string place = spaced || args.Str_期間種類 != "1" ? "(自動編號 - 1)" : "(自動編號-1)";
    return "  (SELECT " + codes.Code + "," + codes.Name + ",ROUND(100 - " + place +
           " * (SELECT 100 / (SELECT MAX(cast(自動編號 AS real))" + (spaced ? " - 1" : "") + " AS 間格數 FROM " +
           bracketed + ") AS 找出間格數), 0) AS " + FunStr_Bracketed(args.Str_條件名稱 + "評分") + " FROM " +
           bracketed + ")   as [" + n + "] ";
}

}  // namespace

std::string FunStr_WeightScoreSql(const WeightScoreArgs& args) {
    Sub_CheckSortWord(args.Str_排序方式);
    const RankingCodes codes = FunRec_RankingCodes(args.Str_所屬樣本表, args.Int_ConvertCodes, args.Str_Date);
    const PeriodTable table = FunRec_PeriodTableOf(args.Str_QvMenuId);
    const WorkingPeriodArgs working{args.Str_Date, args.Str_QvMenuId, args.Str_PeriodContext, args.Str_LatestDateTable,
                                    ScreeningOptions().AdvancedFilterPeriodRule};
    const RankPeriods kind = FunRec_RankPeriods(args, table, FunStr_CappedWorkingPeriod(working, table));
    std::string result;
    for (const std::string& period : kind.Periods) result = RankedScoreTable(args, codes, table, period, kind);
    return result;
}

}  // namespace qv::screening
