// Waits that keep the host's window alive: each turn hands control to the message loop, so window
// messages (and re-entrant calls) run in between. Time is the tick count of the thread's clock, safe
// across its wrap-around. Caller's thread.
#pragma once

#include <cstdint>

namespace qv::ui {
class Control;
}

namespace qv::foundation {

// Lets the message loop run, then sleeps `milliseconds` when the loop may have more to deliver by then
// (a window on screen, a queued action, a timer falling due within the pause). The pause only gives
// window messages their turn, so a headless thread with nothing due goes on at once.
void GFun_SleepEvents(std::int32_t milliseconds);

// One turn of a wait for time to pass or for something outside to change: lets the message loop run,
// then always sleeps `milliseconds`.
void WaitTurn(std::int32_t milliseconds);

// Repeats WaitTurn(1) until `seconds` have passed.
void Sub_WaitSeconds(float seconds);

// Busy wait of `milliseconds` without sleeping: yields and shows "緩衝處理中...(p %)" in `label`.
void GSub_WaitWithProgress(float milliseconds, ui::Control& label);

}  // namespace qv::foundation
