// The view of the flex grid: its cells, fixed rows and columns (shaded), column widths, row heights and
// alignments drawn in a table widget; a press on a cell is the person's click on it (mouse down, the
// cell left and entered, click, mouse up, as the grid's model raises them).
#include <algorithm>

#include <QHeaderView>
#include <QTableWidget>

#include "desktop/kind_views.h"
#include "platform/ui/flex_grid.h"

namespace qv::desktop {
namespace {

// VB's column alignments (flexAlignLeftTop 0 … flexAlignRightBottom 8, general 9) as Qt's.
Qt::Alignment CellAlignment(int vb_alignment) {
    const int horizontal = vb_alignment >= 0 && vb_alignment <= 8 ? vb_alignment / 3 : 0;
    return (horizontal == 1 ? Qt::AlignHCenter : horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

class GridView : public ControlView {
public:
    GridView(ui::FlexGrid& grid, QWidget* parent) : ControlView(grid, new QTableWidget(parent)), grid_(grid) {
        auto* widget = static_cast<QTableWidget*>(Widget());
        widget->horizontalHeader()->hide();
        widget->verticalHeader()->hide();
        widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        widget->setSelectionMode(QAbstractItemView::NoSelection);
        QObject::connect(widget, &QTableWidget::cellPressed,
                         [this](int row, int col) { Forward([this, row, col] { grid_.UserClickCell(row, col); }); });
    }
    QSize NaturalSize() const override {
        int width = 4;
        for (int c = 0; c < grid_.Cols(); ++c) width += Pixels(grid_.ColWidth(c));
        return QSize(std::min(width, 600), 160);
    }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QTableWidget*>(Widget());
        widget->setRowCount(grid_.Rows());
        widget->setColumnCount(grid_.Cols());
        widget->setShowGrid(grid_.GridLineWidth > 0);
        const QColor fixed = widget->palette().color(QPalette::Button);
        for (int c = 0; c < grid_.Cols(); ++c) {
            // A column the model gives no width stays hidden.
            const int model = Pixels(grid_.ColWidth(c));
            const int width = model > 0 ? std::max(model, HeadingWidth(*widget, c)) : 0;
            if (widget->columnWidth(c) != width) widget->setColumnWidth(c, width);
        }
        for (int r = 0; r < grid_.Rows(); ++r) {
            widget->setRowHeight(r, std::max(Pixels(grid_.RowHeight(r)), 16));
            for (int c = 0; c < grid_.Cols(); ++c) {
                QTableWidgetItem* item = widget->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem();
                    widget->setItem(r, c, item);
                }
                item->setText(ToQString(grid_.TextMatrix(r, c)));
                item->setTextAlignment(CellAlignment(grid_.ColAlignment(c)));
                const bool is_fixed = r < grid_.FixedRows || c < grid_.FixedCols;
                item->setBackground(is_fixed ? QBrush(fixed) : QBrush());
            }
        }
    }

private:
    // The room the headings of column `c` (the fixed rows' texts) need in the front end's font: a column
    // grows to its heading where the design's width is too narrow for it, as a label grows to its caption.
    int HeadingWidth(const QTableWidget& widget, int c) const {
        constexpr int kCellPadding = 8;  // the cell's margins on both sides
        int width = 0;
        for (int r = 0; r < std::min(grid_.FixedRows, grid_.Rows()); ++r)
            width = std::max(width, widget.fontMetrics().horizontalAdvance(ToQString(grid_.TextMatrix(r, c))));
        return width > 0 ? width + kCellPadding : 0;
    }

    ui::FlexGrid& grid_;
};

}  // namespace

std::unique_ptr<ControlView> MakeGridView(ui::Control& control, QWidget* parent) {
    if (auto* grid = dynamic_cast<ui::FlexGrid*>(&control)) return std::make_unique<GridView>(*grid, parent);
    return nullptr;
}

}  // namespace qv::desktop
