// The single-item comparison of a main-table view: one field of one code over a list of periods side by
// side, one column per period and one row per value of the comparison column. Each period is kept in a
// scratch table, up to 25 periods are combined per combined table, and the returned SELECT reads the
// combined tables. Caller's thread, through the query runner's shared connection.
#pragma once

#include <string>

#include "conditions/condition_def.h"
#include "conditions/condition_sql_dispatch.h"

namespace qv::conditions {

// The final SELECT of the comparison of `condition` for `code`; "SELECT '' as <comparison column>" when
// no period is found, the empty text when the period query fails or the table has no code column.
// ResultColumnPositions, ResultColumnSources and ResultColumnLabels get one entry per period.
std::string GFunStr_BuildMarketAnalysisSql(ConditionDef& condition, const std::string& code);

// The dispatcher's builder: the first code of `code_text` (a quoted list gives its first code).
std::string BuildMarketAnalysisView(ConditionDef& condition, const ConditionBuildRequest& request,
                                    const std::string& code_text);

}  // namespace qv::conditions
