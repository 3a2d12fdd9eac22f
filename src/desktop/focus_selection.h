// Chooses the selection of a one-line editor each time the person puts the focus on it, by Tab or by
// click (not when its window becomes active again): `select` runs once the editor has taken the focus by
// Tab, and once the click that gave the focus is through (the press places the caret, which would drop a
// selection made before). Qt's GUI thread.
#pragma once

#include <functional>

#include <QObject>

class QLineEdit;

namespace qv::desktop {

class FocusSelection : public QObject {
public:
    // Installs itself on `editor`, which owns it.
    FocusSelection(QLineEdit* editor, std::function<void()> select);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> select_;
    bool after_click_ = false;  // the focus came with a press whose release is still to come
};

}  // namespace qv::desktop
