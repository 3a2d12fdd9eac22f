// This thread's advanced-query options (see advanced_query_options.h).
#include "conditions/advanced_query_options.h"

#include "platform/system/thread_state.h"

namespace qv::conditions {

AdvancedQueryOptionsState& AdvancedQueryOptions() {
    return ThreadState<AdvancedQueryOptionsState>();
}

}  // namespace qv::conditions
