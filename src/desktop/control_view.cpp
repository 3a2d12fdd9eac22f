// What every view does alike: the common properties, the choice of view by kind, text conversions.
#include "desktop/control_view.h"

#include <QPalette>

#include "desktop/kind_views.h"

namespace qv::desktop {
namespace {

// A view for controls that show nothing (timers, image lists).
class HiddenView : public ControlView {
public:
    explicit HiddenView(ui::Control& control) : ControlView(control, nullptr) {}

protected:
    void SyncValue() override {}
};

}  // namespace

ControlView::ControlView(ui::Control& control, QWidget* widget) : control_(control), widget_(widget) {
    if (!widget_) return;
    widget_->setObjectName(
        ToQString(control.Index() < 0 ? control.Name() : control.Name() + "(" + std::to_string(control.Index()) + ")"));
}

ControlView::~ControlView() {
    *alive_ = false;
    if (!widget_) return;
    // The widget may be inside one of its own signals (a click that unloaded the form): it goes later.
    widget_->disconnect();
    widget_->hide();
    widget_->deleteLater();
}

void ControlView::Sync() {
    if (!widget_) return;
    syncing_ = true;
    const bool blocked = widget_->blockSignals(true);
    widget_->setEnabled(control_.Enabled);
    widget_->setToolTip(ToQString(control_.ToolTipText));
    QFont font = widget_->font();
    if (!control_.FontName.empty()) font.setFamily(ToQString(control_.FontName));
    if (control_.FontSize > 0) font.setPointSizeF(control_.FontSize);
    font.setBold(control_.FontBold);
    widget_->setFont(font);
    if (control_.ForeColor != 0) {
        QPalette palette = widget_->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, ColorOf(control_.ForeColor));
        widget_->setPalette(palette);
    }
    SyncValue();
    widget_->blockSignals(blocked);
    syncing_ = false;
}

void ControlView::Forward(const std::function<void()>& entry) {
    const std::shared_ptr<bool> alive = alive_;
    entry();
    if (*alive) Sync();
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

std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace qv::desktop
