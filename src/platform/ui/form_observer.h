// What a front end that draws the forms hears from the control model, and how the model's message loop
// lets it deliver the person's clicks and keys. The model tells; the front end reads the forms and
// controls it is told about and never polls them. One observer per thread, the thread of the forms it
// draws; none by default, which leaves every form headless.
#pragma once

namespace qv::ui {

class Control;
class Form;

class FormObserver {
public:
    virtual ~FormObserver() = default;
    // A form came on screen, or left it (hidden or unloaded).
    virtual void FormShown(Form& form) = 0;
    virtual void FormHidden(Form& form) = 0;
    // A form or a control is being destroyed: the front end forgets it.
    virtual void FormDestroyed(Form& form) = 0;
    virtual void ControlDestroyed(Control& control) = 0;
    // What shows may have changed: an outermost event handler returned, the thread's own code yielded
    // (DoEvents in a long operation), or a turn of a modal form's wait ran an action, a timer or a
    // handler. A modal form that only waits for the person tells nothing, so an idle window costs nothing.
    virtual void ModelChanged() = 0;
    // Delivers the toolkit's pending events; with `wait`, first waits until at least one comes.
    virtual void DeliverEvents(bool wait) = 0;
};

// Installs this thread's observer (null removes it). The observer outlives its installation.
void SetFormObserver(FormObserver* observer);
FormObserver* CurrentFormObserver();

// What a modal form does when nothing is left to deliver: with a front end that draws the forms, it
// draws what changed, then waits for the person's next action (blocking, no work meanwhile) and returns
// true; headless, it returns false at once.
bool WaitForPerson();

namespace detail {
// Forms and controls report their coming on screen, leaving it and their end to the thread's observer.
void NoteFormShownTo(Form& form, bool shown);
void NoteFormDestroyed(Form& form);
void NoteControlDestroyed(Control& control);
}  // namespace detail

}  // namespace qv::ui
