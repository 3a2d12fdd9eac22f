/*
 * Hands out the calling thread's own set of screening lists.
 */
#include "screening/screening_lists.h"

#include "platform/system/thread_state.h"

namespace qv::screening {

ScreeningLists& Screening() {
    return ThreadState<ScreeningLists>();
}

}  // namespace qv::screening
