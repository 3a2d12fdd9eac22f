// What a person types into the drawn wizard while it waits in its modal loop, the number boxes and the date
// field with key presses and clicks through the X server: a number box focused by a click or by Tab selects
// its whole text, so that the number typed replaces it, also after a while at rest; a date field takes a date
// typed as it is shown (with the slashes, without them, with one-digit parts, after Ctrl+A), steps the part
// under the caret with the arrows, refuses a date that does not exist in words and keeps its date, and its
// calendar speaks the system's language; Tab on the period page visits only what it shows, and on the
// widened page goes down the narrow page, then down the advanced settings beside it; the holding-ratio
// grid's slider editor leaves the number it edits in view.
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "desktop/date_field.h"
#include "drawn_forms.h"
#include "platform/vb/date_serial.h"
#include "wizard_in_hands.h"
#include "x_input.h"

namespace qv::desktop::testing {
namespace {

// A click into the middle of `editor` through the X server, as a person puts the focus there; the
// window is made active first, as a window manager does once a box over it closed (Xvfb has none).
void ClickInto(XInput& hands, QLineEdit* editor) {
    hands.Activate(editor);
    hands.Click(editor);
    EXPECT_TRUE(WaitUntil([editor] { return QApplication::focusWidget() == editor; }))
        << editor->objectName().toStdString() << " has no focus after a click";
}

// Tab through the X server until the focus is on `target` (at most 20 keys).
void TabTo(XInput& hands, QWidget* target) {
    hands.Activate(target);
    for (int i = 0; i < 20 && QApplication::focusWidget() && QApplication::focusWidget() != target; ++i) {
        const QWidget* before = QApplication::focusWidget();
        hands.Press("Tab");
        EXPECT_TRUE(WaitUntil([before] { return QApplication::focusWidget() != before; }));
    }
}

// Types `keys` through the X server into the focused widget and waits until `typed` reads `expected`.
void TypeUntil(XInput& hands, QLineEdit* typed, const std::string& keys, const std::string& expected) {
    hands.Type(keys);
    WaitUntil([&] { return typed->text().toStdString() == expected; });
    EXPECT_EQ(typed->text().toStdString(), expected) << "typed " << keys;
}

TEST_F(WizardInPersonsHands, ANumberBoxFocusedByClickOrTabSelectsItsWholeTextSoThatTypingReplacesIt) {
    Wizard_t& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.Get().WindowOf(wizard)));
    auto* tax = screen_.Drawn<QLineEdit>(wizard, "Txt計算週轉一次交易成本");
    auto* fee = screen_.Drawn<QLineEdit>(wizard, "Txt交易手續費");
    ASSERT_TRUE(tax && fee && tax->isVisible() && fee->isVisible());
    ASSERT_EQ(tax->text().toStdString(), "0.3");
    ASSERT_EQ(fee->text().toStdString(), "0.1425");
    XInput hands;
    // Each step starts after a while at rest: the selection holds while the wizard waits.
    WhileTheWizardWaits({
        {100, [&] { ClickInto(hands, tax); }},
        {300,
         [&] {
             EXPECT_EQ(tax->selectedText(), tax->text()) << "a click";
             TypeUntil(hands, tax, "0.2", "0.2");
             EXPECT_EQ(wizard.Options().Txt計算週轉一次交易成本.Text(), "0.2");
             TabTo(hands, fee);
             EXPECT_EQ(QApplication::focusWidget(), fee);
         }},
        {300,
         [&] {
             EXPECT_EQ(fee->selectedText(), fee->text()) << "Tab";
             TypeUntil(hands, fee, "0.1", "0.1");
             EXPECT_EQ(wizard.Options().Txt交易手續費.Text(), "0.1");
             // Back into the first box by a click after the focus went elsewhere: selected again.
             ClickInto(hands, tax);
         }},
        {300,
         [&] {
             EXPECT_EQ(tax->selectedText().toStdString(), "0.2") << "a click back";
             // Into the fee box by a click: typed over.
             ClickInto(hands, fee);
         }},
        {300,
         [&] {
             TypeUntil(hands, fee, "0.05", "0.05");
             EXPECT_EQ(wizard.Options().Txt交易手續費.Text(), "0.05");
         }},
    });
}

