#include "x_input.h"

#include <gtest/gtest.h>

#include <QTest>

// The X headers come last: their macros (None, KeyPress, FocusIn...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qv::desktop::testing {

XInput::XInput() : display_(XOpenDisplay(nullptr)) {
    EXPECT_NE(display_, nullptr) << "the test's X display cannot be opened";
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        ADD_FAILURE() << "the X server has no XTest extension";
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XInput::~XInput() {
    if (display_) XCloseDisplay(display_);
}

void XInput::Activate(QWidget* widget) {
    if (!display_) return;
    QWidget* window = widget->window();
    const auto id = static_cast<Window>(window->winId());
    XRaiseWindow(display_, id);
    XSetInputFocus(display_, id, RevertToParent, CurrentTime);
    XSync(display_, False);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
}

void XInput::Click(QWidget* widget, QPoint at) {
    if (!display_) return;
    if (at == QPoint(-1, -1)) at = widget->rect().center();
    const QPoint on_screen = widget->mapToGlobal(at);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), on_screen.x(), on_screen.y(), CurrentTime);
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XFlush(display_);
}

void XInput::Type(std::string_view text) {
    if (!display_) return;
    // A printable ASCII character's keysym is its code.
    for (const char c : text) Key(static_cast<KeySym>(static_cast<unsigned char>(c)));
    XFlush(display_);
}

void XInput::Press(const std::string& key_name, bool with_control) {
    if (!display_) return;
    const KeySym keysym = XStringToKeysym(key_name.c_str());
    EXPECT_NE(keysym, static_cast<KeySym>(NoSymbol)) << key_name;
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    if (with_control) XTestFakeKeyEvent(display_, control, True, CurrentTime);
    Key(keysym);
    if (with_control) XTestFakeKeyEvent(display_, control, False, CurrentTime);
    XFlush(display_);
}

void XInput::RequestClose(QWidget* window) {
    if (!display_) return;
    const auto id = static_cast<Window>(window->winId());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, id, False, NoEventMask, &event);
    XFlush(display_);
}

void XInput::Key(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    EXPECT_NE(code, 0) << "no key gives keysym " << keysym;
    if (code == 0) return;
    // A symbol that is not on the key's first level ('?', ':') is typed with Shift.
    const bool with_shift = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    if (with_shift) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (with_shift) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
}

}  // namespace qv::desktop::testing
