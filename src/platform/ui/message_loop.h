// The headless message loop: Yield() stands for DoEvents. It runs the actions queued on this thread
// (clicks and keys a test or a front end posts), then the timers whose interval has elapsed on the
// clock's tick count. Everything here is per thread: each client thread has its own queue and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace qv::ui {

class Timer;

// DoEvents: runs the yield hook, every action queued before this call, then every due timer.
// Returns true when it ran at least one queued action or timer tick.
bool Yield();

// True when a turn of this thread's message loop may have something to deliver within
// `within_milliseconds` from now (by default: at any time): a form on screen, a queued action, a yield
// hook or a running timer that falls due by then. A headless, idle thread has none, so a pause made only
// to let window messages through has no reason to wait there.
bool HasEventSource(std::uint32_t within_milliseconds = std::numeric_limits<std::uint32_t>::max());

// Queues an action for the next Yield() of this thread (what a user's click or key would be).
void PostAction(std::function<void()> action);
// Number of actions waiting for a Yield().
std::size_t PendingActions();

// A function Yield() runs before it delivers anything (the yield hook, a front end's events, a queued
// action or a due timer), never when it has nothing to deliver: a read snapshot ends there, so what a yield
// runs reads the database as it is. Empty to remove; answers the function it replaces.
std::function<void()> SetBeforeDelivery(std::function<void()> pause);

// A function run at the start of every Yield() of this thread (empty to remove). Tests use it to act
// at a chosen moment of a long operation, e.g. to click a cancel button at the third yield.
void SetYieldHook(std::function<void()> hook);
// Number of Yield() calls made on this thread since its state was last reset.
std::uint64_t YieldCount();

// Event nesting: while an event handler runs, a form that unloads itself is kept alive until the
// outermost handler has returned. EventScope marks a handler's run; KeepAlive parks an object.
class EventScope {
public:
    EventScope();
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};
void KeepAlive(std::shared_ptr<void> object);
// Runs `handler` (when set) inside an EventScope.
void RaiseEvent(const std::function<void()>& handler);

namespace detail {
// Forms report when they come on screen (true) and leave it (false).
void NoteFormShown(bool shown);
// Timers register themselves on the thread that made them.
void RegisterTimer(Timer* timer);
void UnregisterTimer(Timer* timer);
// One turn of a modal form's wait: Yield() for a loop that ran no code of its own since its last turn, so
// only what the turn delivers tells the front end that the model changed.
bool ModalTurn();
// Makes this thread's loop state now, so that per-thread objects made later (form instances) are
// destroyed before it at thread exit.
void TouchLoop();
}  // namespace detail

}  // namespace qv::ui
