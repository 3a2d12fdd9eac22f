// A front end on the test's thread, with helpers to find the widget drawn for a control, to wait until
// the windows show what the model says, to act on a window once it is open (the helpers poll from Qt's
// event loop, which runs inside the model's message loop), to save a window's picture under the build
// folder and to note which windows came and went.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "desktop/front_end.h"
#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"

namespace qv::desktop::testing {

// Saves `widget`'s picture as NAME.png in the screenshot folder of the build.
inline bool SavePicture(QWidget& widget, const std::string& name) {
    std::filesystem::create_directories(QV_SCREENSHOT_DIR);
    return widget.grab().save(QString::fromStdString(std::string(QV_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// Whether a person sees `widget`'s middle: no frame or page around it cuts it away. A person acts only on
// what is on the screen.
inline bool InSight(const QWidget& widget) {
    return widget.visibleRegion().boundingRect().contains(widget.rect().center());
}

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
        ASSERT_TRUE(InSight(*widget)) << name << " is not where a person sees it";
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Saves the picture of `form`'s window as NAME.png in the screenshot folder of the build.
    void Shoot(const ui::Form& form, const std::string& name) {
        front_end_.Sync();
        FormWindow* window = front_end_.WindowOf(form);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(SavePicture(*window, name));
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

// Notes each close request that reaches `window` (a window manager's, or any other), so that a test can
// wait until one sent through the X server has arrived.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(QWidget* window) : window_(window) { window_->installEventFilter(this); }
    ~CloseWatch() override { window_->removeEventFilter(this); }

    int arrived = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) ++arrived;
        return false;
    }

private:
    QWidget* window_;
};

// While it lives, notes in order each form window that comes on screen or leaves it ("frmSplash shown",
// "frmSplash hidden"), and saves the picture of form `form` as `picture` each time it shows. The test
// adds its own marks between them.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(std::string form = {}, std::string picture = {})
        : form_(std::move(form)), picture_(std::move(picture)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~WindowWatch() override { QApplication::instance()->removeEventFilter(this); }

    void Mark(const std::string& what) { seen.push_back(what); }
    std::vector<std::string> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        if ((!shown && event->type() != QEvent::Hide) || event->spontaneous()) return false;
        auto* window = dynamic_cast<FormWindow*>(watched);
        if (!window) return false;
        // The window's name is its form's: the form may be ending when its window hides.
        const std::string form = window->objectName().toStdString();
        seen.push_back(form + (shown ? " shown" : " hidden"));
        if (shown && form == form_) {
            EXPECT_TRUE(SavePicture(*window, picture_)) << form;
        }
        return false;
    }

private:
    std::string form_;
    std::string picture_;
};

// Whether `control` and every frame or tab strip holding it are visible, each on its strip's current
// page: it is on the form's window.
inline bool OnWindow(const ui::Control& control) {
    for (const ui::Control* at = &control; at; at = at->Container) {
        if (!at->Visible) return false;
        const auto* strip = dynamic_cast<const ui::TabStrip*>(at->Container);
        if (strip && !strip->ShowsWithCurrentTab(*at)) return false;
    }
    return true;
}

// Whether a visible control that the model places nowhere is held by `container`.
inline bool HoldsFlowingControls(const ui::Form& form, const ui::Control& container) {
    for (const ui::Control* control : form.Controls()) {
        if (control->Container == &container && control->Visible && !PlacedByModel(*control)) return true;
    }
    return false;
}

// The controls on `form`'s window that the model places but that are drawn elsewhere, each as "name:
// drawn (x,y w×h), model (x,y w×h)". A placed control stands at its left and top in pixels inside the
// widget of its container, as wide and as high in pixels as the model says where it gives a size; only
// a frame that holds controls the model places nowhere may be larger, to hold them.
inline std::vector<std::string> Misplaced(FrontEnd& screen, const ui::Form& form) {
    screen.Sync();
    std::vector<std::string> wrong;
    FormWindow* window = screen.WindowOf(form);
    if (!window) return {form.Name() + " is not drawn"};
    const auto text = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "×" +
               std::to_string(r.height()) + ")";
    };
    for (const ui::Control* control : form.Controls()) {
        const ControlView* view = window->ViewOf(*control);
        if (!view || !view->Widget() || !OnWindow(*control) || !PlacedByModel(*control)) continue;
        const QRect drawn = view->Widget()->geometry();
        const QRect model(Pixels(control->Left), Pixels(control->Top),
                          control->Width > 0 ? Pixels(control->Width) : drawn.width(),
                          control->Height > 0 ? Pixels(control->Height) : drawn.height());
        // A frame grows to hold what flows in it, a label to its caption in the front end's font.
        const bool may_grow = HoldsFlowingControls(form, *control) || qobject_cast<const QLabel*>(view->Widget());
        const bool grown = may_grow && drawn.topLeft() == model.topLeft() && drawn.width() >= model.width() &&
                           drawn.height() >= model.height();
        if (drawn != model && !grown)
            wrong.push_back(view->Widget()->objectName().toStdString() + ": drawn " + text(drawn) + ", model " +
                            text(model));
    }
    return wrong;
}

// Where a person sees `widget`: a label is the ink of its caption, whose line and blanks may reach past
// the label into the room of its neighbours (an empty label shows nothing); any other control is its
// whole rectangle.
inline QRect SeenPart(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    if (label && label->text().isEmpty() && label->pixmap().isNull()) return {};  // shows nothing
    if (!label || label->text().isEmpty() || label->wordWrap()) return widget.geometry();
    const QFontMetrics metrics = label->fontMetrics();
    const QRect ink = metrics.tightBoundingRect(label->text());
    const int advance = metrics.horizontalAdvance(label->text());
    const int start = label->alignment() & Qt::AlignRight     ? widget.width() - advance
                      : label->alignment() & Qt::AlignHCenter ? (widget.width() - advance) / 2
                                                              : 0;
    return QRect(widget.x() + start + ink.left(), widget.y() + metrics.ascent() + ink.top(), ink.width(), ink.height());
}

// What a designer would fault on `form`'s window, each as a line: a shown control that reaches outside
// the widget of its frame, tab page or form; two shown controls of one container that overlap; a caption
// cut off by its control's width, or a label's caption by its height; a control the model puts away at
// a negative place is left out. With
// `advanced_part`, a control wholly right of its container's edge
// counts as part of a wider layout that the container does not show yet (not one that straddles it).
inline std::vector<std::string> Crowded(FrontEnd& screen, const ui::Form& form, bool advanced_part = false) {
    screen.Sync();
    FormWindow* window = screen.WindowOf(form);
    if (!window) return {form.Name() + " is not drawn"};
    const auto text = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "×" +
               std::to_string(r.height()) + ")";
    };
    std::vector<QWidget*> shown;
    for (const ui::Control* control : form.Controls()) {
        const ControlView* view = window->ViewOf(*control);
        // A control the model puts wholly left of or above the window is put away, not shown.
        const bool put_away = control->Left + control->Width <= 0 || control->Top + control->Height <= 0;
        if (view && view->Widget() && OnWindow(*control) && !put_away) shown.push_back(view->Widget());
    }
    std::vector<std::string> faults;
    const auto name = [](const QWidget* widget) { return widget->objectName().toStdString(); };
    for (QWidget* widget : shown) {
        const QRect area(QPoint(0, 0), widget->parentWidget()->size());
        const QRect at = widget->geometry();
        if (!area.contains(at) && !(advanced_part && at.left() >= area.width()))
            faults.push_back(name(widget) + " " + text(at) + " reaches outside its container " + text(area));
        // The caption's room: what the widget asks for, against what it is given.
        const bool wraps = qobject_cast<QLabel*>(widget) && qobject_cast<QLabel*>(widget)->wordWrap();
        if (wraps) {
            if (widget->heightForWidth(at.width()) > at.height())
                faults.push_back(name(widget) + " " + text(at) + " cuts its text off below");
        } else if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
            const QString caption = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                                  : qobject_cast<QAbstractButton*>(widget)->text();
            QString plain = caption;
            plain.remove('&');
            int needed = widget->fontMetrics().horizontalAdvance(plain);
            if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) needed += 20;  // the mark
            if (qobject_cast<QPushButton*>(widget)) needed += 8;                                        // the bevel
            if (needed > at.width())
                faults.push_back(name(widget) + " " + text(at) + " cuts off \"" + caption.toStdString() + "\"");
            if (qobject_cast<QLabel*>(widget) && !caption.isEmpty() &&
                widget->fontMetrics().height() * (caption.count('\n') + 1) > at.height())
                faults.push_back(name(widget) + " " + text(at) + " cuts \"" + caption.toStdString() + "\" off below");
        }
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            if (shown[a]->parentWidget() == shown[b]->parentWidget() &&
                SeenPart(*shown[a]).intersects(SeenPart(*shown[b])))
                faults.push_back(name(shown[a]) + " " + text(shown[a]->geometry()) + " overlaps " + name(shown[b]) +
                                 " " + text(shown[b]->geometry()));
        }
    }
    return faults;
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
