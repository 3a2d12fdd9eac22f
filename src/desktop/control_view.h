// One control of the model drawn as its natural Qt widget: the view makes the widget, copies the
// control's properties onto it when told that the model changed (Sync), and hands what the person does
// to the control's user entry points. Views belong to the thread of the forms (Qt's GUI thread).
#pragma once

#include <functional>
#include <memory>

#include <QColor>
#include <QLocale>
#include <QSize>
#include <QWidget>

#include "platform/ui/control.h"

namespace qv::desktop {

// Twips to pixels at the forms' 96 dots an inch.
constexpr int kTwipsPerPixel = 15;
constexpr int Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

class ControlView {
public:
    ControlView(ui::Control& control, QWidget* widget);
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    ui::Control& Model() const { return control_; }
    // The widget drawn for the control; null for controls that show nothing (timers, image lists).
    QWidget* Widget() const { return widget_; }
    // Where the controls it contains are drawn (frames, tab strips); null for others.
    virtual QWidget* ChildArea() const { return nullptr; }
    // Copies the control's properties onto the widget: the common ones, then the kind's own.
    void Sync();
    // The size the widget takes when the model gives it none (pixels).
    virtual QSize NaturalSize() const;
    // The size the widget takes where the model gives it `model` (pixels): the model's, unless the
    // control's text needs more room in the front end's font (a label grows to its caption).
    virtual QSize SizeFor(QSize model) const { return model; }
    // The room a container keeps above its children (a frame's title, a tab strip's tabs).
    virtual int TopInset() const { return 0; }
    // The person put the focus on the widget: the control takes it in the model (its GotFocus runs)
    // unless it has it already.
    void FocusArrived();

protected:
    virtual void SyncValue() = 0;
    // True while Sync copies the model onto the widget, whose own change signals are then no person's.
    bool Syncing() const { return syncing_; }
    // Runs a user entry point of the control (every action of the person goes through here, so the
    // front end knows when none is running), then draws the control at once (what the person typed
    // shows without waiting for the next redraw), unless the handlers ended the control.
    void Forward(const std::function<void()>& entry);

private:
    ui::Control& control_;
    QWidget* widget_;
    bool syncing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Ends a widget or window whose model went away. A person's action may still be inside it (a click that
// unloaded its own form), and Qt's deleteLater would not wait for that action: a message box the action
// opens afterwards starts an event loop that deletes it under the running click. So it is hidden now and
// deleted when the next action starts, or when the front end ends.
void Retire(QWidget* widget);
// Deletes what was retired; only where no action of a person is running.
void DeleteRetired();

// The view of `control`'s kind, its widget made inside `parent` (null parent for widgetless kinds).
std::unique_ptr<ControlView> MakeControlView(ui::Control& control, QWidget* parent);

// A VB colour number (0x00BBGGRR) as Qt's colour.
QColor ColorOf(long vb_color);
// A control's caption for a widget that draws no mnemonic: VB's "&&" is one "&", a single "&" goes.
QString PlainCaption(const std::string& caption);
QString ToQString(const std::string& text);
// The language of the system whose windows the front end draws, Traditional Chinese as written in Taiwan:
// its dates and calendars speak it, whatever the language of the machine.
QLocale SystemLocale();
std::string ToStdString(const QString& text);

}  // namespace qv::desktop
