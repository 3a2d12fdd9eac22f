// Loads the desktop front end when a display is named and keeps the request's windows while they live.
#include "drawn_windows.h"

#include <fmt/core.h>

#include "platform/system/module_loader.h"

namespace qv::app {

DrawnWindows::DrawnWindows(desktop::Boxes boxes) {
    if (!desktop::DisplayAvailable()) return;
    static const auto loaded =
        platform::LoadModuleTable<desktop::DesktopModule>(desktop::kDesktopModuleFile, desktop::kDesktopModuleEntry);
    if (!loaded.table) {
        static const bool told = (fmt::print(stderr, "qvlink: no windows drawn: {}\n", loaded.failure), true);
        (void)told;
        return;
    }
    module_ = loaded.table;
    windows_ = module_->open_request_windows("qvlink", boxes);
}

DrawnWindows::~DrawnWindows() {
    if (windows_) module_->close_request_windows(windows_);
}

}  // namespace qv::app
