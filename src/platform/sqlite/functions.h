// Registers every T-SQL function, operator, aggregate and the collations of tsql/runtime_names.h on one
// SQLite connection. Call once right after opening it, on the connection's thread.
#pragma once

#include <string_view>

#include "platform/sqlite/connection_context.h"

struct sqlite3;

namespace qv::sqlite {

// `context` must outlive the connection. Throws ado::ProviderError when SQLite refuses a name.
void RegisterRuntime(sqlite3* db, ConnectionContext* context);

// Compares two texts under the engine's collation (case-insensitive, stroke order, trailing blanks
// ignored): negative, zero or positive.
int CollateTexts(UCollator* collator, std::string_view a, std::string_view b);
// The same with the collator of `context`, opened the first time two texts need it: plain codes and equal
// texts compare without it, so a connection that compares nothing else never loads ICU. With
// `ignore_accents`, under the accent-insensitive collation.
int CollateTexts(ConnectionContext& context, std::string_view a, std::string_view b, bool ignore_accents = false);

// Opens the engine's collator, or with `ignore_accents` that of its accent-insensitive collation; the caller
// closes it with vb::unicode::CloseCollator.
UCollator* OpenCollator(bool ignore_accents = false);
// Closes the collators `context` opened.
void CloseCollators(ConnectionContext& context);

}  // namespace qv::sqlite
