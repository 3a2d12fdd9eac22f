// Loading, showing and unloading a headless form.
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/form_observer.h"

namespace qv::ui {

Form::Form(std::string name) : name_(std::move(name)) {}

Form::~Form() {
    SetVisible(false);
    detail::NoteFormDestroyed(*this);
    // Controls are members of the derived form and are gone already; nothing to forget.
    controls_.clear();
}

void Form::Forget(Control* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (active_control_ == control) active_control_ = nullptr;
}

void Form::Load() {
    if (loaded_ || loading_) return;
    loading_ = true;
    EventScope scope;
    Form_Load();
    loading_ = false;
    loaded_ = true;
}

void Form::Show(bool modal) {
    EventScope scope;  // the form may unload itself while showing
    Load();
    if (!loaded_ && !loading_) return;  // a Form_Load may show its own form
    const bool was_visible = visible_;
    SetVisible(true);
    if (!was_visible || !activated_) {
        activated_ = true;
        Form_Activate();
    }
    if (!modal) return;
    while ((loaded_ || loading_) && visible_) {
        if (detail::ModalTurn() || !visible_ || PendingActions() > 0 || WaitForPerson()) continue;
        UserClose();
        // A form that refuses its close button with nobody left to answer it would wait forever.
        if (visible_) Hide();
    }
}

void Form::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    detail::NoteFormShown(visible);
    detail::NoteFormShownTo(*this, visible);
}

void Form::Hide() {
    Load();
    SetVisible(false);
    activated_ = false;
}

void Form::ZOrder() {
    if (visible_ && !activated_) {
        activated_ = true;
        EventScope scope;
        Form_Activate();
    }
}

bool Form::Unload(UnloadMode mode) {
    EventScope scope;  // keeps this form alive until the end of this call
    if (!loaded_ && !loading_) {
        // An instance that was never loaded is simply released; one still loading (its Form_Load shows it
        // and yields) asks its handlers like a loaded one.
        if (release_) release_();
        return true;
    }
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel != 0) return false;
    Form_Unload(cancel);
    if (cancel != 0) return false;
    SetVisible(false);
    activated_ = false;
    loaded_ = false;
    if (release_) release_();
    return true;
}

}  // namespace qv::ui
