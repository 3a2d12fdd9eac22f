// Drawing one form: its views, its layout and the window's own buttons and keys.
#include "desktop/form_window.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "desktop/reading_order.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/list_controls.h"

namespace qv::desktop {
namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kTabsHeight = 30;

// Kinds that take the whole width of their container when the model places them nowhere.
bool TakesFullWidth(const ui::Control& control) {
    if (auto* box = dynamic_cast<const ui::TextBox*>(&control)) return box->MultiLine;
    return dynamic_cast<const ui::Frame*>(&control) || dynamic_cast<const ui::TabStrip*>(&control) ||
           dynamic_cast<const ui::ListView*>(&control) || dynamic_cast<const ui::FlexGrid*>(&control) ||
           dynamic_cast<const ui::TreeView*>(&control);
}

// Whether the person can put the focus on `widget` with the keyboard: it is shown, enabled and some of it
// is in sight (a control beyond its frame's edge, as the period page's advanced settings before the
// wizard widens, is cut away).
bool Reachable(const QWidget& widget) {
    return widget.isVisible() && widget.isEnabled() && !widget.visibleRegion().isEmpty();
}

}  // namespace

bool PlacedByModel(const ui::Control& control) {
    return (control.Width > 0 && control.Height > 0) || (control.Left != 0 && control.Top != 0) || control.Left < 0 ||
           control.Top < 0;
}