TEST_F(WizardInPersonsHands, ADateTypedAsItIsShownIsThatDateAndOneThatDoesNotExistIsRefusedInWords) {
    Wizard_t& wizard = NewDecisionOnThePeriodPage();
    ASSERT_EQ(Page(), 4);
    screen_.Get().Sync();
    auto* start = screen_.Drawn<DateField>(wizard, "DTPicker期間起");
    auto* end = screen_.Drawn<DateField>(wizard, "DTPicker期間迄");
    ASSERT_TRUE(start && end);
    QLineEdit* typed = start->Editor();
    const ui::DatePicker& model = wizard.Cycle().DTPicker期間起;
    ExpectBox("「2024/02/30」不是存在的日期", "date-refused-box");
    const auto refusals = [this] {
        return std::count_if(asked_.begin(), asked_.end(),
                             [](const std::string& text) { return text.find("不是存在的日期") != std::string::npos; });
    };
    const struct {
        const char* keys;
        bool select_all_first;
        int year, month, day;  // the date taken; the one before stays for a date that does not exist
        int refusals;          // the boxes that refused a date so far
    } cases[] = {
        {"2015/01/05", false, 2015, 1, 5, 0}, {"2024/06/28", false, 2024, 6, 28, 0},
        {"20230315", false, 2023, 3, 15, 0},  {"2024/06/28", true, 2024, 6, 28, 0},
        {"2022/7/1", false, 2022, 7, 1, 0},   {"2024/02/30", false, 2022, 7, 1, 1},
    };
    XInput hands;
    std::vector<Step> steps;
    for (const auto& c : cases) {
        // A click into the field, then after a moment the keys and Tab.
        steps.push_back({200, [&] { ClickInto(hands, typed); }});
        steps.push_back({200, [&] {
                             if (c.select_all_first) hands.Press("a", true);
                             hands.Type(c.keys);
                             hands.Press("Tab");
                             const std::string shown =
                                 QDate(c.year, c.month, c.day).toString("yyyy/MM/dd").toStdString();
                             EXPECT_TRUE(WaitUntil([&] {
                                 // The date is taken at the Tab, after the text shows it.
                                 return refusals() == c.refusals && typed->text().toStdString() == shown &&
                                        model.Value() == vb::DayNumber(c.year, c.month, c.day);
                             })) << c.keys;
                             EXPECT_EQ(model.Value(), vb::DayNumber(c.year, c.month, c.day)) << c.keys;
                             EXPECT_EQ(typed->text().toStdString(), shown) << c.keys;
                         }});
    }
    steps.push_back({200, [&] {
                         EXPECT_EQ(refusals(), 1);
                         // By Tab into the end date, typed over whatever it showed.
                         ClickInto(hands, typed);
                         TabTo(hands, end->Editor());
                         EXPECT_EQ(QApplication::focusWidget(), end->Editor());
                     }});
    steps.push_back({200, [&] {
                         hands.Type("2024/06/28");
                         hands.Press("Tab");
                         const ui::DatePicker& end_model = wizard.Cycle().DTPicker期間迄;
                         EXPECT_TRUE(WaitUntil([&] { return end_model.Value() == vb::DayNumber(2024, 6, 28); }));
                         ClickInto(hands, typed);
                     }});
    // The arrows step the part under the caret: three days up, then a month down.
    steps.push_back({200, [&] {
                         typed->setCursorPosition(9);
                         for (int i = 0; i < 3; ++i) hands.Press("Up");
                         EXPECT_TRUE(WaitUntil([&] { return model.Value() == vb::DayNumber(2022, 7, 4); }));
                         typed->setCursorPosition(6);
                         hands.Press("Down");
                         EXPECT_TRUE(WaitUntil([&] { return model.Value() == vb::DayNumber(2022, 6, 4); }));
                     }});
    WhileTheWizardWaits(std::move(steps));
    // The calendar names its months and days in the system's language.
    EXPECT_EQ(start->Calendar()->locale().language(), QLocale::Chinese);
    EXPECT_EQ(start->Calendar()->locale().territory(), QLocale::Taiwan);
}

// The controls the focus visits from `first` on, one Tab at a time, until it comes back (at most 80).
std::vector<QWidget*> TabWalk(QWidget* first) {
    std::vector<QWidget*> walked{first};
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first || !QApplication::focusWidget()) break;
        walked.push_back(QApplication::focusWidget());
    }
    return walked;
}

