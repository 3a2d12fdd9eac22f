// Module state is one plain struct per module and per thread. Each module registers a function that
// clears its state; ResetThreadState() runs them all, so a test starts from a fresh thread's state.
#pragma once

#include <functional>

namespace qv {

// Registers `reset` to run on every ResetThreadState(). Call it from the module's state accessor the
// first time a thread reaches it (registration is process-wide and idempotent per name).
void RegisterThreadStateReset(const char* module_name, std::function<void()> reset);

// Clears the module state of the calling thread in every module that registered.
void ResetThreadState();

}  // namespace qv
