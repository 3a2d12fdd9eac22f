// The common part of every control: registration with its form, caption, placement and focus.
#include "platform/ui/control.h"

#include "platform/ui/form.h"
#include "platform/ui/form_observer.h"
#include "platform/ui/message_loop.h"

namespace qv::ui {

Control::Control(Form* form, std::string name, int index) : form_(form), name_(std::move(name)), index_(index) {
    if (form_) form_->Adopt(this);
}

Control::~Control() {
    detail::NoteControlDestroyed(*this);
    if (form_) form_->Forget(this);
}

void Control::SetCaption(std::string caption) {
    const bool changed = caption != caption_;
    caption_ = std::move(caption);
    if (changed && CaptionRaisesChange()) Raise(Change);
}

void Control::Move(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void Control::SetFocus() {
    if (!form_) return;
    Control* previous = form_->ActiveControl();
    if (previous == this) return;
    form_->SetActiveControl(this);
    if (previous) previous->Raise(previous->LostFocus);
    Raise(GotFocus);
}

bool Control::HasFocus() const {
    return form_ && form_->ActiveControl() == this;
}

void Control::UserClick() {
    if (!Enabled || !Visible) return;
    Raise(Click);
}

void Control::Raise(const std::function<void()>& handler) const {
    RaiseEvent(handler);
}

}  // namespace qv::ui
