// The main-table view of an advanced query: one SELECT whose rows are the chosen periods of the query's
// main table for one code and whose columns are the chosen fields, other tables joined by period,
// classification analyses and custom-field expressions included. Along the way it may convert periods
// (a scratch table), build classification analyses (scratch tables) and refresh portfolio-index tables.
// Caller's thread, through the query runner's shared connection.
#pragma once

#include <string>

#include "conditions/condition_def.h"
#include "conditions/condition_sql_dispatch.h"

namespace qv::conditions {

struct MainTableRequest {
    std::string start_date;  // the request's date window, "yyyymmdd", empty when open
    std::string end_date;
    std::string code;            // the overview's code (view modes "1" and "4")
    bool report_flag = false;    // a client's custom-report command
    std::string caller_program;  // handed to the portfolio-index refresh
    bool compute_flag = false;   // the refresh's allow flag
};

// The statement of `condition`; its 欄位轉換日期方式 may be rewritten with the unit word the periods were
// taken in, and ResultColumnPositions, ResultColumnSources and ResultColumnLabels describe its columns.
// Empty when no field belongs to the main table or a cancel was requested while index tables were
// refreshed.
std::string GFunStr_BuildMainTableSql(ConditionDef& condition, const MainTableRequest& request);

// The dispatcher's builder: the request's dates, report flag, caller and compute flag, and the first code
// of `code_text` (a quoted list gives its first code without quotes).
std::string BuildMainTableView(ConditionDef& condition, const ConditionBuildRequest& request,
                               const std::string& code_text);

}  // namespace qv::conditions
