// Message boxes and input boxes come as real Qt dialogs with the style's buttons, icon and default
// button, and give the answer of the button the person clicks.
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "drawn_forms.h"
#include "platform/ui/prompter.h"

namespace qv::desktop::testing {
namespace {

using DialogBoxes = DrawnForms;

struct BoxCase {
    int style;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton default_button;
    QMessageBox::StandardButton clicked;
    ui::MsgBoxResult answer;
};

TEST_F(DialogBoxes, AMessageBoxShowsTheStylesButtonsIconAndDefaultAndAnswersTheClickedButton) {
    using B = QMessageBox;
    const std::vector<BoxCase> cases{
        {ui::kOkOnly, {B::Ok}, B::NoIcon, B::Ok, B::Ok, ui::kOk},
        {ui::kOkCancel | ui::kExclamation, {B::Ok, B::Cancel}, B::Warning, B::Ok, B::Cancel, ui::kCancel},
        {ui::kYesNo | ui::kQuestion | ui::kDefaultButton2, {B::Yes, B::No}, B::Question, B::No, B::Yes, ui::kYes},
        {ui::kYesNoCancel | ui::kInformation | ui::kDefaultButton3,
         {B::Yes, B::No, B::Cancel},
         B::Information,
         B::Cancel,
         B::No,
         ui::kNo},
        {ui::kAbortRetryIgnore | ui::kCritical,
         {B::Abort, B::Retry, B::Ignore},
         B::Critical,
         B::Abort,
         B::Retry,
         ui::kRetry},
        {ui::kRetryCancel, {B::Retry, B::Cancel}, B::NoIcon, B::Retry, B::Cancel, ui::kCancel},
    };
    for (const BoxCase& box_case : cases) {
        SCOPED_TRACE(box_case.style);
        std::vector<QMessageBox::StandardButton> shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QString title, text;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) shown.push_back(box->standardButton(button));
            icon = box->icon();
            default_button = box->standardButton(box->defaultButton());
            title = box->windowTitle();
            text = box->text();
            QTest::mouseClick(box->button(box_case.clicked), Qt::LeftButton);
        });
        EXPECT_EQ(ui::MsgBox("儲存成功！", box_case.style, "QVDATA"), box_case.answer);
        std::sort(shown.begin(), shown.end());
        std::vector<QMessageBox::StandardButton> expected = box_case.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(icon, box_case.icon);
        EXPECT_EQ(default_button, box_case.default_button);
        EXPECT_EQ(title, QString("QVDATA"));
        EXPECT_EQ(text, QString("儲存成功！"));
    }
}

TEST_F(DialogBoxes, AnInputBoxGivesTheTypedTextOrNothingWhenCancelled) {
    WhenModal<QInputDialog>([](QInputDialog* dialog) {
        EXPECT_EQ(dialog->labelText(), QString("請輸入條件名稱"));
        auto* line = dialog->findChild<QLineEdit*>();
        EXPECT_EQ(line->text(), QString("新條件"));
        line->selectAll();
        QTest::keyClicks(line, "S00140 test");
        QTest::keyClick(line, Qt::Key_Return);
    });
    EXPECT_EQ(ui::InputBox("請輸入條件名稱", "輸入條件名稱", "新條件"), "S00140 test");

    WhenModal<QInputDialog>([](QInputDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    ui::InputBoxRequest request{"請輸入條件名稱", "輸入條件名稱", ""};
    EXPECT_EQ(ui::CurrentPrompter().Input(request), std::nullopt);
}

}  // namespace
}  // namespace qv::desktop::testing
