// The screen's mouse pointer (the wait cursor), the clipboard, and the two small control helpers every
// progress display uses. The mouse pointer is per thread; the clipboard is one text buffer shared by
// the whole process, as the system clipboard is, and guarded by a lock.
#pragma once

#include <string>

namespace qv::ui {

class Control;
class ProgressBar;

// Screen.MousePointer: 0 default, 11 hourglass.
enum MousePointer : int { kDefaultPointer = 0, kHourglass = 11 };
int ScreenMousePointer();
void SetScreenMousePointer(int pointer);

// Sets the hourglass for the life of the object and puts back the pointer it found.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    int previous_;
};

// Clipboard.Clear, SetText, GetText.
void ClipboardClear();
void ClipboardSetText(const std::string& text);
std::string ClipboardGetText();

// Yields, sets the control's caption, yields again: how a progress text becomes visible at once.
void SetCaptionDoEvents(Control& control, const std::string& caption);
// When the bar's value is below its maximum: adds 1 and yields; otherwise nothing.
void StepProgressBar(ProgressBar& bar);

}  // namespace qv::ui
