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
// Whether the server's error `number` says that a name does not resolve: an object (208), a column (207), a
// multi-part identifier (4104), or a column name that more than one source holds (209).
bool IsNameResolutionError(int number);
// The server's severity of its error `number`: 14 for a duplicate key (2627, 2601), else 16.
int SeverityOf(int number);

// The server's error 191, for a statement nested past what its parser takes (kMaxNesting in the parser says how far).
inline constexpr std::string_view kNestedTooDeeply =
    "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.";

[[noreturn]] void Refuse(std::string message);
// A CASE (or IIF) whose every result is the NULL constant: the server cannot type it.
[[noreturn]] void RefuseAllNullResults();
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
