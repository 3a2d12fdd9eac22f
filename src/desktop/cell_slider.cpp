// A slider that keeps the number of the grid cell it edits in view.
#include "desktop/cell_slider.h"

#include <algorithm>

#include <QLabel>
#include <QStyleOptionSlider>
#include <QTableWidget>

namespace qv::desktop {
namespace {

constexpr int kNumberPadding = 4;  // each side of the number, as a cell keeps its text off its edges

// The item of a grid among `slider`'s siblings under the slider's middle, or null.
const QTableWidgetItem* CellUnder(const QSlider& slider) {
    const QWidget* area = slider.parentWidget();
    if (!area) return nullptr;
    const QPoint middle = slider.geometry().center();
    for (const QObject* child : area->children()) {
        const auto* grid = qobject_cast<const QTableWidget*>(child);
        if (!grid || grid->isHidden() || !grid->geometry().contains(middle)) continue;
        if (const QTableWidgetItem* item = grid->itemAt(grid->viewport()->mapFrom(area, middle))) return item;
    }
    return nullptr;
}

}  // namespace

CellSlider::CellSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent), number_(new QLabel(this)) {
    number_->hide();
    number_->setAutoFillBackground(true);
    // A click on the number is no step of the slider under it.
    number_->setAttribute(Qt::WA_NoMousePropagation);
}

void CellSlider::sliderChange(SliderChange change) {
    QSlider::sliderChange(change);
    // Also when the model sets the value, with the signals held back.
    if (change == SliderValueChange) number_->setNum(value());
}

void CellSlider::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    if (!track_.isEmpty()) option->rect = track_;
}

void CellSlider::moveEvent(QMoveEvent* event) {
    QSlider::moveEvent(event);
    Arrange();
}

void CellSlider::resizeEvent(QResizeEvent* event) {
    QSlider::resizeEvent(event);
    Arrange();
}

void CellSlider::showEvent(QShowEvent* event) {
    QSlider::showEvent(event);
    Arrange();
}

void CellSlider::Arrange() {
    const QTableWidgetItem* cell = CellUnder(*this);
    if (!cell) {
        number_->hide();
        track_ = QRect();
        update();
        return;
    }
    const QTableWidget* grid = cell->tableWidget();
    number_->setFont(grid->font());
    QPalette shade = number_->palette();
    shade.setColor(QPalette::Window, grid->palette().color(QPalette::Base));
    number_->setPalette(shade);
    const Qt::Alignment alignment = Qt::Alignment(cell->textAlignment());
    number_->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    number_->setNum(value());
    // Room for the widest number the slider can hold.
    const QFontMetrics metrics = number_->fontMetrics();
    const int room = std::min(width() / 2, std::max(metrics.horizontalAdvance(QString::number(minimum())),
                                                    metrics.horizontalAdvance(QString::number(maximum()))) +
                                               2 * kNumberPadding);
    const bool number_left = (alignment & Qt::AlignLeft) != 0;
    number_->setGeometry(number_left ? QRect(0, 0, room, height()) : QRect(width() - room, 0, room, height()));
    number_->setContentsMargins(kNumberPadding, 0, kNumberPadding, 0);
    track_ = number_left ? QRect(room, 0, width() - room, height()) : QRect(0, 0, width() - room, height());
    number_->show();
    update();
}

}  // namespace qv::desktop
