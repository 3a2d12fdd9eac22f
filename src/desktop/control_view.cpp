// What every view does alike: the common properties, the choice of view by kind, text conversions.
#include "desktop/control_view.h"

#include <vector>

#include <QPalette>
#include <QPointer>

#include "desktop/kind_views.h"
#include "platform/ui/form_observer.h"

namespace qv::desktop {
namespace {

// A view for controls that show nothing (timers, image lists).
class HiddenView : public ControlView {
public:
    explicit HiddenView(ui::Control& control) : ControlView(control, nullptr) {}

protected:
    void SyncValue() override {}
};

// Widgets retired while an action may be running, and how many actions are running (nested ones come
// from modal forms). QPointer forgets a widget that Qt deleted with its window.
std::vector<QPointer<QWidget>>& RetiredWidgets() {
    static std::vector<QPointer<QWidget>> retired;
    return retired;
}
int running_actions = 0;

}  // namespace

void Retire(QWidget* widget) {
    widget->hide();
    RetiredWidgets().emplace_back(widget);
}

void DeleteRetired() {
    std::vector<QPointer<QWidget>> retired;
    retired.swap(RetiredWidgets());
    for (QPointer<QWidget>& widget : retired) delete widget.data();
}

ControlView::ControlView(ui::Control& control, QWidget* widget) : control_(control), widget_(widget) {
    if (!widget_) return;
    widget_->setObjectName(
        ToQString(control.Index() < 0 ? control.Name() : control.Name() + "(" + std::to_string(control.Index()) + ")"));
}

ControlView::~ControlView() {
    *alive_ = false;
    if (!widget_) return;
    widget_->disconnect();
    Retire(widget_);
}

void ControlView::Sync() {
    if (!widget_) return;
    syncing_ = true;
    const bool blocked = widget_->blockSignals(true);
    // Only what differs from the widget is set again: a redraw of an unchanged control costs no paint.
    if (widget_->isEnabled() != control_.Enabled) widget_->setEnabled(control_.Enabled);
    const QString tip = ToQString(control_.ToolTipText);
    if (widget_->toolTip() != tip) widget_->setToolTip(tip);
    QFont font = widget_->font();
    if (!control_.FontName.empty()) font.setFamily(ToQString(control_.FontName));
    if (control_.FontSize > 0) font.setPointSizeF(control_.FontSize);
    font.setBold(control_.FontBold);
    if (font != widget_->font()) widget_->setFont(font);
    if (control_.ForeColor != 0) {
        QPalette palette = widget_->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, ColorOf(control_.ForeColor));
        if (palette != widget_->palette()) widget_->setPalette(palette);
    }
    SyncValue();
    widget_->blockSignals(blocked);
    syncing_ = false;
}

void ControlView::Forward(const std::function<void()>& entry) {
    // The last action has returned out of every widget it ran in: what it retired can go.
    if (running_actions == 0) DeleteRetired();
    const std::shared_ptr<bool> alive = alive_;
    ++running_actions;
    try {
        entry();
    } catch (...) {
        --running_actions;
        throw;
    }
    --running_actions;
    // What the action changed elsewhere on the forms is drawn with the next redraw.
    if (ui::FormObserver* observer = ui::CurrentFormObserver()) observer->ModelChanged();
    if (*alive) Sync();
}

void ControlView::FocusArrived() {
    if (control_.HasFocus()) return;
    // The focus moves while Qt hands it over, also between windows: nothing retired is deleted under that
    // hand-over, so this counts as a running action, and the handlers' changes are drawn with the next
    // redraw.
    ++running_actions;
    try {
        control_.SetFocus();
    } catch (...) {
        --running_actions;
        throw;
    }
    --running_actions;
}

QSize ControlView::NaturalSize() const {
    return widget_ ? widget_->sizeHint().expandedTo(QSize(16, 16)) : QSize();
}

std::unique_ptr<ControlView> MakeControlView(ui::Control& control, QWidget* parent) {
    if (auto view = MakeSimpleView(control, parent)) return view;
    if (auto view = MakeListView(control, parent)) return view;
    if (auto view = MakeGridView(control, parent)) return view;
    return std::make_unique<HiddenView>(control);
}

QColor ColorOf(long vb_color) {
    return QColor(static_cast<int>(vb_color & 0xFF), static_cast<int>((vb_color >> 8) & 0xFF),
                  static_cast<int>((vb_color >> 16) & 0xFF));
}

QString PlainCaption(const std::string& caption) {
    QString text = ToQString(caption);
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLocale SystemLocale() {
    return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
}

std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace qv::desktop
