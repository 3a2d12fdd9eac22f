// Message boxes and input boxes as Qt dialogs.
#include "desktop/dialog_prompter.h"

#include <vector>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "desktop/control_view.h"

namespace qv::desktop {
namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    ui::MsgBoxResult result;
};

// The buttons of a style's button set, in the order the box shows them.
std::vector<BoxButton> ButtonsOf(int buttons) {
    switch (buttons) {
        case ui::kOkCancel: return {{QMessageBox::Ok, ui::kOk}, {QMessageBox::Cancel, ui::kCancel}};
        case ui::kAbortRetryIgnore:
            return {
                {QMessageBox::Abort, ui::kAbort}, {QMessageBox::Retry, ui::kRetry}, {QMessageBox::Ignore, ui::kIgnore}};
        case ui::kYesNoCancel:
            return {{QMessageBox::Yes, ui::kYes}, {QMessageBox::No, ui::kNo}, {QMessageBox::Cancel, ui::kCancel}};
        case ui::kYesNo: return {{QMessageBox::Yes, ui::kYes}, {QMessageBox::No, ui::kNo}};
        case ui::kRetryCancel: return {{QMessageBox::Retry, ui::kRetry}, {QMessageBox::Cancel, ui::kCancel}};
        default: return {{QMessageBox::Ok, ui::kOk}};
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

}  // namespace

ui::MsgBoxResult DialogPrompter::Message(const ui::MessageBoxRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName("MsgBox");
    box.setWindowTitle(TitleOf(request.title));
    QString text = ToQString(request.prompt);
    text.remove('\r');
    box.setText(text);
    box.setIcon(IconOf(request.Icon()));
    const std::vector<BoxButton> buttons = ButtonsOf(request.Buttons());
    for (const BoxButton& button : buttons) box.addButton(button.button);
    const std::size_t default_index = (request.style & ui::kDefaultButton3)   ? 2
                                      : (request.style & ui::kDefaultButton2) ? 1
                                                                              : 0;
    box.setDefaultButton(buttons[std::min(default_index, buttons.size() - 1)].button);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const BoxButton& button : buttons) {
        if (button.button == answer) return button.result;
    }
    return ui::CancellingAnswer(request.style);  // closed without a button
}

std::optional<std::string> DialogPrompter::Input(const ui::InputBoxRequest& request) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("InputBox");
    dialog.setWindowTitle(TitleOf(request.title));
    dialog.setLabelText(ToQString(request.prompt));
    dialog.setTextValue(ToQString(request.default_text));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ToStdString(dialog.textValue());
}

}  // namespace qv::desktop
