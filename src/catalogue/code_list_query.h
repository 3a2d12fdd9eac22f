// Turns any query whose first column is a code into the code-list text: every code between single
// quotes, joined by commas without blanks, in row order, repeats kept, codes neither trimmed nor escaped.
// Caller's thread; the query runs through the query runner's shared connection, whose engine answers a
// query asked again from the rows it kept of it while nothing the query read has changed since (a commit of
// another connection or process, a write or an object made or dropped on this one).
#pragma once

#include <string>
#include <vector>

#include "qvlink/variant.h"

namespace qv::catalogue {

// The code-list text of `rows`: the codes of their first column; the empty text for no row.
std::string CodeListText(const std::vector<std::vector<vb::Variant>>& rows);

// The codes of the first column of `sql`'s rows. The empty text for an empty `sql` (no query runs), for
// no row and for a failed query (the runner's QueryOk tells them apart). `hint` and `spare` change nothing.
std::string GFunStr_取得符合條件的股票(const std::string& sql, const std::string& hint, const std::string& spare);

}  // namespace qv::catalogue
