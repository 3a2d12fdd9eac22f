// The simple control kinds of the headless forms: labels, text boxes, check boxes, option buttons,
// command buttons, frames, pictures, progress bars, sliders, date pickers, tab strips, animations and
// timers. Setting a value from code raises the control's event at once, as on Windows. Controls belong
// to the thread of their form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace qv::ui {

class Label : public Control {
public:
    using Control::Control;
    int Alignment = 0;  // 0 left, 1 right, 2 centre
    bool AutoSize = false;
    int BackStyle = 1;  // 0 transparent, 1 opaque
    bool WordWrap = false;

protected:
    bool CaptionRaisesChange() const override { return true; }
};

class Frame : public Control {
public:
    using Control::Control;
    int BorderStyle = 1;
};

class CommandButton : public Control {
public:
    using Control::Control;
    bool Default = false;  // answers Enter
    bool Cancel = false;   // answers Esc
    // VB's `Value = True`: raises Click.
    void SetValue(bool value);
};

// Text box; `Text` changes raise Change, keys pass KeyPress (which may swallow them by setting 0).
class TextBox : public Control {
public:
    using Control::Control;
    const std::string& Text() const { return text_; }
    void SetText(std::string text);  // raises Change when the text differs
    // A user typing one key: KeyPress may change or swallow it (0); a kept printable key is inserted
    // at the selection, backspace (8) removes the character before it.
    void UserKey(int key_ascii);
    // Selection in characters (0-based start, as VB's SelStart).
    int SelStart = 0;
    int SelLength = 0;
    std::string SelText() const;
    bool Locked = false;
    int MaxLength = 0;  // 0 = no limit
    bool MultiLine = false;
    std::string PasswordChar;

    std::function<void(int& key_ascii)> KeyPress;

private:
    std::string text_;
};

// Check box: Value 0 unchecked, 1 checked, 2 grey; setting a different value raises Click.
class CheckBox : public Control {
public:
    using Control::Control;
    int Value() const { return value_; }
    void SetValue(int value);
    void UserClick() override;  // toggles between 0 and 1

private:
    int value_ = 0;
};

// Option button: options in the same container (frame, or the form) exclude each other. Setting True
// clears the others of its group and raises Click, also when it was already selected.
class OptionButton : public Control {
public:
    using Control::Control;
    bool Value() const { return value_; }
    void SetValue(bool value);
    void UserClick() override;

private:
    bool value_ = false;
};

class PictureBox : public Control {
public:
    using Control::Control;
    std::string Picture;  // path of the loaded picture; empty = none or the design picture
    bool AutoSize = false;
};

class Image : public Control {
public:
    using Control::Control;
    std::string Picture;
    bool Stretch = false;
};

// Progress bar: plain Value, Min and Max (single precision); it raises no events and never clamps.
class ProgressBar : public Control {
public:
    using Control::Control;
    float Value = 0;
    float Min = 0;
    float Max = 100;
};

// Slider: setting Value (clamped to Min..Max) raises Scroll and Change when it differs.
class Slider : public Control {
public:
    using Control::Control;
    long Value() const { return value_; }
    void SetValue(long value);
    long Min = 0;
    long Max = 10;
    long SmallChange = 1;
    long LargeChange = 5;
    long TickFrequency = 1;
    std::function<void()> Scroll;

private:
    long value_ = 0;
};

// Date picker: Value is a VB date serial (days since 1899-12-30); a different value raises Change.
class DatePicker : public Control {
public:
    using Control::Control;
    double Value() const { return value_; }
    void SetValue(double serial);
    double MinDate = -53688;   // 1753-01-01
    double MaxDate = 2958465;  // 9999-12-31
    std::string CustomFormat;

private:
    double value_ = 0;
};

// Tab strip (tabbed dialog): Tab is the current tab, 0-based. Setting another tab raises Click with the
// previous tab. Each page keeps the controls placed on it, which show only while their page is current.
class TabStrip : public Control {
public:
    struct TabPage {
        std::string caption;
        bool enabled = true;
        bool visible = true;
        std::vector<const Control*> members;  // the controls placed on the page, compared by address only
    };
    using Control::Control;
    int Tab() const { return tab_; }
    void SetTab(int tab);  // raises error 380 outside 0..Tabs-1
    int Tabs() const { return static_cast<int>(pages_.size()); }
    void SetTabs(int count);
    TabPage& Page(int tab);  // raises error 380 outside 0..Tabs-1
    // Puts `control` in the strip, on page `tab` (error 380 outside 0..Tabs-1).
    void PlaceOnPage(Control& control, int tab);
    // Whether `control`, held by the strip, shows with the current tab: it sits on the current page or on
    // none of the pages.
    bool ShowsWithCurrentTab(const Control& control) const;
    std::function<void(int previous_tab)> TabClick;

private:
    std::vector<TabPage> pages_{1};
    int tab_ = 0;
};

// Animation: Open a clip file, Play, Stop, Close. Headless: it only keeps the state.
class Animation : public Control {
public:
    using Control::Control;
    // Opens `path`; raises error 53 (file not found) when there is no such file.
    void Open(const std::string& path);
    void Play();
    void Stop() { playing_ = false; }
    void Close();
    const std::string& FileName() const { return file_; }
    bool Playing() const { return playing_; }
    bool AutoPlay = false;
    bool Center = false;
    int BackStyle = 0;

private:
    std::string file_;
    bool playing_ = false;
};

// Timer: raises Timer every Interval milliseconds of the clock's tick count while enabled, its form
// is loaded and the thread yields. Interval 0 stops it; setting an interval restarts the count.
class Timer : public Control {
public:
    Timer(Form* form, std::string name, int index = -1);
    ~Timer() override;
    long Interval() const { return interval_; }
    void SetInterval(long milliseconds);
    // Raises the Timer event when the timer runs; what a due tick does. Returns true when it fired.
    bool Tick();
    // Called by the message loop: fires when the interval has elapsed at `now`.
    bool TickIfDue(std::uint32_t now);
    std::function<void()> TimerEvent;
    // Enabled, with an interval, on a loaded form (or none).
    bool Running() const;
    // Whether the timer runs and its interval will have elapsed `milliseconds` after `now`.
    bool DueWithin(std::uint32_t now, std::uint32_t milliseconds) const;

private:
    long interval_ = 0;
    std::uint32_t started_ = 0;
    bool was_enabled_ = true;
    bool in_handler_ = false;
};

}  // namespace qv::ui
