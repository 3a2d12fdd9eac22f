// A front end on the test's thread, with helpers to find the widget drawn for a control, to wait until
// the windows show what the model says, to act on a window once it is open (the helpers poll from Qt's
// event loop, which runs inside the model's message loop), and to save a window's picture under the
// build folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "desktop/front_end.h"
#include "platform/system/thread_state.h"

namespace qv::desktop::testing {

class TestFrontEnd {
public:
    TestFrontEnd() : front_end_(argc_, argv_) {}

    FrontEnd& Get() { return front_end_; }
    // The widget of type W drawn for the control called `name` on `form`'s window.
    template <class W = QWidget>
    W* Drawn(const ui::Form& form, const std::string& name) {
        FormWindow* window = front_end_.WindowOf(form);
        return window ? window->findChild<W*>(QString::fromStdString(name)) : nullptr;
    }
    // A real mouse click on the widget of control `name`.
    void Click(const ui::Form& form, const std::string& name) {
        front_end_.Sync();
        QWidget* widget = Drawn(form, name);
        ASSERT_NE(widget, nullptr) << name;
        ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << name;
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Saves the picture of `form`'s window as NAME.png in the screenshot folder of the build.
    void Shoot(const ui::Form& form, const std::string& name) {
        front_end_.Sync();
        FormWindow* window = front_end_.WindowOf(form);
        ASSERT_NE(window, nullptr) << name;
        std::filesystem::create_directories(QV_SCREENSHOT_DIR);
        EXPECT_TRUE(window->grab().save(QString::fromStdString(std::string(QV_SCREENSHOT_DIR) + "/" + name + ".png")));
    }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "test_desktop";
    static inline char* argv_[] = {name_, nullptr};
    FrontEnd front_end_;
};

// Lets Qt deliver its events until `shown` holds (the model's changes are drawn by then).
inline bool WaitUntil(const std::function<bool()>& shown) {
    return QTest::qWaitFor(shown, 20000);
}

// Runs `act` once, as soon as `ready` holds at a turn of Qt's event loop.
inline void WhenReady(std::function<bool()> ready, std::function<void()> act) {
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, ready, act] {
        if (!ready()) return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(10);
}

// Runs `act` on the topmost modal dialog of type W as soon as one is open.
template <class W>
void WhenModal(std::function<void(W*)> act) {
    WhenReady([] { return qobject_cast<W*>(QApplication::activeModalWidget()) != nullptr; },
              [act] { act(qobject_cast<W*>(QApplication::activeModalWidget())); });
}

class DrawnForms : public ::testing::Test {
protected:
    ~DrawnForms() override { ResetThreadState(); }
    template <class W = QWidget>
    W* Drawn(const ui::Form& form, const std::string& name) {
        return screen_.Drawn<W>(form, name);
    }

    TestFrontEnd screen_;
    FrontEnd& front_end_ = screen_.Get();
};

}  // namespace qv::desktop::testing
