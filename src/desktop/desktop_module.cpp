// The entry of libqvlink_desktop.so: the request windows made and deleted for a host program that loaded it.
#include "desktop/desktop_module.h"

#include <memory>

#include "desktop/request_windows.h"

namespace qv::desktop {
namespace {

void* OpenRequestWindows(const char* program, Boxes boxes) {
    auto windows = std::make_unique<RequestWindows>(program, boxes);
    return windows->Drawing() ? windows.release() : nullptr;
}

void CloseRequestWindows(void* windows) {
    delete static_cast<RequestWindows*>(windows);
}

}  // namespace
}  // namespace qv::desktop

extern "C" __attribute__((visibility("default"))) const qv::desktop::DesktopModule* qvlink_desktop_module() {
    static const qv::desktop::DesktopModule module{&qv::desktop::OpenRequestWindows, &qv::desktop::CloseRequestWindows};
    return &module;
}
