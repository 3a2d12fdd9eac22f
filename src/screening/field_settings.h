// The checks a stored setting of a field-condition row passes before it goes into SQL: a compare value
// is a plain decimal number, a count is digits, a listed period is digits (blanks around it kept). A
// setting that fails raises FieldConditionRefusal with the "Error_" answer of a bad setting. Pure; any
// thread.
#pragma once

#include <string>
#include <vector>

namespace qv::screening {

// The compare value as a plain decimal number (trimmed).
std::string FunStr_CheckedNumber(const std::string& value);

// The compare value times -1, in plain decimal form ("5" gives "-5", "0" gives "0").
std::string FunStr_NegatedNumber(const std::string& value);

// A count of periods: digits only, the empty text reading as 0.
long FunLng_CheckedCount(const std::string& text);

// The caller's own list of periods, each quoted; every period must be digits.
std::string FunStr_QuotedPeriodList(const std::string& periods);

// The periods of `periods` split at "," with every single quote removed and blanks kept; each must be
// digits apart from blanks, and the list must hold at least one.
std::vector<std::string> FunAry_ListedPeriods(const std::string& periods);

// The periods of `periods` split at "," and written unchanged; each must be digits, or digits between
// single quotes, apart from blanks.
std::vector<std::string> FunAry_LiteralPeriods(const std::string& periods);

}  // namespace qv::screening
