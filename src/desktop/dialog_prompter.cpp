// Message boxes and input boxes as Qt dialogs.
#include "desktop/dialog_prompter.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "desktop/control_view.h"

namespace qv::desktop {
namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    ui::MsgBoxResult result;
    const char* caption;  // the system's caption; a "&" marks the key that presses it
};

constexpr BoxButton kOkButton{QMessageBox::Ok, ui::kOk, "確定"};
constexpr BoxButton kCancelButton{QMessageBox::Cancel, ui::kCancel, "取消"};
constexpr BoxButton kYesButton{QMessageBox::Yes, ui::kYes, "是(&Y)"};
constexpr BoxButton kNoButton{QMessageBox::No, ui::kNo, "否(&N)"};
constexpr BoxButton kAbortButton{QMessageBox::Abort, ui::kAbort, "中止(&A)"};
constexpr BoxButton kRetryButton{QMessageBox::Retry, ui::kRetry, "重試(&R)"};
constexpr BoxButton kIgnoreButton{QMessageBox::Ignore, ui::kIgnore, "略過(&I)"};

// The buttons of a style's button set, in the order the box shows them.
std::vector<BoxButton> ButtonsOf(int buttons) {
    switch (buttons) {
        case ui::kOkCancel: return {kOkButton, kCancelButton};
        case ui::kAbortRetryIgnore: return {kAbortButton, kRetryButton, kIgnoreButton};
        case ui::kYesNoCancel: return {kYesButton, kNoButton, kCancelButton};
        case ui::kYesNo: return {kYesButton, kNoButton};
        case ui::kRetryCancel: return {kRetryButton, kCancelButton};
        default: return {kOkButton};
    }
}

QMessageBox::Icon IconOf(int icon) {
    switch (icon) {
        case ui::kCritical: return QMessageBox::Critical;
        case ui::kQuestion: return QMessageBox::Question;
        case ui::kExclamation: return QMessageBox::Warning;
        case ui::kInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

QString TitleOf(const std::string& title) {
    return title.empty() ? QApplication::applicationName() : ToQString(title);
}

// A box asks on behalf of the window the person works in, but takes no state from it: a window that its
// running command has disabled would draw a box it owned disabled too, and nobody could answer it. So the
// box is a window of its own, modal for the whole program, kept above its owner and centred on it.
void KeepAboveOwner(QDialog& box) {
    QWidget* owner = QApplication::activeWindow();
    box.setWindowModality(Qt::ApplicationModal);
    if (!owner) return;
    box.winId();  // the box's native window, which the window system keeps above the owner's
    if (owner->windowHandle()) box.windowHandle()->setTransientParent(owner->windowHandle());
    box.adjustSize();
    box.move(owner->frameGeometry().center() - box.rect().center());
}

// The width an input box's field needs to show `text` whole, within the screen's width.
int FieldWidthFor(const QLineEdit& field, const QString& text) {
    const int wanted = field.fontMetrics().horizontalAdvance(text) + 24;  // the frame and the caret
    const QScreen* screen = field.screen();
    const int most = screen ? screen->availableGeometry().width() * 4 / 5 : wanted;
    return std::min(wanted, most);
}

}  // namespace

ui::MsgBoxResult DialogPrompter::Message(const ui::MessageBoxRequest& request) {
    QMessageBox box;
    box.setObjectName("MsgBox");
    box.setWindowTitle(TitleOf(request.title));
    QString text = ToQString(request.prompt);
    text.remove('\r');
    box.setText(text);
    box.setIcon(IconOf(request.Icon()));
    const std::vector<BoxButton> buttons = ButtonsOf(request.Buttons());
    for (const BoxButton& button : buttons) box.addButton(button.button)->setText(ToQString(button.caption));
    const std::size_t default_index = (request.style & ui::kDefaultButton3)   ? 2
                                      : (request.style & ui::kDefaultButton2) ? 1
                                                                              : 0;
    box.setDefaultButton(buttons[std::min(default_index, buttons.size() - 1)].button);
    KeepAboveOwner(box);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const BoxButton& button : buttons) {
        if (button.button == answer) return button.result;
    }
    return ui::CancellingAnswer(request.style);  // closed without a button
}

std::optional<std::string> DialogPrompter::Input(const ui::InputBoxRequest& request) {
    QInputDialog dialog;
    dialog.setObjectName("InputBox");
    dialog.setWindowTitle(TitleOf(request.title));
    dialog.setLabelText(ToQString(request.prompt));
    dialog.setTextValue(ToQString(request.default_text));
    dialog.setOkButtonText(ToQString(kOkButton.caption));
    dialog.setCancelButtonText(ToQString(kCancelButton.caption));
    // The field is as wide as the text it proposes, so that the person sees all of it.
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setMinimumWidth(FieldWidthFor(*field, dialog.textValue()));
    KeepAboveOwner(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ToStdString(dialog.textValue());
}

}  // namespace qv::desktop
