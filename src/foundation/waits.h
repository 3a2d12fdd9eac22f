// Waits that keep the host's window alive: each turn hands control to the message loop, so window
// messages (and re-entrant calls) run in between. Time is the tick count of the thread's clock, safe
// across its wrap-around. Caller's thread.
#pragma once

#include <cstdint>

namespace qv::ui {
class Control;
}

namespace qv::foundation {

// Lets the message loop run, then sleeps `milliseconds`.
void GFun_SleepEvents(std::int32_t milliseconds);

// Repeats GFun_SleepEvents(1) until `seconds` have passed.
void Sub_WaitSeconds(float seconds);

// Busy wait of `milliseconds` without sleeping: yields and shows "緩衝處理中...(p %)" in `label`.
void GSub_WaitWithProgress(float milliseconds, ui::Control& label);

}  // namespace qv::foundation
