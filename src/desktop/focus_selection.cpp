// The selection an editor takes when the person focuses it.
#include "desktop/focus_selection.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace qv::desktop {

FocusSelection::FocusSelection(QLineEdit* editor, std::function<void()> select)
    : QObject(editor), select_(std::move(select)) {
    editor->installEventFilter(this);
}

bool FocusSelection::eventFilter(QObject* watched, QEvent* event) {
    const auto person_moved_it = [](QEvent* focus) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(focus)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    if (event->type() == QEvent::FocusIn && person_moved_it(event)) {
        // The editor's own handling first (a masked editor moves its caret there), then the choice; a
        // window that becomes active again gives the focus back as it was.
        watched->event(event);
        after_click_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        select_();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && after_click_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        after_click_ = false;
        watched->event(event);
        select_();
        return true;
    }
    if (event->type() == QEvent::FocusOut) after_click_ = false;
    return false;
}

}  // namespace qv::desktop
