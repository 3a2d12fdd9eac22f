// Message boxes and input boxes come as real Qt dialogs with the style's buttons under the system's
// captions, icon and default button, and give the answer of the button the person clicks or the key they
// press, whatever state the window that asks is in; an input box shows the text it proposes whole.
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <tuple>

#include "drawn_forms.h"
#include "platform/ui/prompter.h"
#include "sample_form.h"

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
    std::vector<QString> captions;
};

TEST_F(DialogBoxes, AMessageBoxShowsTheStylesButtonsIconAndDefaultAndAnswersTheClickedButton) {
    using B = QMessageBox;
    const std::vector<BoxCase> cases{
        {ui::kOkOnly, {B::Ok}, B::NoIcon, B::Ok, B::Ok, ui::kOk, {"確定"}},
        {ui::kOkCancel | ui::kExclamation,
         {B::Ok, B::Cancel},
         B::Warning,
         B::Ok,
         B::Cancel,
         ui::kCancel,
         {"確定", "取消"}},
        {ui::kYesNo | ui::kQuestion | ui::kDefaultButton2,
         {B::Yes, B::No},
         B::Question,
         B::No,
         B::Yes,
         ui::kYes,
         {"是(&Y)", "否(&N)"}},
        {ui::kYesNoCancel | ui::kInformation | ui::kDefaultButton3,
         {B::Yes, B::No, B::Cancel},
         B::Information,
         B::Cancel,
         B::No,
         ui::kNo,
         {"是(&Y)", "否(&N)", "取消"}},
        {ui::kAbortRetryIgnore | ui::kCritical,
         {B::Abort, B::Retry, B::Ignore},
         B::Critical,
         B::Abort,
         B::Retry,
         ui::kRetry,
         {"中止(&A)", "重試(&R)", "略過(&I)"}},
        {ui::kRetryCancel, {B::Retry, B::Cancel}, B::NoIcon, B::Retry, B::Cancel, ui::kCancel, {"重試(&R)", "取消"}},
    };
    for (const BoxCase& box_case : cases) {
        SCOPED_TRACE(box_case.style);
        std::vector<QMessageBox::StandardButton> shown;
        std::vector<QString> captions;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QString title, text;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) shown.push_back(box->standardButton(button));
            for (QAbstractButton* button : box->buttons()) captions.push_back(button->text());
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
        std::sort(captions.begin(), captions.end());
        std::vector<QString> expected_captions = box_case.captions;
        std::sort(expected_captions.begin(), expected_captions.end());
        EXPECT_EQ(captions, expected_captions);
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

TEST_F(DialogBoxes, TheLettersTheQuestionNamesPressItsButtons) {
    // "按[是(Y)]從頭計算，按[否(N)]...": the letters Y and N, with or without Alt, answer the question.
    for (const auto& [key, modifier, answer] :
         {std::tuple{Qt::Key_Y, Qt::NoModifier, ui::kYes}, std::tuple{Qt::Key_N, Qt::NoModifier, ui::kNo},
          std::tuple{Qt::Key_N, Qt::AltModifier, ui::kNo}}) {
        WhenModal<QMessageBox>([key = key, modifier = modifier](QMessageBox* box) {
            SavePicture(*box, "question-box-recompute");
            // A letter presses its button through the button's shortcut, which only an active window takes.
            ASSERT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, key, modifier);
        });
        EXPECT_EQ(
            ui::MsgBox("按[是(Y)]從頭計算，按[否(N)]直接顯示結果。", ui::kYesNo | ui::kQuestion, "是否重新計算？"),
            answer);
    }
}

TEST_F(DialogBoxes, ABoxAskedWhileItsWindowIsDisabledIsAnsweredByReturnAndByAClick) {
    // A running command disables its window, whose redraw comes while the box that tells of its failure
    // is open; or the window was drawn disabled before the box came.
    SampleForm form;
    form.Show();
    FormWindow* window = front_end_.WindowOf(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto disable = [&form, this] {
        form.Enabled = false;
        front_end_.Sync();
    };
    bool enabled = false;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        disable();
        enabled = !window->isEnabled() && box->isEnabled() && box->defaultButton()->isEnabled();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ui::MsgBox("Write to file failed.，請聯絡Drevona人員！", ui::kOkCancel, "注意"), ui::kOk);
    EXPECT_TRUE(enabled);
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        enabled = box->isEnabled();
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(ui::MsgBox("Write to file failed.，請聯絡Drevona人員！", ui::kOkCancel, "注意"), ui::kCancel);
    EXPECT_TRUE(enabled);
    form.Enabled = true;
    front_end_.Sync();
    WhenModal<QInputDialog>([&](QInputDialog* dialog) {
        disable();
        enabled = dialog->isEnabled();
        QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    EXPECT_EQ(ui::InputBox("請輸入檔案名稱", "匯出", "/tmp/a.xlsx"), "/tmp/a.xlsx");
    EXPECT_TRUE(enabled);
}

TEST_F(DialogBoxes, AnInputBoxShowsTheWholeTextItProposesUnderTheSystemsCaptions) {
    const std::string path = "/home/someone/Documents/決策報酬分析/S00142_決策報酬分析精靈_20221205.xlsx";
    int field_width = 0, text_width = 0;
    QStringList captions;
    WhenModal<QInputDialog>([&](QInputDialog* dialog) {
        auto* field = dialog->findChild<QLineEdit*>();
        field_width = field->width();
        text_width = field->fontMetrics().horizontalAdvance(field->text());
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) captions.push_back(button->text());
        SavePicture(*dialog, "input-box-export-path");
        QTest::keyClick(field, Qt::Key_Escape);
    });
    EXPECT_EQ(ui::InputBox("請輸入匯出檔案的路徑及名稱：", "匯出分析報表", path), "");
    EXPECT_GT(field_width, text_width);
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"取消", "確定"}));
}

}  // namespace
}  // namespace qv::desktop::testing
