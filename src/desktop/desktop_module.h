// What a host program needs of the desktop front end before it loads Qt: whether the environment names a
// display, and the table of functions the shared object libqvlink_desktop.so hands out. A host loads that
// object only when a display is named, so that a program run without one starts without Qt and the
// libraries under it. Program's thread.
#pragma once

#include <cstdlib>

namespace qv::desktop {

inline constexpr const char* kDesktopModuleFile = "libqvlink_desktop.so";
inline constexpr const char* kDesktopModuleEntry = "qvlink_desktop_module";

// Whether a display is there to draw on (an X or Wayland display named in the environment).
inline bool DisplayAvailable() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Who answers the model's message boxes and input boxes while the front end draws the forms: its
// dialogs, or the prompter the host has installed (a request run from a script never waits for a click).
enum class Boxes { kDialogs, kHostPrompter };

// The functions of libqvlink_desktop.so, handed out by its entry `extern "C" const DesktopModule*
// qvlink_desktop_module()`.
struct DesktopModule {
    // The windows around a request (RequestWindows) for program `program`, or null when no display can
    // be opened; the host deletes them with close_request_windows.
    void* (*open_request_windows)(const char* program, Boxes boxes);
    void (*close_request_windows)(void* windows);
};

}  // namespace qv::desktop
