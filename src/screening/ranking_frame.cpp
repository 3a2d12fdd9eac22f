// The shared frame of the ranking, period and evaluation builders (see ranking_frame.h).
#include "screening/ranking_frame.h"

#include <regex>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/period_availability.h"
#include "catalogue/record_reader.h"
#include "catalogue/sample_members.h"
#include "catalogue/table_sources.h"
#include "conditions/latest_period_value.h"
#include "conditions/score_table_counter.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "screening/field_condition.h"
#include "screening/screening_failure.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

// Compared with the user's period rule by exact text, so it must match the stored option character
// for character.
constexpr const char* kReleaseRule = "資料已補齊的最新一期";

bool IsLongPeriod(const std::string& period_id) {
    return period_id == "M" || period_id == "Q" || period_id == "Y";
}

}  // namespace

RankingCodes FunRec_RankingCodes(const std::string& sample_table, std::int16_t convert, const std::string& date) {
    const SampleSource source = FunRec_SampleSource(sample_table, convert, date);
    // The name column depends on the source: 股票名稱 without a sample table, 名稱 with one. Values are
    // positional and must follow the struct's field order.
    return {source.CodeColumn, sample_table.empty() ? "股票名稱" : "名稱", source.CodeTable, source.JoinSource};
}

// The period column is filled in only for D, M, Q and Y; for other ids it stays empty. No check is
// made here that the table was found.
PeriodTable FunRec_PeriodTable(const catalogue::TableDescription& description) {
    PeriodTable table{description[0], description[1], description[13], ""};
    if (table.PeriodId == "D" || IsLongPeriod(table.PeriodId))
        table.PeriodColumn = catalogue::FunStr_PeriodColumn(table.PeriodId);
    return table;
}

PeriodTable FunRec_PeriodTableOf(const std::string& menu_id) {
    PeriodTable table = FunRec_PeriodTable(catalogue::FunAry_TableDefDescription(menu_id));
    // An empty view is taken as an unknown table, and stopping here keeps a statement from being
    // built without a source.
    if (table.View.empty()) RaiseSettingError("找不到表格：" + menu_id);
    return table;
}

// Finds the latest period a ranking may use. Without a context letter this is the screening date,
// or for monthly, quarterly and yearly tables the period as of that date. With one, it is the
// latest period the view holds up to the context's date, lowered further under the release rule.
std::string FunStr_CappedWorkingPeriod(const WorkingPeriodArgs& args, const PeriodTable& table) {
    if (args.Context.empty()) {
        if (IsLongPeriod(table.PeriodId))
            return catalogue::GFunStr_DataPeriodAsOfDate(args.Date, args.MenuId, "", "", "");
        return args.Date;
    }
    std::string period =
        catalogue::GFunStr_LatestPeriodDate(table.PeriodId, args.Context, args.Date, args.LatestDateTable);
    // The date from the lookup need not exist in the data, so it is moved back to a value the view
    // holds.
    period = conditions::FunStr_LatestValueNotAfter(table.PeriodColumn, table.View, period);
    if (args.PeriodRule == kReleaseRule && args.Context == "D") {
        const std::string released =
            catalogue::GFunStr_DataPeriodAsOfDate(args.Date, args.MenuId, args.Context, table.PeriodColumn, table.View);
        // Takes the earlier of the two: 0612 with release 0605 gives 0605, with 0620 it stays
        // 0612. This is a text comparison, so periods must be written in a form that sorts by
        // time. An empty release sets no cap.
        if (!released.empty() && released < period) period = released;
    }
    return period;
}

// Differs from FunStr_CappedWorkingPeriod under the release rule with context D: the release
// lookup, or the screening date for shorter periods, is used alone and not compared with the
// latest period.
std::string FunStr_ReleasedWorkingPeriod(const WorkingPeriodArgs& args, const PeriodTable& table) {
    if (!args.Context.empty() && !(args.PeriodRule == kReleaseRule && args.Context == "D")) {
        const std::string period =
            catalogue::GFunStr_LatestPeriodDate(table.PeriodId, args.Context, args.Date, args.LatestDateTable);
        return conditions::FunStr_LatestValueNotAfter(table.PeriodColumn, table.View, period);
    }
    if (IsLongPeriod(table.PeriodId))
        return catalogue::GFunStr_DataPeriodAsOfDate(args.Date, args.MenuId, args.Context, table.PeriodColumn,
                                                     table.View);
    return args.Date;
}

