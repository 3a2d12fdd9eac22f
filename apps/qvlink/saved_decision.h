// Finding a saved back-test decision by the id a person typed, for the host's commands that open one.
// Program's thread; queries go through the query runner's shared connection.
#pragma once

#include <optional>
#include <string>

namespace qv::app {

// A saved decision as stored: its id in the case it is stored in, whatever the case it was asked for, and
// its analysis kind, "B" a back-test of returns or "V" a money simulation.
struct SavedDecision {
    std::string id;
    std::string kind;
};

// The saved decision `id` names; nothing when it has no main row, names another kind of saved condition or
// the query fails (the runner records the failure under `error_tag`). `id` holds letters, digits and
// underscores only.
std::optional<SavedDecision> FindDecision(const std::string& id, const std::string& error_tag);

}  // namespace qv::app
