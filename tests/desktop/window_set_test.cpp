// The small windows of the system drawn from their model: the splash, the progress windows, the wait
// windows and the question window stand where the model places every control, in pixels, with its
// caption, font and state, and no caption is cut (the back-test's progress window showing a day of its
// run); each is saved as a picture; the question window is answered by a click.
#include <QLabel>
#include <QPushButton>

#include <functional>

#include "drawn_forms.h"
#include "windows/backtest_progress_window.h"
#include "windows/progress_window.h"
#include "windows/question_window.h"
#include "windows/splash_window.h"
#include "windows/wait_windows.h"
#include "windows/window_globals.h"

namespace qv::desktop::testing {
namespace {

using WindowSet = DrawnForms;

TEST_F(WindowSet, EachWindowStandsWhereTheModelPlacesItsControlsAndIsSavedAsAPicture) {
    struct Window {
        const char* picture;
        std::function<ui::Form&()> form;
        // The general progress window's narrow layout keeps its cancel button past its right edge.
        bool whole = true;
    };
    for (const Window& shown : {
             Window{"splash-window", []() -> ui::Form& { return windows::frmSplash::Default(); }},
             Window{"progress-window-general", []() -> ui::Form& { return windows::Frm進度畫面::Default(); }, false},
             Window{"progress-window-backtest",
                    []() -> ui::Form& {
                        windows::Frm進度顯示表單& progress = windows::Frm進度顯示表單::Default();
                        progress.Sub_把狀態秀出來("20221205", "12", "8", "-1.25", "23.47", "18.02", "35", "0", "0", "0",
                                                  "營收創新高", "");
                        return progress;
                    }},
             Window{"wait-window", []() -> ui::Form& { return windows::Frm顯示查詢動畫::Default(); }},
             Window{"update-wait-window", []() -> ui::Form& { return windows::Frm更新程式等待畫面::Default(); }},
         }) {
        ui::Form& form = shown.form();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(front_end_.WindowOf(form))) << shown.picture;
        EXPECT_EQ(Misplaced(front_end_, form), std::vector<std::string>{}) << shown.picture;
        if (shown.whole) {
            EXPECT_EQ(Crowded(front_end_, form), std::vector<std::string>{}) << shown.picture;
        }
        screen_.Shoot(form, shown.picture);
        form.Unload();
    }
}

TEST_F(WindowSet, TheWindowsCarryTheModelsCaptionsFontsAndStates) {
    windows::Frm顯示查詢動畫& wait = windows::Frm顯示查詢動畫::Default();  // shows itself
    front_end_.Sync();
    auto* warning = Drawn<QLabel>(wait, "Label警語");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), QString("計算查詢中,請稍候....."));
    EXPECT_EQ(warning->font().family(), QString("新細明體"));
    EXPECT_EQ(warning->font().pointSizeF(), 12.0);
    wait.Unload();

    windows::frmSplash& splash = windows::frmSplash::Default();
    splash.Show();
    front_end_.Sync();
    EXPECT_EQ(Drawn<QLabel>(splash, "Label4")->text(), QString("○○○○○○○○○○"));
    EXPECT_EQ(Drawn<QLabel>(splash, "Label4")->font().pointSizeF(), 9.75);
    EXPECT_EQ(Drawn<QLabel>(splash, "Label4")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(Drawn<QLabel>(splash, "Label版號")->text(), QString("版本：0"));
    EXPECT_FALSE(Drawn<QWidget>(splash, "PB1")->isVisible());  // hidden until a download
    EXPECT_FALSE(Drawn<QLabel>(splash, "Label5")->isVisible());
    splash.Unload();

    windows::Frm進度畫面& progress = windows::Frm進度畫面::Default();
    progress.Show();
    front_end_.Sync();
    EXPECT_EQ(front_end_.WindowOf(progress)->windowTitle(), QString("查詢中，請稍候．．．"));
    EXPECT_EQ(Drawn<QPushButton>(progress, "Cmd取消")->text(), QString("取消(&C)"));
    progress.Unload();
}

TEST_F(WindowSet, TheQuestionWindowTakesItsAnswerFromAClickInItsTabOrder) {
    windows::Globals().AskDialogMessage = "檔案已存在，要取代嗎？";
    windows::Frm詢問畫面& question = windows::Frm詢問畫面::Default();
    bool in_tab_order = false;
    WhenReady([&] { return front_end_.WindowOf(question) && front_end_.WindowOf(question)->isVisible(); },
              [&] {
                  front_end_.Sync();
                  EXPECT_EQ(Drawn<QLabel>(question, "Label訊息內容")->text(), QString("檔案已存在，要取代嗎？"));
                  EXPECT_EQ(Misplaced(front_end_, question), std::vector<std::string>{});
                  // The answers follow each other in tab order, from the first.
                  in_tab_order = true;
                  for (int i = 0; i < 4; ++i) {
                      QWidget* answer = Drawn<QWidget>(question, "Cmd詢問畫面(" + std::to_string(i) + ")");
                      in_tab_order =
                          in_tab_order && answer->nextInFocusChain() ==
                                              Drawn<QWidget>(question, "Cmd詢問畫面(" + std::to_string(i + 1) + ")");
                  }
                  screen_.Shoot(question, "question-window");
                  screen_.Click(question, "Cmd詢問畫面(3)");  // 全部保留
              });
    question.Show(true);
    EXPECT_EQ(windows::Globals().AskDialogMessage, "4");
    EXPECT_FALSE(ui::DefaultInstance<windows::Frm詢問畫面>::Exists());
    EXPECT_TRUE(in_tab_order);
}

}  // namespace
}  // namespace qv::desktop::testing
