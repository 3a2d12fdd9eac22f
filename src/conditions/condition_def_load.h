// Finding a saved advanced query (by number, by report name, or the default query of a view mode) and
// loading it into a ConditionDef: the enciphered columns deciphered, the per-field lists filled with
// their defaults, custom fields appended and their position tokens resolved through the column probe.
// Caller's thread, through the query runner's shared connection.
#pragma once

#include <string>

#include "conditions/condition_def.h"
#include "platform/ado/connection.h"

namespace qv::conditions {

// The caller program whose lookups name a report instead of a number.
inline constexpr const char* kReportCaller = "QvTrans";

// The statement that finds at most one query: by number (`name_or_number` set, any other caller), by
// report name under `menu_id` (caller kReportCaller), or the lowest-numbered query of `view_mode` under
// `menu_id` (empty name). Every form keeps the queries of the system, of the administrator and of this
// computer only; every value is quoted.
std::string FindConditionSql(const std::string& name_or_number, const std::string& view_mode,
                             const std::string& caller_program, const std::string& menu_id);

// Runs FindConditionSql; no recordset when the query failed (QueryOk false).
ado::RecordsetPtr GFunRs_FindCondition(const std::string& name_or_number, const std::string& view_mode,
                                       const std::string& caller_program, const std::string& menu_id);

// The query found by name or number under menu MC00, loaded; the empty ConditionDef when none is found,
// a stored enciphered column does not decipher, or a step fails. `column_mode` goes to the column probe,
// which builds under `sample_code` ("NULL" for the current sample).
ConditionDef GFunRec_LoadCondition(const std::string& name_or_number, const std::string& view_mode,
                                   const std::string& column_mode, const std::string& caller_program,
                                   std::string sample_code);

// Replaces every [位置n] of the query's custom-field formulas and conditions by the bracketed column
// reference of the n-th numeric column, from a column probe of CurrentCondition.
void GSub_ResolvePositionTokens(ConditionDef& condition, const std::string& direction, const std::string& column_mode,
                                const std::string& sample_code);

}  // namespace qv::conditions
