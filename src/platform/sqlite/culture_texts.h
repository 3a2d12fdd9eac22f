// How PARSE and TRY_PARSE read a text in the en-US culture: the number and date styles .NET applies for each
// target type, turned into the plain text the engine's conversion reads. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/tsql/types.h"

namespace qv::sqlite {

// `written` as en-US reads it for a value of `kind`, in the form CONVERT reads ("1,234" → "1234", "100.00" as
// an int → "100", "(12.50)" as money → "-12.50", a leading day name of a date dropped); nothing when .NET
// would refuse it (a fraction that is not zero for an integer type, a misplaced sign or separator).
std::optional<std::string> CultureText(std::string_view written, tsql::TypeKind kind);

}  // namespace qv::sqlite
