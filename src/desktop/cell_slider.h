// The slider drawn for a slider control. Where it lies over a cell of a grid beside it (a grid's in-cell
// editor), it keeps the cell's number in view: the number it holds stands where the cell shows its own,
// aligned as the cell aligns it, and the slider takes the rest of the cell. Qt's GUI thread.
#pragma once

#include <QRect>
#include <QSlider>

class QLabel;

namespace qv::desktop {

class CellSlider : public QSlider {
public:
    explicit CellSlider(QWidget* parent);
    // The number shown beside the slider while it edits a cell; hidden otherwise.
    const QLabel* Number() const { return number_; }

protected:
    // Where the slider itself is drawn and takes the mouse: beside the number while it edits a cell.
    void initStyleOption(QStyleOptionSlider* option) const override;
    void sliderChange(SliderChange change) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Finds the grid cell under the slider, if any, and shares the room between the number and the slider.
    void Arrange();

    QLabel* number_;
    QRect track_;  // the slider's own room; empty: the whole widget
};

}  // namespace qv::desktop
