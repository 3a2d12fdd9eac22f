// The library's windows drawn on a display while the host program runs a request: the desktop front end
// (libqvlink_desktop.so, with Qt under it) is loaded only when the environment names a display, so a
// command run without one starts without it. Program's thread.
#pragma once

#include "desktop/desktop_module.h"

namespace qv::app {

class DrawnWindows {
public:
    // Draws the splash window, then every form the request shows, when a display is named and can be
    // opened; `boxes` says who answers the message boxes meanwhile. Otherwise the request runs headless.
    explicit DrawnWindows(desktop::Boxes boxes);
    ~DrawnWindows();
    DrawnWindows(const DrawnWindows&) = delete;
    DrawnWindows& operator=(const DrawnWindows&) = delete;

    // Whether a display took the windows.
    bool Drawing() const { return windows_ != nullptr; }

private:
    const desktop::DesktopModule* module_ = nullptr;
    void* windows_ = nullptr;
};

}  // namespace qv::app
