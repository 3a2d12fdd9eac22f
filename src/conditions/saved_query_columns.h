// The result columns of a saved advanced query, for the catalogue's field-name resolution: the query
// loaded by its number, its statement probed with no rows, and the sources, names and tables of its
// columns as the probe left them. Caller's thread, through the query runner's shared connection.
#pragma once

#include <optional>
#include <string>

#include "catalogue/condition_sources.h"

namespace qv::conditions {

// The columns of the saved advanced query `number`, its periods labelled by their place; nothing when
// the query is not found or its probe could not run.
std::optional<catalogue::SavedQueryColumns> FunRec_SavedQueryColumns(const std::string& number);

}  // namespace qv::conditions
