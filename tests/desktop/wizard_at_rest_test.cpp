// The drawn wizard at rest: while the person does nothing and nothing changes in the model, the wizard's
// modal wait redraws nothing and no window of it is painted, and a redraw of an unchanged model paints no
// control. Counted as redraws and paint events over an idle second on three pages, not timed.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawn_forms.h"
#include "wizard_in_hands.h"

namespace qv::desktop::testing {
namespace {

// Counts the paint events of the form windows and their controls while it lives.
class PaintCount : public QObject {
public:
    PaintCount() { QApplication::instance()->installEventFilter(this); }
    ~PaintCount() override { QApplication::instance()->removeEventFilter(this); }
    int painted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && dynamic_cast<FormWindow*>(widget->window())) ++painted;
        return false;
    }
};

class IdleWizard : public WizardInPersonsHands {
protected:
    // A blinking caret would paint its box twice a second: the count is of what the model causes.
    IdleWizard() : flash_(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
    ~IdleWizard() override { QApplication::setCursorFlashTime(flash_); }

    // The steps that measure an idle second on `page`, 300 ms after the person's last action (what it
    // changed is drawn by then): the front end's redraws and the paint events in that second, then the
    // paint events of one redraw of the unchanged model.
    std::vector<Step> IdleSecond(const std::string& page) {
        return {
            {300,
             [this] {
                 count_ = std::make_unique<PaintCount>();
                 redraws_ = screen_.Get().SyncCount();
             }},
            {1000,
             [this, page] {
                 const std::uint64_t redraws = screen_.Get().SyncCount() - redraws_;
                 EXPECT_EQ(redraws, 0u) << page << ": redraws while the person did nothing";
                 EXPECT_EQ(count_->painted, 0) << page << ": paint events while the person did nothing";
                 count_->painted = 0;
                 screen_.Get().Sync();
             }},
            {100,
             [this, page] {
                 EXPECT_EQ(count_->painted, 0) << page << ": paint events of a redraw of nothing new";
                 count_.reset();
             }},
        };
    }

private:
    int flash_;
    std::unique_ptr<PaintCount> count_;
    std::uint64_t redraws_ = 0;
};

TEST_F(IdleWizard, NothingIsDrawnWhileThePersonDoesNothingOnThreePages) {
    Wizard_t& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.Get().WindowOf(wizard)));
    std::vector<Step> steps = IdleSecond("page 1");
    steps.push_back({0, [&] { screen_.Click(wizard, "Cmd下一步"); }});
    for (Step& step : IdleSecond("page 2")) steps.push_back(std::move(step));
    steps.push_back({0, [&] {
                         CompleteFirstLongGroup();
                         NextToThePeriodPage();
                     }});
    for (Step& step : IdleSecond("page 4")) steps.push_back(std::move(step));
    WhileTheWizardWaits(std::move(steps));
    EXPECT_EQ(Page(), 4);
}

}  // namespace
}  // namespace qv::desktop::testing
