// This thread's chooser exchange and installed chooser.
#include "wizard/chooser_exchange.h"

#include <utility>

#include "platform/system/thread_state.h"

namespace qv::wizard {
namespace {

struct ChooserState {
    ChooserExchange exchange;
    std::function<void()> chooser;
};

ChooserState& State() {
    return ThreadState<ChooserState>();
}

}  // namespace

ChooserExchange& Chooser() {
    return State().exchange;
}

void SetConditionChooser(std::function<void()> chooser) {
    State().chooser = std::move(chooser);
}

void ShowConditionChooser() {
    // A copy: the chooser may install another one while it runs.
    const std::function<void()> chooser = State().chooser;
    if (chooser) chooser();
}

}  // namespace qv::wizard
