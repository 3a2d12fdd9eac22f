// The column probe of an advanced query: its statement built for the latest trading date and run with
// no rows, to record the names of the result columns and the ordinals of the numeric ones. Caller's
// thread, through the query runner's shared connection.
#pragma once

#include <string>

#include "conditions/condition_def.h"
#include "qvlink/recordset.h"

namespace qv::conditions {

// `statement` with its first "SELECT TOP 100 PERCENT " (any letter case) turned into "SELECT TOP 0 ".
std::string ZeroRowProbeSql(const std::string& statement);

// ResultColumnNames and ResultColumnOrdinals from the fields of `recordset`: every name; an ordinal per
// non-text column counted among those, an empty entry per text column other than the first and the key
// columns.
void Sub_RecordResultColumns(ado::Recordset& recordset);

// The statement of `condition` for the latest trading date, probed; the lists are left as they were
// when the probe fails. Empty (lists unchanged) when there is no trading date or nothing was built.
std::string GFunStr_ConditionColumnsSql(ConditionDef& condition, const std::string& column_mode,
                                        const std::string& sample_code);

}  // namespace qv::conditions
