// The front end draws a form of the control model: each control as its natural widget at the model's
// place and size, with its caption, states and value; it follows what code changes, and it hands the
// person's clicks and keys (sent as real mouse and key events) to the controls' user entry points.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "desktop/date_field.h"
#include "drawn_forms.h"
#include "platform/ui/message_loop.h"
#include "sample_form.h"

namespace qv::desktop::testing {
namespace {

using FrontEndDrawing = DrawnForms;

TEST_F(FrontEndDrawing, EachControlIsItsNaturalWidgetAtTheModelsPlaceInPixels) {
    SampleForm form;
    form.Show();
    FormWindow* window = front_end_.WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString("樣本表單"));
    EXPECT_GE(window->width(), 7200 / 15);
    EXPECT_GE(window->height(), 5400 / 15);

    struct Placed {
        const char* name;
        QRect pixels;  // twips / 15
    };
    for (const Placed& placed : {Placed{"Label1", {8, 8, 100, 16}}, Placed{"Txt名稱", {116, 8, 160, 20}},
                                 Placed{"Check下市", {8, 40, 160, 20}}, Placed{"Cmd確定", {380, 304, 80, 24}},
                                 Placed{"MSHGrid條件", {200, 40, 266, 80}}, Placed{"PB1", {8, 304, 200, 20}}}) {
        QWidget* widget = Drawn<QWidget>(form, placed.name);
        ASSERT_NE(widget, nullptr) << placed.name;
        EXPECT_EQ(widget->geometry(), placed.pixels) << placed.name;
    }
    EXPECT_EQ(Drawn<QLabel>(form, "Label1")->text(), QString("名稱(N)："));
    EXPECT_EQ(Drawn<QCheckBox>(form, "Check下市")->text(), QString("包含下市股票"));
    EXPECT_EQ(Drawn<QPushButton>(form, "Cmd確定")->text(), QString("確定(&O)"));
    EXPECT_FALSE(Drawn<QPushButton>(form, "Cmd隱藏")->isVisible());
    EXPECT_FALSE(Drawn<QPushButton>(form, "Cmd停用")->isEnabled());
    EXPECT_EQ(Drawn<QProgressBar>(form, "PB1")->value(), 500);  // half of its range, in thousandths
    // The options sit in their frame, which the model places nowhere: it flows among the form's controls.
    auto* frame = Drawn<QGroupBox>(form, "Frame方向");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QString("方向"));
    EXPECT_EQ(Drawn<QRadioButton>(form, "Option方向(1)")->parentWidget(), frame);
    EXPECT_EQ(Drawn<QComboBox>(form, "Combo週期")->count(), 3);
    auto* grid = Drawn<QTableWidget>(form, "MSHGrid條件");
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(1, 1)->text(), QString("股價大於100"));
    EXPECT_EQ(grid->columnWidth(2), 80);
    auto* tree = Drawn<QTreeWidget>(form, "TreeView條件");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QString("收盤價大於100"));
    // A node too long for the tree's width is read whole in its tooltip.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->toolTip(0), QString("收盤價大於100"));
    EXPECT_EQ(Drawn<DateField>(form, "DTPicker期間起")->Date(), QDate(2024, 6, 3));

    // Tab order follows the order of the form's controls.
    EXPECT_EQ(Drawn<QLineEdit>(form, "Txt名稱")->nextInFocusChain(), Drawn<QCheckBox>(form, "Check下市"));

    form.Hide();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FrontEndDrawing, TheWindowFollowsWhatCodeChangesWithoutLookingForIt) {
    SampleForm form;
    form.Show();
    // What a computation does between two turns of the message loop.
    form.label.SetCaption("計算中");
    form.bar.Value = 10;
    form.check.SetValue(1);
    form.button.Enabled = false;
    form.hidden.Visible = true;
    form.combo.SetListIndex(1);
    form.grid.SetTextMatrix(2, 1, "成交量大於1000");
    ui::Yield();
    EXPECT_TRUE(WaitUntil([&] { return Drawn<QLabel>(form, "Label1")->text() == QString("計算中"); }));
    EXPECT_EQ(Drawn<QProgressBar>(form, "PB1")->value(), 1000);
    EXPECT_TRUE(Drawn<QCheckBox>(form, "Check下市")->isChecked());
    EXPECT_FALSE(Drawn<QPushButton>(form, "Cmd確定")->isEnabled());
    EXPECT_TRUE(Drawn<QPushButton>(form, "Cmd隱藏")->isVisible());
    EXPECT_EQ(Drawn<QComboBox>(form, "Combo週期")->currentText(), QString("每月"));
    EXPECT_EQ(Drawn<QTableWidget>(form, "MSHGrid條件")->item(2, 1)->text(), QString("成交量大於1000"));
}

