// The seam through which the catalogue reaches the saved-condition helpers above it: the newest value of
// a column not after a given one. The composition point in service sets the sources once at start-up,
// before any call; they are read-only afterwards, from any thread.
#pragma once

#include <functional>
#include <string>

namespace qv::catalogue {

// The newest value of `column` in `table` not after `value` (any value when it is empty); `value` itself
// when the query fails or finds no row.
using LatestValueNotAfter =
    std::function<std::string(const std::string& column, const std::string& table, const std::string& value)>;

struct ConditionSources {
    LatestValueNotAfter latest_value_not_after;
};

// Installs the sources (at start-up, by the composition point).
void SetConditionSources(ConditionSources sources);

// The installed sources. A source that was never installed raises VB's error 51 when called.
const ConditionSources& Conditions();

}  // namespace qv::catalogue
