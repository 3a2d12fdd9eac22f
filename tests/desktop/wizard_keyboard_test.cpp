// What a person types into the drawn wizard, with key presses and clicks through the X server while the
// wizard waits in its modal loop: a number box focused by a click or by Tab selects its whole text, so
// that the number typed replaces it, also after a while at rest; a date field takes a date typed as it is shown (with
// the slashes, without them, with one-digit parts, after Ctrl+A), steps the part under the caret with the arrows,
// refuses a date that does not exist in words and keeps its date, and its calendar speaks the system's language.
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>

#include <algorithm>
#include <string>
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
    Wizard_t& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.Get().WindowOf(wizard)));
    screen_.Click(wizard, "Cmd下一步");
    CompleteFirstLongGroup();
    NextToThePeriodPage();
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

}  // namespace
}  // namespace qv::desktop::testing
