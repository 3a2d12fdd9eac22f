// The front end's windows, its redraws and its turn of Qt's event loop.
#include "desktop/front_end.h"

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include "desktop/control_view.h"
#include "desktop/dialog_prompter.h"
#include "platform/ui/prompter.h"

namespace qv::desktop {
namespace {

// Redraws while the model works come at most this often (milliseconds).
constexpr int kRedrawInterval = 40;
// While the model works it yields very often (two dozen times for each day of a back-test); Qt's events
// are taken at most this often then (milliseconds), which keeps a click prompt and each yield cheap.
constexpr int kDeliveryInterval = 10;

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt's own lines while it opens the display (a display that cannot be opened, a plugin that cannot load,
// the folders of the session): the host says in its own words what it does without a display.
void WithoutOpeningLines(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

FrontEnd::FrontEnd(int& argc, char** argv, Boxes boxes) : boxes_(boxes) {
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the model decides when the program ends
    late_sync_.setSingleShot(true);
    QObject::connect(&late_sync_, &QTimer::timeout, [this] {
        if (dirty_) Sync();
    });
    since_sync_.start();
    since_delivery_.start();
    // The model hears where the person puts the focus: its GotFocus handlers run (a number box selects
    // its whole text there).
    QObject::connect(qApp, &QApplication::focusChanged, &late_sync_, [this](QWidget*, QWidget* now) {
        if (!now) return;
        for (auto& [form, window] : windows_) {
            if (!window->isAncestorOf(now)) continue;
            window->FocusArrived(now);
            return;  // the handlers may have ended windows
        }
    });
    ui::SetFormObserver(this);
    if (boxes_ == Boxes::kDialogs) ui::SetPrompter(std::make_shared<DialogPrompter>());
}

FrontEnd::~FrontEnd() {
    if (boxes_ == Boxes::kDialogs) ui::SetPrompter(nullptr);
    ui::SetFormObserver(nullptr);
    windows_.clear();
    DeleteRetired();
}

FormWindow* FrontEnd::WindowOf(const ui::Form& form) const {
    auto found = windows_.find(&form);
    return found == windows_.end() ? nullptr : found->second.get();
}

void FrontEnd::Sync() {
    if (syncing_) return;  // a redraw never nests in another
    syncing_ = true;
    ++syncs_;
    dirty_ = false;
    late_sync_.stop();
    for (auto& [form, window] : windows_) {
        if (form->Visible()) window->Sync();
    }
    since_sync_.restart();
    syncing_ = false;
}

void FrontEnd::FormShown(ui::Form& form) {
    auto& window = windows_[&form];
    if (!window) window = std::make_unique<FormWindow>(form);
    window->Sync();
    window->show();
    window->raise();
    window->activateWindow();
    window->FocusFirstControl();
}

void FrontEnd::FormHidden(ui::Form& form) {
    if (FormWindow* window = WindowOf(form)) window->hide();
}

void FrontEnd::FormDestroyed(ui::Form& form) {
    auto found = windows_.find(&form);
    if (found == windows_.end()) return;
    FormWindow* window = found->second.release();
    windows_.erase(found);
    Retire(window);
}

void FrontEnd::ControlDestroyed(ui::Control& control) {
    if (!control.Parent()) return;
    if (FormWindow* window = WindowOf(*control.Parent())) window->ForgetControl(control);
}

void FrontEnd::ModelChanged() {
    dirty_ = true;
    if (since_sync_.elapsed() >= kRedrawInterval) {
        Sync();
    } else if (!late_sync_.isActive()) {
        late_sync_.start(kRedrawInterval);
    }
}

std::unique_ptr<FrontEnd> FrontEndOnDisplay(const char* program, Boxes boxes) {
    if (!DisplayAvailable()) return nullptr;
    // Qt keeps the arguments for the application's life: they live as long as the program.
    static std::string name;
    static char platform_option[] = "-platform";
    static char x_platforms[] = "xcb;offscreen";  // the first that opens its display
    static char wayland_platforms[] = "wayland;offscreen";
    static char* argv[4];
    static int argc;
    name = program;
    argc = 0;
    argv[argc++] = name.data();
    if (!Set("QT_QPA_PLATFORM")) {
        argv[argc++] = platform_option;
        argv[argc++] = Set("DISPLAY") ? x_platforms : wayland_platforms;
    }
    argv[argc] = nullptr;
    const QtMessageHandler earlier = qInstallMessageHandler(WithoutOpeningLines);
    auto front_end = std::make_unique<FrontEnd>(argc, argv, boxes);
    qInstallMessageHandler(earlier);
    if (QGuiApplication::platformName() == "offscreen") return nullptr;
    return front_end;
}

void FrontEnd::DeliverEvents(bool wait) {
    if (wait) {
        if (dirty_) Sync();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else if (since_delivery_.elapsed() >= kDeliveryInterval) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        return;
    }
    since_delivery_.restart();
}

}  // namespace qv::desktop
