// The statement of a value row whose operator compares field one of the row's table, on each period of a
// window, with the compare value, a text, NULL or field two, or compares the sum or average of the field
// over the window. Numbers go into SQL only as numbers and texts only as quoted literals. Caller's thread;
// the window of periods is looked up through the query runner's shared connection.
#pragma once

#include <string>

#include "screening/field_frame.h"

namespace qv::screening {

// True for the fifteen operators of this family.
bool FunBool_IsValueComparison(const std::string& op);

// The statement (first column the code, second 資料筆數, the rows that passed). Raises
// FieldConditionRefusal for a compare value that is not a number where one is compared, a period that
// is not digits, a sum or average of a text operator, or a window query that fails.
std::string FunStr_ValueComparisonSql(const FieldConditionArgs& args, const FieldFrame& frame);

}  // namespace qv::screening