TEST_F(WizardInPersonsHands, TabOnThePeriodPageVisitsWhatItShowsDownEachColumnBeforeTheNext) {
    Wizard_t& wizard = NewDecisionOnThePeriodPage();
    ASSERT_EQ(Page(), 4);
    // The narrow page: Tab visits only what the person sees, not the advanced settings beyond its edge.
    screen_.Get().Sync();
    auto* narrow_start = screen_.Drawn<DateField>(wizard, "DTPicker期間起");
    ASSERT_NE(narrow_start, nullptr);
    XInput hands;
    ClickInto(hands, narrow_start->Editor());
    for (QWidget* widget : TabWalk(narrow_start->Editor()))
        EXPECT_TRUE(InSight(*widget)) << widget->objectName().toStdString() << " is out of sight";
    screen_.Click(wizard, "Cmd回測過程進階設定");
    screen_.Get().Sync();
    QWidget* page = screen_.Drawn(wizard, "Frame歷史報酬分析精靈(4)");
    auto* start = screen_.Drawn<DateField>(wizard, "DTPicker期間起");
    ASSERT_TRUE(page && start);
    ClickInto(hands, start->Editor());
    // Where each control the focus visits on the page stands, in the page's pixels, in the order visited.
    std::vector<std::pair<std::string, QRect>> visited;
    for (QWidget* widget : TabWalk(start->Editor())) {
        if (page->isAncestorOf(widget))
            visited.emplace_back(widget->objectName().toStdString(),
                                 QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()));
    }
    ASSERT_GE(visited.size(), 20u);
    // The narrow page first, then the advanced settings right of its edge, top to bottom.
    const int edge = 9225 / 15;
    bool advanced = false;
    int advanced_top = 0;
    for (const auto& [name, at] : visited) {
        if (at.left() >= edge) {
            EXPECT_GE(at.top(), advanced_top) << name << " is above the advanced control before it";
            advanced = true;
            advanced_top = at.top();
        } else {
            EXPECT_FALSE(advanced) << name << " of the narrow page comes after the advanced settings";
        }
    }
    EXPECT_TRUE(advanced);
    // On the narrow page, the column left of the sample list, down to the list's foot, comes before the list.
    const auto list = std::find_if(visited.begin(), visited.end(), [](const auto& v) { return v.first == "ListNow"; });
    ASSERT_NE(list, visited.end());
    for (auto at = list + 1; at != visited.end(); ++at) {
        const QRect& place = at->second;
        EXPECT_FALSE(place.right() < list->second.left() && place.top() >= list->second.top() &&
                     place.bottom() <= list->second.bottom())
            << at->first << " left of the list comes after it";
    }
}

TEST_F(WizardInPersonsHands, TheRatioGridsSliderEditorLeavesTheCellsNumberInView) {
    Wizard_t& wizard = Wizard();
    wizard.Show();
    FormWindow* window = screen_.Get().WindowOf(wizard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    screen_.Click(wizard, "Check設定持股比例");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 1);
    screen_.Get().Sync();
    auto* grid = screen_.Drawn<QTableWidget>(wizard, "MSHGrid作多持股比例條件");
    auto* editor = screen_.Drawn<QSlider>(wizard, "cpvSlider比重計_作多");
    ASSERT_TRUE(grid && editor && grid->isVisible());
    ASSERT_GE(grid->rowCount(), 2);
    const ui::FlexGrid& model = wizard.Ratios().Long.MSHGrid持股比例條件;
    // What a person reads where cell (1, c) shows its number (right-aligned): the cell's own text, or
    // whatever is drawn over it.
    const auto read_at_number = [&](int c) -> std::string {
        const QRect cell = grid->visualItemRect(grid->item(1, c));
        const int digits = grid->fontMetrics().horizontalAdvance(grid->item(1, c)->text());
        const QPoint spot(cell.right() - 4 - digits / 2, cell.center().y());
        QWidget* there = window->childAt(grid->viewport()->mapTo(window, spot));
        if (there == grid->viewport()) return grid->itemAt(spot)->text().toStdString();
        if (auto* label = qobject_cast<QLabel*>(there)) return label->text().toStdString();
        return "covered by " + (there ? there->objectName().toStdString() : std::string("nothing"));
    };
    const auto click_cell = [&](int c) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, c)).center());
        screen_.Get().Sync();
    };
    ASSERT_EQ(read_at_number(2), "100");
    // A click on the met ratio opens the slider in the cell: the number stays in view beside it.
    click_cell(2);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(read_at_number(2), "100");
    const QRect cell = grid->visualItemRect(grid->item(1, 2));
    EXPECT_EQ(window->childAt(grid->viewport()->mapTo(window, QPoint(cell.left() + 12, cell.center().y()))), editor)
        << "the slider takes the rest of the cell";
    // The number follows the slider as the person moves it.
    editor->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(read_at_number(2), "97");
    screen_.Shoot(wizard, "wizard-page1-ratio-cell-editor");
    // A click on the unmet ratio writes the value into the met ratio's cell and edits the unmet one.
    click_cell(3);
    EXPECT_EQ(model.TextMatrix(1, 2), "97");
    EXPECT_EQ(read_at_number(2), "97");
    EXPECT_EQ(read_at_number(3), "100");
}

}  // namespace
}  // namespace qv::desktop::testing
