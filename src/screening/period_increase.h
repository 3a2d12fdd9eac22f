// The statement of a value row whose operator is "增" (increase) or "減" (decrease): the codes whose field
// one rose (fell) by more than the compare value, in the field's unit or in per cent of the older value,
// between each period of a chain and the period before it, on any or on every step. Caller's thread; the
// window of periods is looked up through the query runner's shared connection.
#pragma once

#include <string>

#include "screening/field_frame.h"

namespace qv::screening {

// True for "增" and "減".
bool FunBool_IsIncreaseDecrease(const std::string& op);

// The statement (first column the code); the empty text when the window finds no period at or before
// the effective date. Raises FieldConditionRefusal for a compare value that is not a number, a unit
// other than 絕對值 and 百分比, a period that is not digits, or a window query that fails.
std::string FunStr_IncreaseDecreaseSql(const FieldConditionArgs& args, const FieldFrame& frame);

}  // namespace qv::screening
