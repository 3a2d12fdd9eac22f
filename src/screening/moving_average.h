// The statement of a moving-average row (分析類別 "2"): the MA1 average of field one against its MA2
// average at each chosen period (">", "<", "差距<", ">=", "<="), or the rise ("增") or fall ("減") of the
// MA1 average from each period to the one before it. An average of a period runs over the window of the
// last MA periods of the view up to it (every period for 0). Caller's thread; the periods and window
// starts are looked up through the query runner's shared connection.
#pragma once

#include <string>

#include "screening/field_frame.h"

namespace qv::screening {

// The statement (first column the code); the empty text when the table has no period to test, a window
// has no start, or a rise or fall has no earlier period to compare with. Raises FieldConditionRefusal
// for an operator or unit it does not know, a compare value that is not a number, a negative window, a
// period that is not digits, or a query that fails.
std::string FunStr_MovingAverageSql(const FieldConditionArgs& args, const FieldFrame& frame);

}  // namespace qv::screening