std::string FunStr_LatestPeriodsSql(const std::string& count, const std::string& column, const std::string& view,
                                    const std::string& where) {
    // Many stocks share a period, so the grouping makes TOP count distinct periods rather than
    // rows.
    return "select top " + count + "  " + column + "  from " + view + where + "  GROUP BY  " + column + " order by " +
           column + "  desc";
}

// The inner query lists the newest back_count periods and min picks the oldest; the outer one
// takes count periods from there backwards. With periods 9, 8, 7, 6, 5, a back_count of 3 and a
// count of 2, the start is 7 and the result 7, 6. If fewer periods exist, the start is the oldest
// one.
std::string FunStr_PeriodsBackSql(const std::string& count, const std::string& back_count, const std::string& column,
                                  const std::string& view, const std::string& where) {
    return "SELECT TOP " + count + "  " + column + " From " + view + " WHERE (" + column + " <= (select min([" +
           column + "]) from (" + FunStr_LatestPeriodsSql(back_count, column, view, where) +
           ")[幾天前日期] )) GROUP BY " + column + " ORDER BY " + column + " DESC ";
}

std::string FunStr_NotAfterClause(const std::string& column, const std::string& limit) {
    return "   where " + column + "<='" + foundation::SqlTextValue(limit) + "'";
}

std::vector<std::string> FunVec_FirstColumn(const std::string& sql, const std::string& tag) {
    // The flag is shared between queries, so it is reset first; otherwise an earlier failure would
    // be taken for this one.
    foundation::QueryRunner().QueryOk = true;
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, tag);
    // A failed query raises, while one without rows returns an empty vector, so callers can tell
    // the two apart.
    if (!foundation::QueryRunner().QueryOk || !rows) RaiseScreeningFailure("期間查詢：" + sql);
    std::vector<std::string> values;
    // The state is tested before Eof, because ADO raises an error when a closed recordset is asked
    // for it.
    for (; rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext())
        values.push_back(vb::Trim(catalogue::TextValue(rows->Fields(0L).Value())));
    foundation::Sub_CloseRecordset(rows);
    return values;
}

std::string FunStr_Bracketed(const std::string& name) {
    return "[" + foundation::SqlBracketName(name) + "]";
}

void Sub_CheckSortWord(const std::string& word) {
    const std::string lower = vb::LCase(word);
    // Empty is allowed and means SQL's default, ascending. The word is not trimmed, so " asc" is
    // refused.
    if (!lower.empty() && lower != "asc" && lower != "desc") RaiseSettingError("排序方式不明：" + word);
}

void Sub_CheckTopClause(const std::string& text, bool empty_allowed) {
    if (empty_allowed && vb::Trim(text).empty()) return;
    static const std::regex top_clause(R"(^\s*top\s+[0-9]+(\s+percent)?\s*$)", std::regex::icase);
    // The whole text must match: "top 10" and "TOP 5 percent" pass, "top 10 with ties" raises.
    if (!std::regex_match(text, top_clause)) RaiseSettingError("前多少名不是 top 子句：" + text);
}

void Sub_CheckComparison(const std::string& op) {
    for (const char* known : {"=", "<>", ">", ">=", "<", "<="})
        if (op == known) return;
    RaiseSettingError("比較方式不明：" + op);
}

void RaiseSettingError(const std::string& what) {
    RaiseScreeningFailure("設定錯誤：" + what, kFieldSettingError);
}

// Runs a builder and gives its failures one form. A ScreeningFailure passes unchanged, keeping its
// own message and kind; a VB error becomes a setting error prefixed with what was being built.
// Other exceptions go through untouched.
std::string FunStr_GuardedBuild(const std::string& what, const std::function<std::string()>& build) {
    try {
        return build();
    } catch (const ScreeningFailure&) {
        throw;
    } catch (const vb::Error& error) {
        RaiseSettingError(what + "：" + error.description);
    }
}

std::int16_t FunInt_NextRankTable() {
    std::int16_t& counter = conditions::TempTableCounter();
    // Raises VB's overflow error before the 16-bit counter could wrap, leaving it at 32767, so
    // later calls fail as well until it is reset.
    if (counter == 32767) vb::Raise(6);
    return ++counter;
}

}  // namespace qv::screening
