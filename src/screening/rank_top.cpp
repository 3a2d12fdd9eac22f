// The top-N ranking statement (see rank_top.h).
#include "screening/rank_top.h"

#include <vector>

#include "catalogue/sample_members.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/category_codes.h"
#include "screening/ranking_frame.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

// The restriction of every period table by the row's sample mode.
std::string SampleRestriction(const RankTopArgs& args, const std::string& v, const std::string& code) {
    const auto& samples = catalogue::SampleMembers();
    const std::string* list = nullptr;
    if (args.Int_選股樣本方式 == 2) list = &samples.GroupSampleSelection;
    if (args.Int_選股樣本方式 == 3) list = &Screening().ScreenCodeList;
    // No clause when the mode picks no list, when the list is empty (SQL rejects an empty "in
    // ()"), or when its text equals GroupSampleSource; this last test applies to mode 3 too.
    if (!list || list->empty() || *list == samples.GroupSampleSource) return {};
    // The list is pasted in unchanged, so it must already be valid text for the inside of in
    // (...).
    return " and " + v + "." + code + " in (" + *list + ")";
}

// The FROM part of both forms: the data table joined with the code table on the code.
std::string JoinedSource(const PeriodTable& table, const RankingCodes& codes) {
    // The inner join sits inside the derived table, so codes missing from the code table drop out
    // before TOP counts and take up no place.
    const std::string& v = table.View;
    const std::string code = FunStr_Bracketed(codes.Code);
    return " From " + table.SourceSql + " " + v + " inner join " + codes.Source + " " + codes.Alias + " on " + v + "." +
           code + "=" + codes.Alias + "." + code;
}

// Builds derived table [k] for one period. The period, null and sample tests are all inside it, so
// TOP counts only rows that pass them. The code is the second sort key, which settles ties at the
// cut-off the same way each time.
std::string PeriodTableSql(const RankTopArgs& args, const PeriodTable& table, const RankingCodes& codes,
                           const std::string& period, bool listed, std::size_t k) {
    const std::string& v = table.View;
    const std::string field = FunStr_Bracketed(args.Str_欄位名稱);
    // The null test matters for ascending order: SQL Server sorts nulls first, and they would use
    // up the places.
    return "(SELECT " + args.Str_TopText + "   " + v + "." + table.PeriodColumn + "," + v + "." + codes.Code + "," + v +
           "." + field + " as " + FunStr_Bracketed(args.Str_Alias) + JoinedSource(table, codes) +
           (listed ? " WHERE (" : "  WHERE (") + v + "." + table.PeriodColumn + " = '" +
           foundation::SqlTextValue(period) + "')  and " + v + "." + field + " is not null " +
           SampleRestriction(args, v, codes.Code) + " ORDER BY " + field + " " + args.Str_SortWord + "," + v + "." +
           codes.Code + ") [" + std::to_string(k) + "]";
}

// The form without a period. Its alias is fixed to [1] because the outer statement selects,
// filters and sorts by [1].
std::string ReportTableSql(const RankTopArgs& args, const PeriodTable& table, const RankingCodes& codes) {
    const std::string& v = table.View;
    const std::string field = FunStr_Bracketed(args.Str_欄位名稱);
    return "(SELECT " + args.Str_TopText + "   " + v + "." + codes.Code + "," + v + "." + field + " as " +
           FunStr_Bracketed(args.Str_Alias) + JoinedSource(table, codes) + "  WHERE " + v + "." + field +
           " is not null " + SampleRestriction(args, v, codes.Code) + " ORDER BY " + field + " " + args.Str_SortWord +
           " ) [1]";
}

// A left join leaves the code of table k null where that table lacks the stock, so this test tells
// whether the stock made the list of period k.
std::string PresentTest(const std::string& code, std::size_t k) {
    return " ([" + std::to_string(k) + "].[" + code + "] IS NOT NULL )  ";
}

}  // namespace

