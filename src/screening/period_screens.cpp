// Period ranking and period change (see period_screens.h).
#include "screening/period_screens.h"

#include <vector>

#include "catalogue/sample_members.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/ranking_frame.h"
#include "screening/screening_lists.h"
#include "screening/screening_options.h"

namespace qv::screening {
namespace {

// Two spellings of the same direction are accepted. CheckDirection refuses any word outside this
// pair and the one in IsFall, so later code may read "not a rise" as a fall.
bool IsRise(const std::string& direction) {
    return direction == "漲" || direction == "增";
}

bool IsFall(const std::string& direction) {
    return direction == "跌" || direction == "減";
}

// The first and the last period of the window.
struct PeriodWindow {
    std::string Start;
    std::string End;
};

// Kinds "1" and "2" look the window up in the period table; any other kind reads its two ends from
// Period, separated by a comma. When nothing is found, both ends stay empty text.
PeriodWindow FunRec_PeriodWindow(const PeriodRankRequest& request, const PeriodTable& table) {
    PeriodWindow window;
    if (request.PeriodKind == "1" || request.PeriodKind == "2") {
        const WorkingPeriodArgs working_args{request.ScreenDate, request.QvMenuId, request.ContextCode,
                                             request.LatestDateTable, ScreeningOptions().AdvancedFilterPeriodRule};
        // Keeps periods after the released working period out of the lookup, so the window cannot
        // end later than that.
        const std::string where =
            FunStr_NotAfterClause(table.PeriodColumn, FunStr_ReleasedWorkingPeriod(working_args, table));
        const std::string count = std::to_string(request.PeriodCount);
        // Both kinds fetch PeriodCount periods. Kind "1" starts from the latest, while kind "2"
        // passes on the number in Period plus one, so "2" goes in as "3".
        const std::string sql = request.PeriodKind == "1"
                                    ? FunStr_LatestPeriodsSql(count, table.PeriodColumn, table.View, where) + " "
                                    : FunStr_PeriodsBackSql(count, vb::NumberText(vb::Val(request.Period) + 1),
                                                            table.PeriodColumn, table.View, where);
        const std::vector<std::string> periods = FunVec_FirstColumn(sql, "");
        // The list runs newest first, so the last entry is the start. A single period becomes both
        // start and end.
        if (!periods.empty()) window = {periods.back(), periods.front()};
        return window;
    }
    const std::vector<std::string> ends = vb::Split(request.Period, ",");
    // Parts after the second comma-separated one are ignored.
    if (ends.size() < 2) RaiseSettingError("期間沒有起訖：" + request.Period);
    // The ends are taken only as a pair; if one is blank, both stay empty.
    if (!ends[0].empty() && !ends[1].empty()) window = {ends[0], ends[1]};
    return window;
}

// The change column; `before_as` is the spacing before " AS" of the percentage.
std::string ChangeColumn(const PeriodRankRequest& request, const std::string& field, const std::string& before_as) {
    // The column keeps the name [漲跌幅(%)] for plain differences too, because the ORDER BY and the
    // threshold test refer to it in either unit.
    if (request.ChangeUnit == "絕對值") return " ([2]." + field + " - [1]." + field + ")  AS [漲跌幅(%)] ";
    // The cast prevents whole-number division. From 80 to 100 is 20*100/80 = 25, and from -80 to
    // -100 is -25, since the divisor is taken absolute. First values of 0 are filtered out by
    // TwoPeriodSql.
    if (request.ChangeUnit == "百分比")
        return " (cast([2]." + field + " as real) - [1]." + field + ")* 100/ abs([1]." + field + ")" + before_as +
               "AS [漲跌幅(%)] ";
    RaiseSettingError("比較單位不明：" + request.ChangeUnit);
}

// Everything up to the filter on both values being present: [1] the value on the first period at or
// after the start, [2] the value on the last period at or before the end.
struct TwoPeriodParts {
    std::string Head;      // after "FROM (": "SELECT <top>  " or "SELECT "
    std::string Change;    // the change column
    std::string CodeFrom;  // the code table part of [1]'s FROM
    std::string DataFrom;  // the data source of [1] and [2]
};

// The text stops inside the derived table, with its bracket still open. The caller may add an
// ORDER BY and must then close it with ") [3]", the alias that the opening SELECT already uses.
std::string TwoPeriodSql(const PeriodRankRequest& request, const TwoPeriodParts& parts, const RankingCodes& codes,
                         const PeriodTable& table, const PeriodWindow& window) {
    const std::string& code = codes.Code;
    const std::string& col = table.PeriodColumn;
    const std::string& v = table.View;
    const std::string field = FunStr_Bracketed(request.FieldFormula);
    // The two periods are picked once from the view for all codes. A start that falls on no period
    // moves to the next one after it, an end to the last one before it. A code without a value on
    // exactly those periods is dropped and not moved to a neighbouring one.
    std::string sql =
        "SELECT [3]." + code + "  FROM (" + parts.Head + "   [1]." + code + ",   " + parts.Change + " FROM (SELECT " +
        codes.Alias + "." + code + ", 選取的資料表." + field + " FROM " + parts.CodeFrom + " LEFT OUTER JOIN (SELECT " +
        code + "," + field + "  From " + parts.DataFrom + "  WHERE (" + col + " =(SELECT min(" + col + ") From " + v +
        " WHERE (" + col + " >= '" + foundation::SqlTextValue(window.Start) + "') ))) 選取的資料表  ON 選取的資料表." +
        code + " = " + codes.Alias + "." + code + " WHERE 選取的資料表." + field +
        " IS NOT NULL ) [1] LEFT OUTER JOIN (SELECT " + code + "," + field + "   From " + parts.DataFrom + " WHERE (" +
        col + " =(SELECT max(" + col + ")  From " + v + "  WHERE (" + col + " <= '" +
        foundation::SqlTextValue(window.End) + "')  )) and " + field + " IS NOT NULL ) [2] ON [1]." + code + " = [2]." +
        code + "  " + " Where [1]." + field + "  Is Not Null And [2]." + field + "  Is Not Null ";
    // A percentage has no meaning on a first value of 0, so such codes leave the result; a plain
    // difference keeps them.
    if (request.ChangeUnit == "百分比") sql += " and [1]." + field + " <> 0     ";
    return sql;
}

// The outer filter by CandidateCodeList: its opening part and its closing part.
std::string CandidateWhere(const std::string& code) {
    // Opens two parentheses and closes one. The caller adds any further test and then the missing
    // ")".
    const std::string& candidates = Screening().CandidateCodeList;
    // Without candidates a test for a non-empty code stands in, so the WHERE always has a
    // condition to which more can be added.
    if (candidates.empty()) return "  WHERE ((" + code + " <>''  ) ";
    return "  WHERE ((" + code + " IN (" + candidates + ")) ";
}

// Applies the candidate list once more through the alias [3], after the closed WHERE group.
std::string CandidateTail(const std::string& code) {
    const std::string& candidates = Screening().CandidateCodeList;
    if (candidates.empty()) return {};
    return " and      [3].[" + code + "] in (" + candidates + ")";
}

// The code table part of a ranking by its sample mode; an empty list or the whole sample restricts nothing.
std::string RankCodeFrom(const PeriodRankRequest& request, const RankingCodes& codes) {
    const auto& samples = catalogue::SampleMembers();
    // A null pointer means that the sample mode names no list; modes other than 2 and 3 leave it
    // so.
    const std::string* list = nullptr;
    if (request.SampleMode == 2) list = &samples.GroupSampleSelection;
    if (request.SampleMode == 3) list = &Screening().ScreenCodeList;
    if (!list || list->empty() || *list == samples.GroupSampleSource)
        return codes.Source.empty() ? codes.Alias : codes.Source + " " + codes.Alias;
    const std::string& code = codes.Code;
    // Without a source the alias is itself the table name. Giving the filtered sub-select the same
    // name lets TwoPeriodSql address the code as before.
    if (codes.Source.empty())
        return "(SELECT " + code + " FROM " + codes.Alias + " WHERE " + code + " IN (" + *list + "))" + codes.Alias;
    // With a source, D names it just long enough to filter on its code; the result goes back under
    // the usual alias.
    return "(SELECT D." + code + " FROM (" + codes.Source + ") D WHERE D." + code + " IN (" + *list + "))" +
           codes.Alias;
}

// The threshold test of a change: an operator (>, = or <) and the number after it; a fall's threshold is
// the size of the fall.
std::string ThresholdTest(const PeriodRankRequest& request) {
    // Only the first character is the operator; the number is read from the second one on.
    const std::string op = vb::Left(request.TopClause, 1);
    if (op != ">" && op != "=" && op != "<") RaiseSettingError("門檻不明：" + request.TopClause);
    const double value = vb::Val(vb::Mid(request.TopClause, 2));
    if (IsRise(request.Direction)) return "  and ([漲跌幅(%)] " + op + vb::NumberText(value) + ") ";
    // Zero is handled apart because negating it would give a negative zero.
    const std::string fall = vb::NumberText(value == 0 ? 0.0 : -value);
    // A larger fall is a smaller signed number, so the operator turns round along with the sign:
    // ">5" on a fall becomes "< -5", which a change of -7 passes.
    const std::string flipped = op == ">" ? "<" : op == "<" ? ">" : "=";
    return "  and ([漲跌幅(%)] " + flipped + fall + ") ";
}

void CheckDirection(const PeriodRankRequest& request) {
    if (!IsRise(request.Direction) && !IsFall(request.Direction))
        RaiseSettingError("比較方式不明：" + request.Direction);
}

}  // namespace

std::string FunStr_PeriodRankSql(const PeriodRankRequest& request) {
    CheckDirection(request);
    // TopClause goes into the SELECT as it stands, so it is checked before any of the statement is
    // built.
    Sub_CheckTopClause(request.TopClause, false);
    const RankingCodes codes = FunRec_RankingCodes(request.SampleTable, request.ConversionFlag, request.ScreenDate);
    const PeriodTable table = FunRec_PeriodTableOf(request.QvMenuId);
    const std::string field = FunStr_Bracketed(request.FieldFormula);
    // The sample mode narrows the codes inside [1], before the ranking, so the TOP places are
    // filled from the sample only.
    const TwoPeriodParts parts{"SELECT " + request.TopClause + "  ", ChangeColumn(request, field, " "),
                               RankCodeFrom(request, codes), table.View};
    std::string sql = TwoPeriodSql(request, parts, codes, table, FunRec_PeriodWindow(request, table));
    // The order decides which codes the TOP clause keeps: the largest changes for a rise, the most
    // negative for a fall. The bracket left open by TwoPeriodSql is closed here.
    sql += IsRise(request.Direction) ? " ORDER BY   [漲跌幅(%)] DESC) [3]  " : " ORDER BY   [漲跌幅(%)] ) [3]  ";
    // The candidate filter lies outside the ranking, so fewer codes than the TOP clause asks for
    // may remain.
    return sql + CandidateWhere(codes.Code) + ")" + CandidateTail(codes.Code);
}

std::string FunStr_PeriodChangeSql(const PeriodRankRequest& request) {
    CheckDirection(request);
    // Here TopClause carries a threshold such as ">5" and not a TOP. It is parsed first, so a bad
    // one is refused before the code and period tables are looked up.
    const std::string threshold = ThresholdTest(request);
    const RankingCodes codes = FunRec_RankingCodes(request.SampleTable, request.ConversionFlag, request.ScreenDate);
    const PeriodTable table = FunRec_PeriodTableOf(request.QvMenuId);
    const std::string field = FunStr_Bracketed(request.FieldFormula);
    // SampleMode plays no part here: the whole code table is used, and the values come from
    // SourceSql together with the view.
    const TwoPeriodParts parts{"SELECT ", ChangeColumn(request, field, "  "), codes.Source + " " + codes.Alias,
                               table.SourceSql + " " + table.View};
    std::string sql = TwoPeriodSql(request, parts, codes, table, FunRec_PeriodWindow(request, table));
    // No ranking takes place, so the derived table closes without an ORDER BY. The threshold goes
    // inside the group that CandidateWhere left open, where it can name the change column of [3].
    return sql + " ) [3]  " + CandidateWhere(codes.Code) + threshold + ")" + CandidateTail(codes.Code);
}

}  // namespace qv::screening
