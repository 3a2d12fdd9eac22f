// FORMAT's .NET format strings in the en-US or the invariant culture: the standard numeric formats (C, D, E, F,
// G, N, P, R, X) and custom numeric patterns ("#,##0.00", "###-##-####"), the standard and custom date and time
// formats of a date, datetime or datetime2 ("d", "D", "yyyy-MM-dd", "MMMM"), and the time-span formats of a
// time ("hh\:mm"). Pure; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sqlite/sql_datetime.h"

namespace qv::sqlite {

enum class FormatCulture { EnUs, Invariant };

// What a number was in T-SQL: a whole number of `integer_bytes` bytes (X writes a negative one in that many
// bytes), an exact decimal or money (its text keeps its scale), or a float or real.
enum class NumberKind { Integer, Exact, Float };

// A number given as its decimal text ("-1234.5678", "1.5e-07"). Nothing when the format does not suit the
// number (D or X of a fraction, an unknown letter); FORMAT then answers NULL.
std::optional<std::string> FormatNumber(std::string_view number, NumberKind kind, int integer_bytes,
                                        std::string_view format, FormatCulture culture);
// A moment of a date, datetime or datetime2.
std::optional<std::string> FormatMoment(const SqlDateTime& moment, std::string_view format, FormatCulture culture);
// A time of day as a time span: other characters than the format letters must be escaped or quoted.
std::optional<std::string> FormatTimeSpan(const SqlDateTime& moment, std::string_view format);

}  // namespace qv::sqlite
