// A person's keyboard and mouse through the X server: key presses and clicks made with the XTest
// extension on the test's own display connection, so that they reach Qt as events of the server (to the
// window holding the X input focus, to the window under the pointer), and a window manager's close
// request. Xvfb runs no window manager, so Activate gives a window the input focus as one would. Each
// call flushes what it sent; the test then lets Qt deliver its events until the widgets show the effect.
#pragma once

#include <string>
#include <string_view>

#include <QPoint>
#include <QWidget>

struct _XDisplay;

namespace qv::desktop::testing {

class XInput {
public:
    XInput();  // opens $DISPLAY; fails the test when it cannot
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // Raises `widget`'s window and gives it the X input focus, then waits until Qt takes it as active.
    void Activate(QWidget* widget);
    // Moves the pointer to `at` inside `widget` (its middle by default) and clicks the left button.
    void Click(QWidget* widget, QPoint at = {-1, -1});
    // Presses and releases the key of each character of `text` (Shift where the character needs it).
    void Type(std::string_view text);
    // Presses and releases the key X calls `key_name` ("Tab", "Up", "Return", "a"), with Control held
    // when `with_control`.
    void Press(const std::string& key_name, bool with_control = false);
    // Sends `window` the window manager's close request (WM_DELETE_WINDOW), as its close button does.
    void RequestClose(QWidget* window);

private:
    void Key(unsigned long keysym);

    _XDisplay* display_ = nullptr;
};

}  // namespace qv::desktop::testing
