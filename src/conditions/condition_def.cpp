// The per-thread state of advanced-query SQL building.
#include "conditions/condition_def.h"

#include "platform/system/thread_state.h"

namespace qv::conditions {

ConditionSqlState& ConditionSql() {
    return ThreadState<ConditionSqlState>();
}

}  // namespace qv::conditions
