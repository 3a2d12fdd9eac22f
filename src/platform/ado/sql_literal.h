// T-SQL text for names and values in the statements that write recordset changes back: bracketed names
// and literals that can never end the literal early. Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "qvlink/recordset.h"

namespace qv::ado {

// [name], a "]" inside doubled.
std::string QuoteName(std::string_view name);

// The value as a T-SQL literal for a field of type `type`: N'…' ('' for '), numbers in their shortest exact
// form, CAST('yyyy-mm-dd hh:mm:ss.fff' AS datetime), 1/0 for bit, 0x… for binary, NULL for Null and Empty.
// A value with no literal (an object, a number that is not finite) raises ado::Error.
std::string SqlLiteral(const vb::Variant& value, int type);

// "yyyy-mm-dd hh:mm:ss.fff" of a VB date serial.
std::string DateTimeText(double serial);

}  // namespace qv::ado
