// This thread's screening options (see screening_options.h).
#include "screening/screening_options.h"

#include "platform/system/thread_state.h"

namespace qv::screening {

ScreeningOptionsState& ScreeningOptions() {
    return ThreadState<ScreeningOptionsState>();
}

}  // namespace qv::screening
