// Values and events of the simple control kinds.
#include "platform/ui/controls.h"

#include <algorithm>
#include <filesystem>

#include "platform/system/clock.h"
#include "platform/ui/control_errors.h"
#include "platform/ui/form.h"
#include "platform/ui/key_edit.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::ui {
namespace {

// Byte offset of character `chars` of a UTF-8 text, clamped to its end.
std::size_t ByteOffset(const std::string& text, int chars) {
    return vb::utf8::ByteOffset(text, static_cast<std::size_t>(std::max(chars, 0)));
}

}  // namespace

void CommandButton::SetValue(bool value) {
    if (value) Raise(Click);
}

void TextBox::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    SelStart = 0;
    SelLength = 0;
    Raise(Change);
}

std::string TextBox::SelText() const {
    const std::size_t from = ByteOffset(text_, SelStart);
    const std::size_t to = ByteOffset(text_, SelStart + SelLength);
    return text_.substr(from, to - from);
}

void TextBox::UserKey(int key_ascii) {
    if (!Enabled) return;
    EventScope scope;  // the handlers may unload the form that owns this box
    if (KeyPress) KeyPress(key_ascii);
    if (key_ascii == 0 || Locked) return;
    std::optional<KeyEdit> edit = EditByKey(text_, SelStart, SelLength, key_ascii);
    if (!edit) return;
    SetText(std::move(edit->text));
    SelStart = edit->caret;
    SelLength = 0;
}

void CheckBox::SetValue(int value) {
    if (value < 0 || value > 2) RaiseControlError(380);
    if (value == value_) return;
    value_ = value;
    Raise(Click);
}

void CheckBox::UserClick() {
    if (!Enabled || !Visible) return;
    SetValue(value_ == 1 ? 0 : 1);
}

void OptionButton::SetValue(bool value) {
    if (!value) {
        value_ = false;
        return;
    }
    if (Form* form = Parent()) {
        for (Control* other : form->Controls()) {
            auto* option = dynamic_cast<OptionButton*>(other);
            if (option && option != this && option->Container == Container) option->value_ = false;
        }
    }
    value_ = true;
    Raise(Click);
}

void OptionButton::UserClick() {
    if (!Enabled || !Visible) return;
    SetValue(true);
}

void Slider::SetValue(long value) {
    value = std::clamp(value, std::min(Min, Max), std::max(Min, Max));
    if (value == value_) return;
    value_ = value;
    Raise(Scroll);
    Raise(Change);
}

void DatePicker::SetValue(double serial) {
    if (serial < MinDate || serial > MaxDate + 1) RaiseControlError(380);
    if (serial == value_) return;
    value_ = serial;
    Raise(Change);
}

void TabStrip::SetTab(int tab) {
    if (tab < 0 || tab >= Tabs()) RaiseControlError(380);
    if (tab == tab_) return;
    const int previous = tab_;
    tab_ = tab;
    if (TabClick) {
        EventScope scope;
        TabClick(previous);
    }
}

void TabStrip::SetTabs(int count) {
    if (count < 1) RaiseControlError(380);
    pages_.resize(static_cast<std::size_t>(count));
    tab_ = std::min(tab_, count - 1);
}

TabStrip::TabPage& TabStrip::Page(int tab) {
    if (tab < 0 || tab >= Tabs()) RaiseControlError(380);
    return pages_[static_cast<std::size_t>(tab)];
}

void TabStrip::PlaceOnPage(Control& control, int tab) {
    Page(tab).members.push_back(&control);
    control.Container = this;
}

bool TabStrip::ShowsWithCurrentTab(const Control& control) const {
    const auto on = [&control](const TabPage& page) {
        return std::find(page.members.begin(), page.members.end(), &control) != page.members.end();
    };
    return on(pages_[static_cast<std::size_t>(tab_)]) || std::none_of(pages_.begin(), pages_.end(), on);
}

void Animation::Open(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) vb::Raise(53);
    file_ = path;
    playing_ = AutoPlay;
}

void Animation::Play() {
    if (file_.empty()) vb::Raise(5);
    playing_ = true;
}

void Animation::Close() {
    file_.clear();
    playing_ = false;
}

Timer::Timer(Form* form, std::string name, int index) : Control(form, std::move(name), index) {
    started_ = platform::CurrentClock().TickCount();
    detail::RegisterTimer(this);
}

Timer::~Timer() {
    detail::UnregisterTimer(this);
}

void Timer::SetInterval(long milliseconds) {
    if (milliseconds < 0 || milliseconds > 65535) RaiseControlError(380);
    interval_ = milliseconds;
    started_ = platform::CurrentClock().TickCount();
}

bool Timer::Running() const {
    const Form* form = Parent();
    return Enabled && interval_ > 0 && (!form || form->IsLoaded());
}

bool Timer::DueWithin(std::uint32_t now, std::uint32_t milliseconds) const {
    if (!Running() || in_handler_) return false;
    // A timer enabled since the loop last looked starts counting at the loop's next look.
    const std::uint64_t elapsed = Enabled && !was_enabled_ ? 0 : now - started_;
    return elapsed + milliseconds >= static_cast<std::uint64_t>(interval_);
}

bool Timer::Tick() {
    if (!Running() || in_handler_) return false;
    EventScope scope;    // the handler may unload the form that owns this timer
    in_handler_ = true;  // a tick never interrupts its own handler
    Raise(TimerEvent);
    in_handler_ = false;
    return true;
}

bool Timer::TickIfDue(std::uint32_t now) {
    if (Enabled && !was_enabled_) started_ = now;  // enabling restarts the count
    was_enabled_ = Enabled;
    if (!Running() || in_handler_) return false;
    if (now - started_ < static_cast<std::uint32_t>(interval_)) return false;
    started_ = now;
    return Tick();
}

}  // namespace qv::ui
