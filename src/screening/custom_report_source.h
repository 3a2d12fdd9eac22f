// The custom report that a screening row of face "F" reads from: the saved report loaded as the query
// being built (unless the row names "MC00", the report already held), the date it is built for, and its
// statement in parentheses, so that the operators read it as a derived table. Caller's thread; the load,
// the date lookup and the build go through the query runner's shared connection.
#pragma once

#include "screening/field_condition.h"

namespace qv::screening {

// The derived table the operators read under this name.
inline constexpr const char* kCustomReportTable = "自訂表的結果";

// "(" + the statement of the report held as the current condition, built for `date` + ")". The
// report's fixed codes are cleared first, so it lists the codes of its own sample. For a rank row
// (analysis class "3") the group selection stands, while the report is built, for `running_list` when
// `sample_choice` is 3, stays as it is for 2 and is empty otherwise; it is put back afterwards.
std::string FunStr_CustomReportSubquery(const std::string& analysis_class, const std::string& date,
                                        std::int16_t sample_choice, const std::string& running_list,
                                        std::int16_t convert_codes);

// The derived table of the row's report for the screening date `effective_date`: the report loaded
// (unless "MC00"), its date taken from the row's period choice, and its statement. Raises a
// FieldConditionRefusal when the report cannot be found or builds nothing.
std::string FunStr_CustomReportSource(const FieldConditionArgs& args, const std::string& effective_date);

}  // namespace qv::screening
