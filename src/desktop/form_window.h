// One form of the control model drawn as a top-level Qt window: a view for each of its controls, placed
// at the model's position and size (twips to pixels) inside its frame or tab strip, in tab order. A
// control the model gives no place flows after the others of its container, in the order the form made
// them, so that a form that never needed a layout still shows every control. The window keeps the
// model's size; the tab order follows the controls' places, down a column before the next one. The
// window's close button is the form's; Enter and Esc press the default and the cancel button. Qt's GUI
// thread.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QWidget>

#include "desktop/control_view.h"
#include "platform/ui/form.h"

namespace qv::desktop {

// Whether the model places `control`: it has a size, both coordinates, or a spot outside the visible
// area. A control with only one coordinate (a button row's Top) flows.
bool PlacedByModel(const ui::Control& control);

class FormWindow : public QWidget {
public:
    explicit FormWindow(ui::Form& form);
    ~FormWindow() override;

    ui::Form& Model() const { return form_; }
    // Draws the form as the model has it now: new controls get their views, every view its values,
    // then the window its caption, state and layout.
    void Sync();
    // Gives the focus to the first control of the tab order that takes it, unless a control has it.
    void FocusFirstControl();
    void ForgetControl(const ui::Control& control);
    // The person put the focus on `widget` of this window: the control drawn there takes it in the model.
    void FocusArrived(QWidget* widget);
    // The view of `control`, or null.
    ControlView* ViewOf(const ui::Control& control) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What the controls of a container take (pixels), whether any of them flows, and how far the
    // controls that grew to their captions reach (a design that fitted stays whole in a wider font).
    struct Extent {
        QSize size;
        bool flowed = false;
        QSize grown_reach;
    };
    void AddNewViews();
    // The tab order of the shown controls: by TabIndex, then by place as a person reads the window (down
    // a column before the next one, a row left to right), each container's controls right after it.
    void OrderTabs();
    void AppendInTabOrder(const ui::Control* container, std::vector<QWidget*>& order);
    // Places the children of `container` (null: the form) inside `area`, `width` pixels wide.
    Extent LayOut(const ui::Control* container, QWidget* area, int width);
    QSize SizeOf(ControlView& view, int available_width);
    // A form or container is as large as the model says (a side of 0: none given), unless controls
    // that the model places nowhere flow in it: then it grows to hold them. It also grows to hold a
    // control that the model placed inside it and that grew to its caption.
    static QSize SizeToHold(QSize model, const Extent& content);
    void PressButton(bool cancel);

    ui::Form& form_;
    std::map<const ui::Control*, std::unique_ptr<ControlView>> views_;
    bool placed_ = false;  // the window was put on the screen once
    std::vector<QWidget*> tab_order_;
};

}  // namespace qv::desktop
