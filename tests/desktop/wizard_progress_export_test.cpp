// The drawn wizard around a computation: closing the progress window by the window manager's close
// request through the X server while the back-test runs asks for its end as 取消 does, no second progress window ever
// comes and none is left after the run; a period that holds no trading day is told in a box. (The walk of
// wizard_walk_test.cpp exports: a box tells where the workbook is, and a failed export names its reason.)
#include <QApplication>

#include <algorithm>
#include <string>

#include "drawn_forms.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/date_serial.h"
#include "windows/backtest_progress_window.h"
#include "windows/window_globals.h"
#include "wizard_in_hands.h"
#include "x_input.h"

namespace qv::desktop::testing {
namespace {

using Progress = windows::Frm進度顯示表單;

bool ProgressShowing() {
    return ui::DefaultInstance<Progress>::Exists() && Progress::Default().Visible();
}

class ComputingWizard : public WizardInPersonsHands {
protected:
    // Decision S00140 on the period page, its period the first half of 2024 (inside the sample's days).
    Wizard_t& OpenS00140OnTheFirstHalfOf2024() {
        Wizard_t& wizard = wizard::OpenWizardOnDecision("S00140", "B");
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
        NextToThePeriodPage();
        wizard.Cycle().DTPicker期間起.SetValue(vb::DayNumber(2024, 1, 2));
        wizard.Cycle().DTPicker期間迄.SetValue(vb::DayNumber(2024, 6, 28));
        return wizard;
    }
};

TEST_F(ComputingWizard, ClosingTheProgressWindowCancelsTheRunAndNoSecondProgressWindowComes) {
    Wizard_t& wizard = OpenS00140OnTheFirstHalfOf2024();
    WindowWatch watch;
    XInput hands;
    // As soon as the progress window shows (still loading), the person clicks its close button: the
    // window manager sends the window its close request, which the run's turns deliver; the person waits
    // until the window took it, so the run is surely still going when it does.
    bool closed = false;
    ui::SetYieldHook([&] {
        if (closed || !ProgressShowing()) return;
        closed = true;
        hands.RequestClose(screen_.Get().WindowOf(Progress::Default()));
        EXPECT_TRUE(WaitUntil([] { return windows::Globals().BacktestCancelRequested == -1; }))
            << "the close request did not reach the progress window";
    });
    screen_.Click(wizard, "Cmd下一步");  // 開始計算
    ui::SetYieldHook({});
    ASSERT_TRUE(closed);
    EXPECT_EQ(std::count(watch.seen.begin(), watch.seen.end(), "Frm進度顯示表單 shown"), 1)
        << "a second progress window came";
    EXPECT_FALSE(ProgressShowing()) << "a progress window is left after the run";
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName() == "Frm進度顯示表單" && window->isVisible()) << "a progress window is drawn";
    // The run stopped as a cancel stops it: before the end of the period, with the cancel taken back.
    EXPECT_LT(wizard.Variables().ResultEndDate, wizard.Variables().PeriodEnd);
    EXPECT_EQ(windows::Globals().BacktestCancelRequested, 0);
}

TEST_F(WizardInPersonsHands, APeriodThatHoldsNoTradingDayIsToldAndTheWizardStaysOnThePeriodPage) {
    Wizard_t& wizard = NewDecisionOnThePeriodPage();
    ASSERT_EQ(Page(), 4);
    // A new decision's period ends today, long after the sample's last day.
    ExpectBox("之內沒有任何交易日", "no-trading-day-box");
    screen_.Click(wizard, "Cmd下一步");  // 開始計算
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(
        std::count_if(asked_.begin(), asked_.end(),
                      [](const std::string& text) {
                          return text.find("之內沒有任何交易日，所以沒有計算。\n請選擇資料庫中有交易資料的期間。") !=
                                 std::string::npos;
                      }),
        1);
}

}  // namespace
}  // namespace qv::desktop::testing
