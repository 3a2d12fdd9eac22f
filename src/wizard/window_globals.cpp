// The per-thread window globals.
#include "wizard/window_globals.h"

#include "platform/system/thread_state.h"

namespace qv::wizard {

// Gives each thread its own globals and registers, on that thread's first call, a reset to default
// values.
WindowGlobals& Globals() {
    thread_local WindowGlobals globals;
    thread_local bool registered = false;
    if (!registered) {
        // Set first, so a nested call cannot register again.
        registered = true;
        RegisterThreadStateReset("wizard/window_globals", [] { Globals() = WindowGlobals{}; });
    }
    return globals;
}

}  // namespace qv::wizard
