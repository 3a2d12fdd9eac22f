#include "conditions/score_table_counter.h"

#include "platform/system/thread_state.h"

namespace qv::conditions {
namespace {

struct ScoreTableCounterState {
    std::int16_t TempTableCounter = 0;
};

}  // namespace

std::int16_t& TempTableCounter() {
    return ThreadState<ScoreTableCounterState>().TempTableCounter;
}

}  // namespace qv::conditions
