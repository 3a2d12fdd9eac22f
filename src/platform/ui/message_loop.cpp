// The headless message loop of one thread: queued actions, timers, the yield hook and the objects kept
// alive while event handlers run. State is per thread.
#include "platform/ui/message_loop.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form_observer.h"

namespace qv::ui {
namespace {

// What a reset clears: the queued actions, the yield hook, the function run before a delivery and the
// yield count.
struct MessageLoopState {
    std::deque<std::function<void()>> actions;
    std::function<void()> hook;
    std::function<void()> before_delivery;
    std::uint64_t yields = 0;
};

// What lives with the thread's objects and is never reset: the timers of live controls (they leave the
// list when their controls go), the forms on screen and the objects kept alive while event handlers run.
struct LiveObjects {
    std::vector<Timer*> timers;
    int event_depth = 0;
    int shown_forms = 0;  // forms of this thread on screen
    std::vector<std::shared_ptr<void>> kept_alive;
    FormObserver* observer = nullptr;  // the front end that draws this thread's forms, if any
    bool changed = false;  // a handler nested in another (in a modal form's wait) has returned since the last turn
};

MessageLoopState& Loop() {
    return ThreadState<MessageLoopState>();
}

LiveObjects& Live() {
    thread_local LiveObjects live;
    return live;
}

bool RunDueTimers() {
    // Most threads have no timer: the clock is not read for them.
    if (Live().timers.empty()) return false;
    const std::uint32_t now = platform::CurrentClock().TickCount();
    // Copy first: a handler may make or destroy timers; a destroyed one leaves Live().timers.
    std::vector<Timer*> timers = Live().timers;
    bool fired = false;
    for (Timer* timer : timers) {
        const auto& live = Live().timers;
        if (std::find(live.begin(), live.end(), timer) == live.end()) continue;
        fired = timer->TickIfDue(now) || fired;
    }
    return fired;
}

// One turn of the loop. `after_code` says the caller's own code ran since the last turn (DoEvents in a
// long operation), so what shows may have changed even when the turn delivers nothing; a modal form's
// wait changes nothing by itself, and only what the turn runs counts then.
bool Turn(bool after_code) {
    // The thread's states stay where they are while it lives: each is looked up once.
    auto& loop = Loop();
    auto& live = Live();
    ++loop.yields;
    if (loop.before_delivery && (loop.hook || live.observer || HasEventSource(0))) {
        auto before = loop.before_delivery;  // it may replace itself
        before();
    }
    const bool hooked = static_cast<bool>(loop.hook);
    if (hooked) {
        auto hook = loop.hook;  // the hook may replace itself
        hook();
    }
    if (FormObserver* observer = live.observer) observer->DeliverEvents(false);
    bool ran = false;
    // Only the actions queued before this yield: an action that posts another waits for the next one.
    for (std::size_t n = loop.actions.size(); n > 0 && !loop.actions.empty(); --n) {
        auto action = std::move(loop.actions.front());
        loop.actions.pop_front();
        RaiseEvent(action);
        ran = true;
    }
    ran = RunDueTimers() || ran;
    const bool changed = std::exchange(live.changed, false);
    if (FormObserver* observer = live.observer; observer && (after_code || hooked || ran || changed))
        observer->ModelChanged();
    return ran;
}

}  // namespace

bool Yield() {
    return Turn(true);
}

bool WaitForPerson() {
    FormObserver* observer = Live().observer;
    if (!observer) return false;
    observer->DeliverEvents(true);
    return true;
}

void SetFormObserver(FormObserver* observer) {
    Live().observer = observer;
}

FormObserver* CurrentFormObserver() {
    return Live().observer;
}

bool HasEventSource(std::uint32_t within_milliseconds) {
    const auto& loop = Loop();
    const auto& live = Live();
    if (live.shown_forms > 0 || !loop.actions.empty() || loop.hook) return true;
    if (live.timers.empty()) return false;
    const std::uint32_t now = platform::CurrentClock().TickCount();
    return std::any_of(live.timers.begin(), live.timers.end(),
                       [&](const Timer* timer) { return timer->DueWithin(now, within_milliseconds); });
}

void PostAction(std::function<void()> action) {
    Loop().actions.push_back(std::move(action));
}

std::size_t PendingActions() {
    return Loop().actions.size();
}

std::function<void()> SetBeforeDelivery(std::function<void()> pause) {
    return std::exchange(Loop().before_delivery, std::move(pause));
}

void SetYieldHook(std::function<void()> hook) {
    Loop().hook = std::move(hook);
}

std::uint64_t YieldCount() {
    return Loop().yields;
}

EventScope::EventScope() {
    ++Live().event_depth;
}

EventScope::~EventScope() {
    auto& loop = Live();
    // A handler nested in another (a person's action inside a modal form's wait) may have changed what
    // shows: the loop's next turn tells the front end, once the outer handler is through with the model.
    if (--loop.event_depth != 0) {
        loop.changed = true;
        return;
    }
    if (!loop.kept_alive.empty()) {
        auto kept = std::move(loop.kept_alive);
        loop.kept_alive.clear();
        kept.clear();  // may run destructors that touch the loop again
    }
    if (loop.observer) loop.observer->ModelChanged();
}

void KeepAlive(std::shared_ptr<void> object) {
    auto& loop = Live();
    if (loop.event_depth > 0) loop.kept_alive.push_back(std::move(object));
}

void RaiseEvent(const std::function<void()>& handler) {
    if (!handler) return;
    EventScope scope;
    handler();
}

namespace detail {

bool ModalTurn() {
    return Turn(false);
}

void TouchLoop() {
    Loop();
    Live();
}

void NoteFormShown(bool shown) {
    Live().shown_forms += shown ? 1 : -1;
}

void NoteFormShownTo(Form& form, bool shown) {
    auto& live = Live();
    if (!live.observer) return;
    if (shown) {
        live.observer->FormShown(form);
    } else {
        live.observer->FormHidden(form);
    }
}

void NoteFormDestroyed(Form& form) {
    if (FormObserver* observer = Live().observer) observer->FormDestroyed(form);
}

void NoteControlDestroyed(Control& control) {
    if (FormObserver* observer = Live().observer) observer->ControlDestroyed(control);
}

void RegisterTimer(Timer* timer) {
    Live().timers.push_back(timer);
}

void UnregisterTimer(Timer* timer) {
    auto& timers = Live().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

}  // namespace detail

}  // namespace qv::ui