std::string FunStr_RankTopSql(const RankTopArgs& args) {
    // Both texts go into the statement unquoted, so they are checked before any query runs. An
    // empty top clause is refused, since SQL Server allows ORDER BY in a derived table only
    // together with TOP.
    Sub_CheckTopClause(args.Str_TopText, false);
    Sub_CheckSortWord(args.Str_SortWord);
    const RankingCodes codes = FunRec_RankingCodes(args.Str_所屬樣本表, args.Int_ConvertCodes, args.Str_Date);
    std::string tables;
    std::string tests;
    if (args.Str_Mode == "F") {
        tables = ReportTableSql(args, FunRec_PeriodTable(args.Description), codes);
        tests = PresentTest(codes.Code, 1);
    } else {
        const PeriodTable table = FunRec_PeriodTableOf(args.Str_QvMenuId);
        const WorkingPeriodArgs working_args{args.Str_Date, args.Str_QvMenuId, args.Str_PeriodContext,
                                             args.Str_LatestDateTable, args.Str_PeriodRule};
        const std::string working = FunStr_CappedWorkingPeriod(working_args, table);
        // An empty working period means no upper limit, so the where text is left out rather than
        // compared with ''.
        const std::string where =
            working.empty() ? "" : " where " + table.PeriodColumn + "<='" + foundation::SqlTextValue(working) + "'";
        const std::string count = std::to_string(args.Int_期間數目);
        std::vector<std::string> periods;
        const bool listed = args.Str_期間種類 != "1" && args.Str_期間種類 != "2";
        if (args.Str_期間種類 == "1") {
            periods = FunVec_FirstColumn(FunStr_LatestPeriodsSql(count, table.PeriodColumn, table.View, where) + " ",
                                         "錯誤'321'：");
        } else if (args.Str_期間種類 == "2") {
            // One more than the periods back, because the working period itself is counted: 3 back
            // asks for the newest 4 periods, and the oldest of those is the starting point.
            const std::string back = vb::NumberText(vb::Val(args.Str_期間) + 1);
            const std::string inner_where = working.empty() ? "" : "  " + where;
            periods = FunVec_FirstColumn(
                FunStr_PeriodsBackSql(count, back, table.PeriodColumn, table.View, inner_where), "錯誤'321'：");
        } else {
            // Quotes are stripped because PeriodTableSql adds its own: 'a','b' becomes the two
            // periods a and b.
            periods = vb::Split(vb::Replace(args.Str_期間, "'", ""), ",");
            if (periods.empty()) RaiseSettingError("排名沒有期間");
        }
        if (periods.empty()) return {};
        const std::string join_word = FunStr_JoinWord(args.Str_期間計算方式);
        for (std::size_t k = 1; k <= periods.size(); ++k) {
            const std::string period_table = PeriodTableSql(args, table, codes, periods[k - 1], listed, k);
            if (k == 1) {
                tables = period_table;
            } else {
                // Every later table joins to [1], not to the one before it, so a stock missing
                // from [2] can still match in [3].
                tables += " left outer join " + period_table + " on [1]." + codes.Code + "=[" + std::to_string(k) +
                          "]." + codes.Code + " ";
                tests += join_word;
            }
            tests += PresentTest(codes.Code, k);
        }
    }
    // The outer parentheses hold the period tests together, so the candidate filter added with
    // "and" applies to the whole group whichever join word was used.
    std::string sql = "select  [1]." + codes.Code + "  " + " from " + tables + " where ((" + tests + "))";
    const std::string& candidates = Screening().CandidateCodeList;
    // Candidates are filtered after the ranking: with "top 10", a stock outside the list still
    // uses its place and the eleventh does not move up.
    if (!candidates.empty()) sql += " and      [1].[" + codes.Code + "] in (" + candidates + ")";
    return sql + "  ORDER BY  [1]." + codes.Code;
}

}  // namespace qv::screening
