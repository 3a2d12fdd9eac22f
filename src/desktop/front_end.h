// The desktop front end: draws every form the control model shows on this thread as a Qt window and
// answers the model's message boxes and input boxes with Qt dialogs. Made once by a host program with a
// display; while it lives, the thread's forms are drawn, its prompter is the dialogs' and its message
// loop (Yield, a modal form's wait) delivers Qt's events. The model tells it what changed; it redraws
// at most every few hundredths of a second while the model works, and at once before it waits for the
// person; while nothing changes it waits for Qt's events and draws nothing. Qt's GUI thread only, the
// thread that made it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QElapsedTimer>
#include <QTimer>

#include "desktop/desktop_module.h"
#include "desktop/form_window.h"
#include "platform/ui/form_observer.h"

class QApplication;

namespace qv::desktop {

class FrontEnd : public ui::FormObserver {
public:
    // Makes the Qt application when the program has none yet, and installs the front end (and, with
    // kDialogs, its prompter) on this thread.
    FrontEnd(int& argc, char** argv, Boxes boxes = Boxes::kDialogs);
    ~FrontEnd() override;
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The window of `form`, or null when it was never shown.
    FormWindow* WindowOf(const ui::Form& form) const;
    // Redraws every window from the model now.
    void Sync();
    // How many redraws were made since the front end began (a redraw happens only after the model
    // changed; a person who does nothing causes none).
    std::uint64_t SyncCount() const { return syncs_; }

    void FormShown(ui::Form& form) override;
    void FormHidden(ui::Form& form) override;
    void FormDestroyed(ui::Form& form) override;
    void ControlDestroyed(ui::Control& control) override;
    void ModelChanged() override;
    void DeliverEvents(bool wait) override;

private:
    std::unique_ptr<QApplication> application_;
    Boxes boxes_;
    std::map<const ui::Form*, std::unique_ptr<FormWindow>> windows_;
    QElapsedTimer since_sync_;
    QElapsedTimer since_delivery_;  // since Qt's events were last taken
    QTimer late_sync_;              // draws what changed after the last redraw once the model is quiet
    bool dirty_ = false;
    bool syncing_ = false;
    std::uint64_t syncs_ = 0;
};

// A front end for program `program` on the display the environment names, or null when there is none
// that Qt can reach: the program then stays headless. Qt's application is made here when the program
// has none; unless QT_QPA_PLATFORM says otherwise, a display that cannot be opened leaves Qt on its
// offscreen platform, which counts as none.
std::unique_ptr<FrontEnd> FrontEndOnDisplay(const char* program, Boxes boxes);

}  // namespace qv::desktop
