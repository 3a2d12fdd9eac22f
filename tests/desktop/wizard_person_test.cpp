// The drawn wizard as a person uses it, with real mouse and key events: a reopened decision computed and
// saved keeps its strategies' names (the report equals the host program's back-test of it); closing the
// window by the window manager's request through the X server while it computes is refused and the run
// ends as usual; the focus starts on the first control
// and moves by place, Enter goes on; the window keeps its size; pages 2 and 3 carry their titles and the
// words around the group count.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/well_known_views.h"
#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "drawn_forms.h"
#include "foundation/connection_settings.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"
#include "windows/backtest_progress_window.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_open.h"
#include "wizard_in_hands.h"
#include "x_input.h"

namespace qv::desktop::testing {
namespace {

using wizard::Frm歷史報酬分析精靈;
using Progress = windows::Frm進度顯示表單;

// The lines of a report that describe the decision: its period, its price rule, its strategies and its
// holding-ratio conditions, from "計算期間" to the line of how long the run took.
std::string DescriptionLines(const std::string& report) {
    std::string kept;
    bool within = false;
    for (const std::string& line : vb::Split(vb::Replace(report, "\r", ""), "\n")) {
        if (line.find("此次運算共歷時") != std::string::npos) break;
        within = within || line.find("計算期間") != std::string::npos;
        if (within) kept += line + "\n";
    }
    return kept;
}

// What `qvlink backtest ID` prints on this test's data folder, run headless as PC01.
std::string HostBacktestReport(const std::string& id) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QVLINK_COMPUTERNAME=PC01 '" +
                                std::string(QVLINK_PROGRAM) + "' backtest " + id + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "<not run>";
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : "<failed>\n" + output;
}

TEST_F(WizardInPersonsHands, AReopenedDecisionComputedAndSavedKeepsItsStrategiesNamesAsTheHostsBacktest) {
    Frm歷史報酬分析精靈& wizard = wizard::OpenWizardOnDecision("S00140", "B");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    NextToThePeriodPage();
    screen_.Click(wizard, "Cmd下一步");  // 開始計算
    ASSERT_EQ(Page(), 5);
    const std::string report = wizard.Txt歷史報酬分析報告().Text();
    EXPECT_NE(DescriptionLines(report).find("買進策略1：百元以上收盤價"), std::string::npos) << report;
    EXPECT_EQ(report.find("：NOT"), std::string::npos) << report;
    screen_.Shoot(wizard, "wizard-reopened-report");
    ExpectBox("儲存成功");
    screen_.Click(wizard, "Cmd下一步");  // 儲存
    EXPECT_FALSE(wizard.Cmd下一步().Enabled) << "the results were not saved";
    const std::string saved =
        Value("select 報告內容 from " + catalogue::Views().View_A049 + " where 條件編號='S00140'");
    EXPECT_EQ(DescriptionLines(saved), DescriptionLines(report));
    screen_.Click(wizard, "Cmd取消");

    foundation::WriteEmbeddedConnectionSettings();
    const std::string host = HostBacktestReport("S00140");
    EXPECT_EQ(DescriptionLines(host), DescriptionLines(saved));
    EXPECT_NE(DescriptionLines(host), "");
}

TEST_F(WizardInPersonsHands, ClosingTheWindowWhileItComputesIsRefusedAndTheRunEndsOnTheReport) {
    Frm歷史報酬分析精靈& wizard = wizard::OpenWizardOnDecision("S00140", "B");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    NextToThePeriodPage();
    // While the progress window shows, the person clicks the wizard window's close button: the window
    // manager's close request goes through the X server.
    XInput hands;
    CloseWatch watch(screen_.Get().WindowOf(wizard));
    bool closed = false;
    ui::SetYieldHook([&] {
        if (closed || !ui::DefaultInstance<Progress>::Exists() || !Progress::Default().Visible()) return;
        closed = true;
        hands.RequestClose(screen_.Get().WindowOf(Wizard()));
        // The run's turns deliver it; the person waits until the window took it, while the run surely goes on.
        EXPECT_TRUE(WaitUntil([&watch] { return watch.arrived > 0; })) << "the close request did not arrive";
    });
    screen_.Click(wizard, "Cmd下一步");
    ui::SetYieldHook({});
    ASSERT_TRUE(closed);
    ASSERT_TRUE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());
    EXPECT_EQ(Page(), 5);
    EXPECT_NE(wizard.Txt歷史報酬分析報告().Text().find("決策報酬分析報告"), std::string::npos);
    EXPECT_TRUE(screen_.Get().WindowOf(wizard)->isVisible());
    // Once the run is over, the close button closes the wizard.
    hands.RequestClose(screen_.Get().WindowOf(wizard));
    EXPECT_TRUE(WaitUntil([] { return !ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists(); }));
}

TEST_F(WizardInPersonsHands, TheFocusStartsOnTheFirstControlMovesByPlaceAndEnterGoesOn) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    FormWindow* window = screen_.Get().WindowOf(wizard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The window declares its size: the person does not resize it.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->width(), 9390 / 15);
    // The focus is on the page's first control; Tab walks the page row by row, then the buttons left to
    // right.
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    std::vector<std::string> walked{first->objectName().toStdString()};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first) break;
        walked.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    ASSERT_GE(walked.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(walked.end() - 2, walked.end()),
              (std::vector<std::string>{"Cmd下一步", "Cmd取消"}));
    const QWidget* page = screen_.Drawn(wizard, "Frame歷史報酬分析精靈(0)");
    for (std::size_t i = 1; i + 2 < walked.size(); ++i) {
        const QWidget* widget = window->findChild<QWidget*>(QString::fromStdString(walked[i]));
        const QWidget* before = window->findChild<QWidget*>(QString::fromStdString(walked[i - 1]));
        EXPECT_TRUE(page->isAncestorOf(widget)) << walked[i];
        // Within one frame, row by row and left to right.
        if (widget->parentWidget() == before->parentWidget()) {
            EXPECT_TRUE(before->y() < widget->y() || (before->y() == widget->y() && before->x() < widget->x()))
                << walked[i - 1] << " before " << walked[i];
        }
    }
    // Enter, wherever the focus is on the page, presses 下一步.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Page(), 2);
}

TEST_F(WizardInPersonsHands, TheGroupPagesCarryTheirTitlesAndTheWordsAroundTheGroupCount) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    screen_.Click(wizard, "Option多空選項(2)");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 2);
    screen_.Click(wizard, "Check多空雙向使用的進出策略分離");
    const auto shown = [this, &wizard](const std::string& name) -> std::string {
        screen_.Get().Sync();
        auto* label = screen_.Drawn<QLabel>(wizard, name);
        if (!label || !label->isVisible() || !InSight(*label)) return name + " is not shown";
        return label->text().toStdString();
    };
    const auto titles = [&](const std::string& suffix, const std::string& title, const std::string& picture) {
        for (const auto& [name, text] : {std::pair<std::string, std::string>{"Label頁面標題", title},
                                         {"Label頁面副標題", "設定進出策略條件"},
                                         {"Label進出策略組數", "進出策略組數："},
                                         {"Label組", "組"}}) {
            EXPECT_EQ(shown(name + suffix), text);
        }
        EXPECT_EQ(Crowded(screen_.Get(), wizard), std::vector<std::string>{}) << picture;
        screen_.Shoot(wizard, picture);
    };
    titles("", "選擇進出策略條件", "wizard-page2-titles");
    CompleteFirstLongGroup();
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(Page(), 3);
    titles("_作空", "作空選擇進出策略條件", "wizard-page3-titles");
}

}  // namespace
}  // namespace qv::desktop::testing
