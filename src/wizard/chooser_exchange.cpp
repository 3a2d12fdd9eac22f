// This thread's chooser exchange, installed chooser and condition editor.
#include "wizard/chooser_exchange.h"

#include <utility>

#include "platform/system/thread_state.h"

namespace qv::wizard {
namespace {

struct ChooserState {
    ChooserExchange exchange;
    std::function<void()> chooser;
    ConditionEditor editor;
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

void SetConditionEditor(ConditionEditor editor) {
    State().editor = std::move(editor);
}

void Sub_NoOpShowConditionContent(const std::string& aspect, bool existing, const std::string& caller,
                                  const std::string& sample) {
    const ConditionEditor editor = State().editor;
    if (editor) editor(aspect, existing, caller, sample);
}

}  // namespace qv::wizard
