// The windows a host program shows on a display while it runs requests of the library: the splash
// window while a request is prepared (the preparation unloads it once it has connected), then every
// form the request shows, such as a back-test's progress window and the wait window of a save. Without
// a display that Qt can reach, nothing is drawn and the requests run headless. Program's thread.
#pragma once

#include <memory>

#include "desktop/front_end.h"

namespace qv::desktop {

class RequestWindows {
public:
    // Draws on the display the environment names, if any, for program `program`; `boxes` says who
    // answers the message boxes meanwhile. The splash window shows at once.
    RequestWindows(const char* program, Boxes boxes);
    // Unloads the splash window when no preparation did (one that connected to a given server keeps it).
    ~RequestWindows();
    RequestWindows(const RequestWindows&) = delete;
    RequestWindows& operator=(const RequestWindows&) = delete;

    // Whether a display took the windows.
    bool Drawing() const { return front_end_ != nullptr; }
    // The front end drawing them; null when headless.
    FrontEnd* Screen() const { return front_end_.get(); }

private:
    std::unique_ptr<FrontEnd> front_end_;
};

}  // namespace qv::desktop
