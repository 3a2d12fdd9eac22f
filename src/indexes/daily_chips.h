// The daily institutional-flow and margin report (M151) of a portfolio index: its members' net buying of
// foreign investors, investment trusts and dealers, their holding ratios, and the margin and short
// balances, one row per trading day. A refresh computes the days after the last one stored into a
// per-user day table and replaces that window of the report in one transaction. Caller's thread;
// statements run on the query runner's shared connection and yield to the message loop.
#pragma once

#include <string>

#include "indexes/index_compile_def.h"
#include "qvlink/recordset.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// Refreshes the M151 rows of the index. The outcome is left in QueryOk and LastQueryError: a day whose
// statements fail is not computed and ends the day loop; the days before it are stored, so the next
// refresh starts with it.
void Fun_ComputeIndexDailyChips(const IndexCompileDef& definition, ui::ProgressBar& bar, ui::Control& label,
                                const std::string& caller_id);

// Adds the row of `day` ("yyyymmdd") to the day table; `members` is a SELECT of the member codes. False,
// with no row added, when a statement failed.
bool Fun_ComputeIndexChipDay(ado::Recordset& day_table, const IndexCompileDef& definition, const std::string& day,
                             const std::string& caller_id, const std::string& members);

// ">=" when the report holds no row of the index on `start` or its 資餘(張) is NULL (the day is computed
// again), ">" otherwise.
std::string FunStr_ChipStartOperator(const std::string& start, const IndexCompileDef& definition,
                                     const std::string& caller_id);

}  // namespace qv::indexes
