// The steps that the refreshes of an index's aggregate reports share: the tables of catalogue codes,
// the stock list, the per-user scratch tables of the call, the start period before the base date, the
// list of periods to compute with the progress bar set for it, the pause between periods, the member
// table, and the record of a period that a failed statement kept from being stored. Caller's thread;
// statements run on the query runner's shared connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexes/index_compile_def.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// The physical table of a catalogue code, or `fallback` when the catalogue has no such entry.
std::string FunStr_IndexSourceTable(const std::string& code, std::string_view fallback);

// The stock list: the view of A058, "sysindicall" when the catalogue has none.
std::string FunStr_StockListTable();

// The per-user scratch table of the call whose name ends in `suffix`.
std::string FunStr_ScratchTableName(std::string_view suffix);

// "select 股票代號 from [<table>]": the members as the period statements read them.
std::string FunStr_MemberSubquery(const std::string& member_table);

// The base date ("yyyymmdd") moved back `months` calendar months (the day kept within the month), in
// the form of `pattern` ("yyyymm" or "yyyymmdd").
std::string FunStr_BeforeBaseDate(const std::string& base_date, int months, std::string_view pattern);

// The first column of every row of `list_sql` (tag `list_tag`), and the bar set for them: Value 0 and Max
// 1 when there is none, otherwise Max the count that "select count(<column>) 回傳筆數  from (<list_sql
// without its order_by>) TempTable" gives (tag `count_tag`) plus `extra`, and Value 1. Nothing when a
// statement failed.
std::optional<std::vector<std::string>> FunVec_PeriodsToCompute(const std::string& list_sql, std::string_view column,
                                                                std::string_view list_tag, std::string_view count_tag,
                                                                ui::ProgressBar& bar, float extra);

// Before period n (counted from 1): lets window messages run, and every `every`-th period pauses
// `milliseconds` with the pause's progress shown in the label.
void Sub_BeforePeriod(long n, long every, float milliseconds, ui::Control& label);

// Replaces `member_table` with the index's members that the stock list holds; the outcome is not tested.
void Sub_SaveMemberTable(const std::string& member_table, const IndexCompileDef& definition, std::string_view tag,
                         const std::string& caller_id);

// Logs that `period` of the report named `report` was not stored for the index because a statement
// failed; a later refresh computes it again.
void Sub_LogSkippedPeriod(std::string_view report, const std::string& code, const std::string& period);

// The failure of the statement that ended a refresh, kept while the refresh tidies up with statements of
// its own, and given back to QueryOk and LastQueryError at its end.
class KeptFailure {
public:
    void Keep();
    void Restore() const;

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace qv::indexes
