// Writes that must hold whole or not at all: a piece of work run inside one transaction of the query
// runner's shared connection. Caller's thread.
#pragma once

#include <functional>

namespace qv::conditions {

// Runs `work` inside a transaction: committed when it returns true, rolled back when it returns false
// or raises one of the system's errors (which becomes QueryOk False with its description). Without an
// open shared connection nothing runs and QueryOk is False. Returns whether the work was committed.
bool RunAsOneTransaction(const std::function<bool()>& work);

}  // namespace qv::conditions