FormWindow::FormWindow(ui::Form& form) : QWidget(nullptr), form_(form) {
    setObjectName(ToQString(form.Name()));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

FormWindow::~FormWindow() = default;

void FormWindow::AddNewViews() {
    for (ui::Control* control : form_.Controls()) {
        if (views_.count(control)) continue;
        auto view = MakeControlView(*control, this);
        // Shown by the layout, once it is inside its container.
        if (QWidget* widget = view->Widget()) widget->hide();
        views_[control] = std::move(view);
    }
}

void FormWindow::OrderTabs() {
    tab_order_.clear();
    AppendInTabOrder(nullptr, tab_order_);
}

bool FormWindow::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab walk the window's own order, past what is hidden, disabled or out of sight.
    const auto count = static_cast<std::ptrdiff_t>(tab_order_.size());
    if (count == 0) return QWidget::focusNextPrevChild(next);
    const auto found = std::find_if(tab_order_.begin(), tab_order_.end(), [](const QWidget* widget) {
        return widget == QApplication::focusWidget() || widget->isAncestorOf(QApplication::focusWidget());
    });
    std::ptrdiff_t at = found == tab_order_.end() ? (next ? -1 : count) : found - tab_order_.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        at = (at + (next ? 1 : -1) + count) % count;
        QWidget* widget = tab_order_[static_cast<std::size_t>(at)];
        if (Reachable(*widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void FormWindow::AppendInTabOrder(const ui::Control* container, std::vector<QWidget*>& order) {
    // The shown children: TabIndex first; among equals, the way a person reads the container (down a
    // column before the next one, a row left to right).
    std::map<int, std::vector<std::pair<const ui::Control*, QWidget*>>> by_index;
    for (const ui::Control* control : form_.Controls()) {
        QWidget* widget = control->Container == container ? views_[control]->Widget() : nullptr;
        if (widget && !widget->isHidden()) by_index[control->TabIndex].emplace_back(control, widget);
    }
    for (const auto& [index, children] : by_index) {
        std::vector<QRect> places;
        for (const auto& child : children) places.push_back(child.second->geometry());
        for (std::size_t at : ReadingOrder(places)) {
            const auto& [control, widget] = children[at];
            if (widget->focusPolicy() & Qt::TabFocus) order.push_back(widget);
            AppendInTabOrder(control, order);
        }
    }
}

void FormWindow::FocusFirstControl() {
    if (focusWidget()) return;
    // The first focus is drawn as one the person gave with Tab: the window shows where the keys go before
    // the first key is pressed.
    setAttribute(Qt::WA_KeyboardFocusChange);
    for (QWidget* widget : tab_order_) {
        if (Reachable(*widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void FormWindow::Sync() {
    AddNewViews();
    for (auto& [control, view] : views_) view->Sync();
    const QString title = ToQString(form_.Caption);
    if (windowTitle() != title) setWindowTitle(title);
    if (isEnabled() != form_.Enabled) setEnabled(form_.Enabled);
    if (form_.BackColor != 0xFFFFFF && palette().color(QPalette::Window) != ColorOf(form_.BackColor)) {
        QPalette shade = palette();
        shade.setColor(QPalette::Window, ColorOf(form_.BackColor));
        setPalette(shade);
        setAutoFillBackground(true);
    }
    const int model_width = Pixels(form_.Width);
    const Extent content = LayOut(nullptr, this, model_width > 0 ? model_width : 480);
    const QSize size = SizeToHold(QSize(model_width, Pixels(form_.Height)), content);
    // The person does not resize a form: its size is the model's.
    if (this->size() != size || minimumSize() != maximumSize()) setFixedSize(size);
    OrderTabs();
    if (placed_) return;
    placed_ = true;
    if (form_.Left != 0 || form_.Top != 0) {
        move(Pixels(form_.Left), Pixels(form_.Top));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

QSize FormWindow::SizeOf(ControlView& view, int available_width) {
    const ui::Control& control = view.Model();
    if (QWidget* area = view.ChildArea()) {
        const int width = control.Width > 0 ? Pixels(control.Width) : available_width;
        Extent inner = LayOut(&control, area, width);
        if (area != view.Widget()) inner.size.rheight() += kTabsHeight;  // a tab strip's tabs sit above its area
        return SizeToHold(QSize(width, Pixels(control.Height)), inner);
    }
    const QSize natural = view.NaturalSize();
    const int width = control.Width > 0         ? Pixels(control.Width)
                      : TakesFullWidth(control) ? std::max(available_width, natural.width())
                                                : natural.width();
    return view.SizeFor(QSize(width, control.Height > 0 ? Pixels(control.Height) : natural.height()));
}

FormWindow::Extent FormWindow::LayOut(const ui::Control* container, QWidget* area, int width) {
    const ControlView* holder = container ? ViewOf(*container) : nullptr;
    const auto* strip = dynamic_cast<const ui::TabStrip*>(container);
    std::vector<std::pair<ui::Control*, ControlView*>> placed, flowing;
    for (ui::Control* control : form_.Controls()) {
        if (control->Container != container) continue;
        ControlView* view = views_[control].get();
        QWidget* widget = view->Widget();
        if (!widget) continue;
        if (widget->parentWidget() != area) widget->setParent(area);
        // A tab strip's area holds every page's controls in place; those of the other pages hide and
        // take no room.
        const bool shown = control->Visible && (!strip || strip->ShowsWithCurrentTab(*control));
        widget->setVisible(shown);
        if (shown) (PlacedByModel(*control) ? placed : flowing).emplace_back(control, view);
    }
    // The controls the model places come first; the others flow below them, row by row.
    QSize extent(0, 0), grown_reach(0, 0);
    const bool flowed = !flowing.empty();
    int y = (holder ? holder->TopInset() : 0) + kMargin;
    for (const auto& [control, view] : placed) {
        const QSize size = SizeOf(*view, width - 2 * kMargin);
        const QPoint at(Pixels(control->Left), Pixels(control->Top));
        view->Widget()->setGeometry(QRect(at, size));
        const bool fitted = control->Width > 0 && at.x() >= 0 && at.x() + Pixels(control->Width) <= width;
        if (fitted && (size.width() > Pixels(control->Width) || size.height() > Pixels(control->Height)))
            grown_reach = grown_reach.expandedTo(QSize(at.x() + size.width(), at.y() + size.height()));
        extent = extent.expandedTo(QSize(at.x() + size.width() + kMargin, at.y() + size.height() + kMargin));
        if (at.y() >= 0) y = std::max(y, at.y() + size.height() + kGap);
    }
    int x = kMargin, row_height = 0;
    for (const auto& [control, view] : flowing) {
        const QSize size = SizeOf(*view, width - 2 * kMargin);
        const bool full = TakesFullWidth(*control) && control->Width == 0;
        if (x > kMargin && (full || x + size.width() > width - kMargin)) {
            x = kMargin;
            y += row_height + kGap;
            row_height = 0;
        }
        view->Widget()->setGeometry(QRect(QPoint(x, y), size));
        extent = extent.expandedTo(QSize(x + size.width() + kMargin, y + size.height() + kMargin));
        x = full ? width : x + size.width() + kGap;  // a full-width control ends its row
        row_height = std::max(row_height, size.height());
    }
    return {extent, flowed, grown_reach};
}

QSize FormWindow::SizeToHold(QSize model, const Extent& content) {
    // Controls placed past the edge are cut off, as the model has them.
    if (!content.flowed && model.width() > 0 && model.height() > 0) return model.expandedTo(content.grown_reach);
    return model.expandedTo(content.size);
}

void FormWindow::ForgetControl(const ui::Control& control) {
    tab_order_.clear();
    views_.erase(&control);
}

void FormWindow::FocusArrived(QWidget* widget) {
    // The innermost view holding the widget: an editor inside a frame is the editor's control.
    for (QWidget* at = widget; at && at != this; at = at->parentWidget()) {
        for (auto& [control, view] : views_) {
            if (view->Widget() != at) continue;
            view->FocusArrived();
            return;
        }
    }
}

ControlView* FormWindow::ViewOf(const ui::Control& control) const {
    auto found = views_.find(&control);
    return found == views_.end() ? nullptr : found->second.get();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: its QueryUnload may refuse; when it unloads, the model hides this window.
    event->ignore();
    form_.UserClose();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        PressButton(true);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PressButton(false);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void FormWindow::PressButton(bool cancel) {
    for (ui::Control* control : form_.Controls()) {
        auto* button = dynamic_cast<ui::CommandButton*>(control);
        if (button && (cancel ? button->Cancel : button->Default)) {
            button->UserClick();
            return;
        }
    }
}

}  // namespace qv::desktop
