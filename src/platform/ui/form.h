// A headless form: loads on the first touch of a control or when shown (running Form_Load), shows
// modeless or modal, and unloads (running Form_QueryUnload and Form_Unload). Each form kind has one
// default instance per thread (DefaultInstance below); unloading drops it, so the next touch builds a
// fresh form. A form and its controls belong to the thread that made them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/system/thread_state.h"
#include "platform/ui/control.h"
#include "platform/ui/message_loop.h"

namespace qv::ui {

// How a form is being closed (VB's QueryUnload modes).
enum class UnloadMode { kFormControlMenu = 0, kFormCode = 1 };

class Form {
public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }

    // Loads the form when it is not loaded: runs Form_Load once.
    void Load();
    bool IsLoaded() const { return loaded_; }
    // Shows the form, loading it first. Modeless returns at once. Modal runs the message loop until the
    // form is hidden or unloaded; when nothing is left to deliver, a front end waits for the person,
    // and headless the form is closed with its close button, as a user who walks away would leave it (a
    // form that refuses that close is hidden instead), so the caller always gets control back.
    void Show(bool modal = false);
    void Hide();
    bool Visible() const { return visible_; }
    // Brings a shown form to the front (Form_Activate runs when the form becomes the active one).
    void ZOrder();
    // Unloads the form: Form_QueryUnload and Form_Unload may cancel; otherwise the form is hidden, marked
    // unloaded and its default instance released. Returns false when a handler cancelled.
    bool Unload(UnloadMode mode = UnloadMode::kFormCode);
    // What the window's close button does. A disabled form takes no input from the person, its close
    // button included: while the form's own work has disabled it, the close is refused.
    void UserClose() {
        if (Enabled) Unload(UnloadMode::kFormControlMenu);
    }

    // The control with the focus, or null.
    Control* ActiveControl() const { return active_control_; }

    // Form properties the system sets (twips, RGB numbers, icon file path).
    std::string Caption;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    long BackColor = 0xFFFFFF;
    bool Enabled = true;
    std::string Icon;  // path of the loaded icon file; empty = the design icon

    // Every control of the form, in the order they were made.
    const std::vector<Control*>& Controls() const { return controls_; }

protected:
    // Returns `control` after loading the form: what the first touch of a control does.
    template <class C>
    C& Touch(C& control) {
        Load();
        return control;
    }

    // Runs once when the default instance is made (the constructor cannot run virtual handlers).
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(int& /*cancel*/, UnloadMode /*mode*/) {}
    virtual void Form_Unload(int& /*cancel*/) {}

private:
    friend class Control;
    template <class F>
    friend class DefaultInstance;
    void Adopt(Control* control) { controls_.push_back(control); }
    void Forget(Control* control);
    void SetActiveControl(Control* control) { active_control_ = control; }
    // Changes visible_ and tells the message loop how many forms are on screen.
    void SetVisible(bool visible);

    std::string name_;
    bool loaded_ = false;
    bool loading_ = false;
    bool visible_ = false;
    bool activated_ = false;
    std::vector<Control*> controls_;
    Control* active_control_ = nullptr;
    std::function<void()> release_;  // drops the default instance
};

// The default instance of form kind F on this thread: Get() makes it on first use (running
// Form_Initialize) without loading it; Unload releases it.
template <class F>
class DefaultInstance {
public:
    static F& Get() {
        auto& slot = Slot();
        if (!slot) {
            RegisterThreadStateReset(typeid(F), [] { Slot().reset(); });
            slot = std::make_shared<F>();
            slot->release_ = [] { Release(); };
            static_cast<Form&>(*slot).Form_Initialize();
        }
        return *slot;
    }
    static bool Exists() { return static_cast<bool>(Slot()); }
    // Drops the instance; a handler still running on it keeps it alive until it returns.
    static void Release() {
        auto& slot = Slot();
        if (slot) KeepAlive(std::move(slot));
        slot.reset();
    }

private:
    static std::shared_ptr<F>& Slot() {
        detail::TouchLoop();
        thread_local std::shared_ptr<F> slot;
        return slot;
    }
};

}  // namespace qv::ui
