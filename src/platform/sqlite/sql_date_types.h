// The date, time and datetime2 types as the embedded engine stores them: text in the form the server
// gives a client that reads them as text ("yyyy-mm-dd", "hh:mm:ss[.fffffff]", "yyyy-mm-dd hh:mm:ss[.fffffff]",
// with as many fractional digits as the type's precision). Conversions to and from them. Pure; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/sqlite/sql_datetime.h"
#include "platform/sqlite/sql_value.h"

namespace qv::sqlite {

// The moment rounded (half up) to `type`'s precision: a date keeps no time, a time no day (it wraps at
// midnight); nothing when a datetime2 rounds past 9999-12-31.
std::optional<SqlDateTime> FittedTo(const SqlDateTime& moment, const tsql::SqlType& type);
// The stored text of a moment already fitted to `type`.
std::string ExactDateText(const SqlDateTime& moment, const tsql::SqlType& type);
// A stored date, time or datetime2 text (or any date text) as a moment.
std::optional<SqlDateTime> ReadExactDate(std::string_view text);

// CAST / CONVERT of `value` to date, time or datetime2; `source` as for Convert.
SqlValue ToExactDate(const SqlValue& value, const tsql::SqlType& type, std::optional<int> style,
                     const tsql::SqlType* source);
// A stored date, time or datetime2 text written in a CONVERT style; nothing for a style the type has not.
std::optional<std::string> StyledExactDate(std::string_view stored, const tsql::SqlType& source, int style);

}  // namespace qv::sqlite
