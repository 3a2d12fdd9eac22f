#include "foundation/waits.h"

#include <cmath>

#include "platform/system/ticks.h"
#include "platform/ui/control.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"

namespace qv::foundation {

void GFun_SleepEvents(std::int32_t milliseconds) {
    ui::Yield();
    if (milliseconds > 0 && ui::HasEventSource(static_cast<std::uint32_t>(milliseconds))) platform::Sleep(milliseconds);
}

void WaitTurn(std::int32_t milliseconds) {
    ui::Yield();
    platform::Sleep(milliseconds);
}

void Sub_WaitSeconds(float seconds) {
    const std::uint32_t start = platform::TickCount();
    const double span = static_cast<double>(seconds) * 1000.0;
    while (platform::TicksElapsed(start, platform::TickCount()) <= span) WaitTurn(1);
}

void GSub_WaitWithProgress(float milliseconds, ui::Control& label) {
    const std::uint32_t start = platform::TickCount();
    for (;;) {
        const std::uint32_t elapsed = platform::TicksElapsed(start, platform::TickCount());
        if (elapsed >= milliseconds) return;
        ui::Yield();
        const double percent = std::nearbyint(elapsed * 100.0 / milliseconds);
        label.SetCaption("緩衝處理中...(" + vb::NumberText(percent) + " %)");
    }
}

}  // namespace qv::foundation