TEST_F(FrontEndDrawing, ThePersonsClicksAndKeysRunTheControlsHandlers) {
    SampleForm form;
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front_end_.WindowOf(form)));

    QTest::mouseClick(Drawn<QPushButton>(form, "Cmd確定"), Qt::LeftButton);
    QTest::mouseClick(Drawn<QCheckBox>(form, "Check下市"), Qt::LeftButton);
    QTest::mouseClick(Drawn<QRadioButton>(form, "Option方向(1)"), Qt::LeftButton);
    EXPECT_EQ(form.check.Value(), 1);
    EXPECT_TRUE(form.short_side.Value());
    EXPECT_FALSE(form.long_side.Value());
    // The box's KeyPress sees each key and keeps capitals only; backspace removes the last one.
    QLineEdit* text = Drawn<QLineEdit>(form, "Txt名稱");
    QTest::keyClicks(text, "ab");
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, "c");
    EXPECT_EQ(form.text.Text(), "AC");
    EXPECT_TRUE(WaitUntil([&] { return text->text() == "AC"; }));
    // A press on a grid cell: the mouse goes down, the current cell is left, the click and the mouse up.
    QTableWidget* grid = Drawn<QTableWidget>(form, "MSHGrid條件");
    const QRect cell = grid->visualItemRect(grid->item(2, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.grid.Row(), 2);
    EXPECT_EQ(form.grid.Col(), 2);
    QTreeWidget* tree = Drawn<QTreeWidget>(form, "TreeView條件");
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    EXPECT_EQ(form.tree.SelectedKey(), "S00103");
    // A double click selects the node again and raises the tree's DblClick.
    const std::size_t before = form.events.size();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    ASSERT_GT(form.events.size(), before);
    EXPECT_EQ(form.events.back(), "tree DblClick S00103");
    form.events.resize(before);
    QComboBox* combo = Drawn<QComboBox>(form, "Combo週期");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QLineEdit* date = Drawn<DateField>(form, "DTPicker期間起")->Editor();
    date->setFocus();
    date->setCursorPosition(9);  // in the day
    QTest::keyClick(date, Qt::Key_Up);
    // A disabled or hidden button takes no click.
    QTest::mouseClick(Drawn<QPushButton>(form, "Cmd停用"), Qt::LeftButton);

    EXPECT_EQ(form.events,
              (std::vector<std::string>{"button Click", "check Click 1", "作空 Click", "KeyPress 97", "KeyPress 98",
                                        "KeyPress 8", "KeyPress 99", "grid MouseDown", "grid LeaveCell", "grid Click",
                                        "grid MouseUp", "NodeClick S00103", "combo Click 每週", "date Change 45447"}));
}

TEST_F(FrontEndDrawing, AHiddenTabPagesControlsTakeNoRoomAndTheShownPagesStandAtTheTop) {
    // A tab strip the model places nowhere, whose controls flow: those of the second page were made
    // first, so a layout that made room for them would push the first page's controls down.
    struct TabbedForm : ui::Form {
        TabbedForm() : Form("TabbedForm") {
            Caption = "分頁";
            tabs.SetTabs(2);
            for (ui::CheckBox* box : {&second_a, &second_b, &second_c}) {
                box->SetCaption("第二頁");
                tabs.PlaceOnPage(*box, 1);
            }
            first.SetCaption("第一頁");
            tabs.PlaceOnPage(first, 0);
        }
        ui::TabStrip tabs{this, "SSTab分頁"};
        ui::CheckBox second_a{this, "Check第二頁", 0};
        ui::CheckBox second_b{this, "Check第二頁", 1};
        ui::CheckBox second_c{this, "Check第二頁", 2};
        ui::CheckBox first{this, "Check第一頁"};
    } form;
    form.Show();
    front_end_.Sync();
    QWidget* first = Drawn(form, "Check第一頁");
    QWidget* second = Drawn(form, "Check第二頁(0)");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible());
    for (const char* name : {"Check第二頁(0)", "Check第二頁(1)", "Check第二頁(2)"})
        EXPECT_FALSE(Drawn(form, name)->isVisible()) << name;
    const QPoint top = first->pos();
    EXPECT_EQ(top, QPoint(8, 8));  // the area's margin: nothing stands above it

    form.tabs.SetTab(1);
    ui::Yield();
    EXPECT_TRUE(WaitUntil([&] { return second->isVisible() && !first->isVisible(); }));
    EXPECT_EQ(second->pos(), top);
    // The rest of the page follows its first control.
    EXPECT_FALSE(Drawn(form, "Check第二頁(1)")->geometry().intersects(second->geometry()));
    EXPECT_TRUE(Drawn(form, "Check第二頁(2)")->isVisible());
}

TEST_F(FrontEndDrawing, AFrameWithoutBorderShowsOnlyWhatItHolds) {
    SampleForm form;
    form.frame.BorderStyle = 0;
    form.Show();
    front_end_.Sync();
    auto* frame = Drawn<QGroupBox>(form, "Frame方向");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QString());  // the caption "方向" names the frame only
    EXPECT_TRUE(frame->isFlat());
    EXPECT_TRUE(Drawn(form, "Option方向(0)")->isVisible());
    // A frame with a border, on the same window, keeps its line and caption.
    form.frame.BorderStyle = 1;
    ui::Yield();
    EXPECT_TRUE(WaitUntil([&] { return frame->title() == QString("方向"); }));
    EXPECT_FALSE(frame->isFlat());
}

TEST_F(FrontEndDrawing, TheWindowsCloseButtonAsksTheForm) {
    struct Refusing : SampleForm {
        int asked = 0;
        void Form_QueryUnload(int& cancel, ui::UnloadMode mode) override {
            ++asked;
            cancel = mode == ui::UnloadMode::kFormControlMenu ? 1 : 0;
        }
    } form;
    form.Show();
    front_end_.WindowOf(form)->close();
    EXPECT_EQ(form.asked, 1);
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(front_end_.WindowOf(form)->isVisible());
}

TEST_F(FrontEndDrawing, AModalFormWaitsForThePersonInsteadOfClosing) {
    SampleForm form;
    form.button.Click = [&form] { form.Hide(); };
    // Headless, a modal form with nothing to deliver would close itself at once; drawn, it waits for the
    // click that the person makes once it shows.
    QTimer::singleShot(50, [&] { QTest::mouseClick(Drawn<QPushButton>(form, "Cmd確定"), Qt::LeftButton); });
    form.Show(true);
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(form.IsLoaded());  // hidden by the button, not closed by the loop
}

}  // namespace
}  // namespace qv::desktop::testing
