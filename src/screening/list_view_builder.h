// The SQL of a list view (an advanced query whose view mode is "2" or "5"): one row per code of its row
// source (the stock list, a saved list of index compilations or a catalogue table) and, per chosen field,
// columns of that field's table for the periods it selects: one per period, aggregates over windows of
// periods, or changes between the ends of a window. Leaves the result-column lists of the build in the
// condition SQL state. Caller's thread; period lookups, scratch tables and index refreshes go through the
// query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

#include "conditions/condition_def.h"
#include "conditions/condition_sql_dispatch.h"

namespace qv::screening {

// What the list builder takes besides the query.
struct ListViewRequest {
    std::int16_t join_limit = 0;       // not 0: no join past number 51
    std::string date;                  // the selected date, eight digits
    std::string code_text;             // quoted codes joined by ",", a sample's selection, or empty
    std::int16_t report_flag = 0;      // -1: a client's custom report (hidden fields, sort modes, filters)
    std::string mode_word;             // "前後關係": period columns labelled by their place
    std::string caller_program;        // "QvTrans" enables the market filters of the list option
    std::int16_t compute_flag = 0;     // 0: no portfolio index is recomputed
    std::string list_option;           // "2", "3" or "4" for QvTrans
    std::int32_t code_conversion = 0;  // -1: the stock list of the date's code conversion
};

// The statement (ending with one blank), or an empty text when a cancel was requested in the progress
// window while a portfolio index was being refreshed.
std::string GFunStr_BuildListSql(conditions::ConditionDef& condition, const ListViewRequest& request);

// The list builder as the condition SQL dispatcher calls it.
std::string ListViewSqlBuilder(conditions::ConditionDef& condition, const conditions::ConditionBuildRequest& request,
                               const std::string& code_text);

}  // namespace qv::screening
