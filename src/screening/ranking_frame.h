// What the ranking, period and evaluation builders share: where a row reads its codes and names, the
// period column and view of its data table, the period a date stands for in that table, the period
// queries, and the checks of the stored settings those builders write into SQL. A setting that does not
// read as expected, a period query that fails and a run-time error of a build all raise
// ScreeningFailure, so the row fails with an "Error_" answer instead of running other SQL. Caller's
// thread; queries go through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/table_description.h"

namespace qv::screening {

// The code and name columns of a row, the table its codes come from (the alias) and what stands before
// that table in a join (the code source, possibly empty).
struct RankingCodes {
    std::string Code;
    std::string Name;
    std::string Alias;
    std::string Source;
};

// The codes of `sample_table` (empty: the stock universe, through the codes quoted on `date` when
// `convert` is -1).
RankingCodes FunRec_RankingCodes(const std::string& sample_table, std::int16_t convert, const std::string& date);

// The parts of a data table's description a row reads.
struct PeriodTable {
    std::string PeriodId;      // D, M, Q, Y or another value
    std::string View;          // the name its columns are qualified with
    std::string SourceSql;     // its FROM source
    std::string PeriodColumn;  // 日期, 年月, 年季 or 年度; empty for any other period id
};

PeriodTable FunRec_PeriodTable(const catalogue::TableDescription& description);

// The data table of `menu_id`; a table the catalogue does not know fails the row.
PeriodTable FunRec_PeriodTableOf(const std::string& menu_id);

// The period of `table` a screening `date` stands for.
struct WorkingPeriodArgs {
    std::string Date;
    std::string MenuId;
    std::string Context;          // the request's period letter, or empty
    std::string LatestDateTable;  // whose latest period stands in for an empty date
    std::string PeriodRule;       // the user's period rule
};

// The latest period of the table not after the date; with the release rule and the context "D" the
// released period when it is earlier; without a context the released period of monthly, quarterly and
// yearly tables and the date itself for the others.
std::string FunStr_CappedWorkingPeriod(const WorkingPeriodArgs& args, const PeriodTable& table);

// With a context (and not the release rule with "D"): the latest period of the table not after the date.
// Otherwise the date for daily and other tables, the released period for monthly, quarterly and yearly.
std::string FunStr_ReleasedWorkingPeriod(const WorkingPeriodArgs& args, const PeriodTable& table);

// " select top <count>  <column>  from <view><where>  GROUP BY  <column> order by <column>  desc", the
// `count` latest periods (without the leading blank and without a closing blank).
std::string FunStr_LatestPeriodsSql(const std::string& count, const std::string& column, const std::string& view,
                                    const std::string& where);

// The `count` periods ending `back_count` - 1 periods before the latest one of `where`, newest first.
std::string FunStr_PeriodsBackSql(const std::string& count, const std::string& back_count, const std::string& column,
                                  const std::string& view, const std::string& where);

// "   where <column><='<limit>'", the limit quoted.
std::string FunStr_NotAfterClause(const std::string& column, const std::string& limit);

// The trimmed texts of the first column of `sql`'s rows; a failed query fails the row.
std::vector<std::string> FunVec_FirstColumn(const std::string& sql, const std::string& tag);

// "[<name>]" with every "]" of the name doubled.
std::string FunStr_Bracketed(const std::string& name);

// The stored settings: each fails the row with the setting error unless it reads as expected.
// A sort word: empty, "asc" or "desc" in any case.
void Sub_CheckSortWord(const std::string& word);
// A row limit "top <integer>" or "top <integer> percent" (any case, blanks around); the empty text too
// when `empty_allowed`.
void Sub_CheckTopClause(const std::string& text, bool empty_allowed);
// A comparison operator: =, <>, >, >=, < or <=.
void Sub_CheckComparison(const std::string& op);

// Fails the row with the setting error, logging `what`.
[[noreturn]] void RaiseSettingError(const std::string& what);

// Runs `build`; a run-time error it raises (other than a screening failure) fails the row with the
// setting error, logged with `what`.
std::string FunStr_GuardedBuild(const std::string& what, const std::function<std::string()>& build);

// The next number of the ranking tables of the screening (raises the overflow error past 32767).
std::int16_t FunInt_NextRankTable();

}  // namespace qv::screening
