// The statement of a value row whose operator is "新高" (new high) or "新低" (new low): the codes whose
// field one on each tested period equals its highest (lowest) value over the window of periods ending
// there, the last N periods (N the compare value) or every period for N 0. The extreme of each period
// is a derived table of the statement, which the engine computes with the join at once: kept first in a
// scratch table, it would cost a table made, filled, listed and dropped per period (each a change of the
// database's schema, after which every statement prepared on the file is prepared again) for the same rows.
// Caller's thread; queries go through the query runner's shared connection.
#pragma once

#include <string>

#include "screening/field_frame.h"

namespace qv::screening {

// True for "新高" and "新低".
bool FunBool_IsNewExtreme(const std::string& op);

// The statement (first column the code); the empty text when the table has no period to test or a
// window has no start. Raises FieldConditionRefusal for a compare value that is not a count, a period
// that is not digits, or a query that fails.
std::string FunStr_NewExtremeSql(const FieldConditionArgs& args, const FieldFrame& frame);

}  // namespace qv::screening
