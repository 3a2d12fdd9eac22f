// How the T-SQL layer refuses a statement: ado::ProviderError with the server's wording, or the plain
// "… is not supported by the embedded database." for what it does not run on purpose.
// Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/ado/provider.h"

namespace qv::tsql {

// An error raised with the server's number, severity and state (RAISERROR, THROW).
struct NumberedError : ado::ProviderError {
    NumberedError(const std::string& message, int number, int severity, int state)
        : ado::ProviderError(message), number(number), severity(severity), state(state) {}
    int number;
    int severity;
    int state;
};

// The server's number of an error the engine raised in the server's words (8134 for a division by zero, 2627
// for a duplicate key …); 50000 for a message the server has no number for.
int ErrorNumberOf(std::string_view message);

[[noreturn]] void Refuse(std::string message);
[[noreturn]] void RefuseUnsupported(std::string_view what);

// Accepts the name of a case-insensitive, accent-sensitive collation (Chinese_Taiwan_Stroke_CI_AS,
// Latin1_General_CI_AS …: all of them compare as the engine's one collation) and DATABASE_DEFAULT; refuses
// any other (case-sensitive, binary, accent-insensitive), whose comparisons would mean something else.
void CheckCollation(std::string_view name);
// Whether the collation a COLLATE clause names ignores accents (Latin1_General_CI_AI …: compared as the
// engine's accent-insensitive collation) rather than counting them as the engine's one collation does;
// refuses a case-sensitive or binary collation.
bool IgnoresAccents(std::string_view name);
// Refuses the collation `name` as one the embedded database does not compare by (in that place).
[[noreturn]] void RefuseCollation(std::string_view name);

}  // namespace qv::tsql
