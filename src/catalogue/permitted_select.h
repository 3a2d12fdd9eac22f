// The check every translated command passes before it may run: parsed with the system's own T-SQL parser,
// it must be exactly one SELECT (unions and sub-queries allowed) without INTO or variable assignment, and
// every table it reads must be a view the translator wrote for a permitted display name, a view a sample
// placeholder's replacement reads, a derived table or one of the statement's common table expressions.
// Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/translated_command.h"

namespace qv::catalogue {

enum class SelectVerdict {
    Permitted,
    NotOneSelect,      // cannot be parsed, or is not exactly one SELECT without INTO or assignment
    UnpermittedTable,  // reads a table, view or table-valued function the translator did not put in
    NestedTooDeeply,   // nested past what the parser takes (tsql::kNestedTooDeeply)
};

// Where a permitted select reads a view the translator wrote as a table: the name as written (its
// brackets included), the place that wrote it, and whether an alias follows the name.
struct ViewRead {
    std::size_t begin = 0;  // byte offsets in the text
    std::size_t end = 0;
    std::size_t place = 0;  // index into the command's places
    bool aliased = false;
};

// `reads`, when given, receives every view place read as a table, in the order the check meets them.
SelectVerdict CheckPermittedSelect(const TranslatedCommand& command, std::vector<ViewRead>* reads = nullptr);

// Every table or view (not its own common table expressions) that the one SELECT `select` reads, each written with its
// parts between brackets; nothing when `select` is not one SELECT without INTO or assignment, or reads a
// table function.
std::optional<std::vector<std::string>> TablesReadBy(const std::string& select);

// The names `text` defines as common table expressions (WITH name [(columns)] AS (…), name AS (…) …), read
// from its tokens alone so that unexpanded placeholders do not hide them; empty for a text the lexer refuses.
std::vector<std::string> CommonTableNames(const std::string& text);

}  // namespace qv::catalogue
