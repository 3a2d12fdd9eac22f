// Parses a T-SQL batch into its syntax tree (recursive descent over the lexer's tokens).
// Pure functions; safe on any thread.
#pragma once

#include <string_view>

#include "platform/tsql/ast.h"

namespace qv::tsql {

// Parses every statement of `text`. Throws ado::ProviderError with the server's wording
// ("Incorrect syntax near 'x'.", "Unclosed quotation mark after the character string 'x'." …).
// With `number_literals` each text literal's node carries its place among the text literals of `text`
// (Expr::literal), as TextLiterals counts them.
Batch Parse(std::string_view text, bool number_literals = false);

// Parses a single SELECT query (a stored view definition). Throws like Parse.
Query ParseQuery(std::string_view text);

}  // namespace qv::tsql
