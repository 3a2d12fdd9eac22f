// How the T-SQL layer refuses a statement: ado::ProviderError with the server's wording, or the plain
// "… is not supported by the embedded database." for what it does not run on purpose.
// Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::tsql {

[[noreturn]] void Refuse(std::string message);
[[noreturn]] void RefuseUnsupported(std::string_view what);

// Accepts the name of a case-insensitive collation (all of them compare as the engine's one
// collation); refuses any other, whose comparisons would mean something else.
void CheckCollation(std::string_view name);

}  // namespace qv::tsql
