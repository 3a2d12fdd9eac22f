// The splash window around a request, drawn by a front end when the display allows.
#include "desktop/request_windows.h"

#include "platform/ui/form.h"
#include "windows/splash_window.h"

namespace qv::desktop {

RequestWindows::RequestWindows(const char* program, Boxes boxes) : front_end_(FrontEndOnDisplay(program, boxes)) {
    if (front_end_) windows::frmSplash::Default().Show();
}

RequestWindows::~RequestWindows() {
    if (front_end_ && ui::DefaultInstance<windows::frmSplash>::Exists()) windows::frmSplash::Default().Unload();
}

}  // namespace qv::desktop
