// New condition numbers: six symbols of a 30-symbol alphabet (no 0, 1, I, L, O, S) drawn from the clock
// and a random number, not yet present in the condition main table. Caller's thread; the random
// generator is per thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/clock.h"

namespace qv::foundation {

// The 30 symbols of condition numbers, in order.
inline constexpr std::string_view kConditionIdAlphabet = "23456789ABCDEFGHJKMNPQRTUVWXYZ";

// The number the clock reading `now` and the random number `r` (0 to 99) make.
std::string ConditionIdFor(const platform::LocalTime& now, int r);

// Whether `id` can be a stored condition number: 1 to 20 ASCII letters and digits. Ids that reach file
// names or SQL from outside (a background request's workbook name) are checked with it first.
bool IsConditionIdText(std::string_view id);

// A condition number not yet in `condition_table` (the condition main table's view, View_A036).
// Draws again while the number exists; raises 91 when the lookup fails.
std::string GFunStr_NewConditionId(std::string_view condition_table);

}  // namespace qv::foundation
