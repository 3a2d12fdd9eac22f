// The views of the list control kinds: the entries, items and nodes of the model drawn in Qt's list
// widgets, rebuilt only when the model's entries differ from those drawn; the person's choice goes to
// the control's selecting entry point, which raises its Click, ItemClick or NodeClick.
#include <string>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "desktop/kind_views.h"
#include "platform/ui/list_controls.h"

namespace qv::desktop {
namespace {

QStringList EntryTexts(const ui::ListEntries& entries) {
    QStringList texts;
    for (int i = 0; i < entries.ListCount(); ++i) texts.push_back(ToQString(entries.List(i)));
    return texts;
}

class ComboView : public ControlView {
public:
    ComboView(ui::ComboBox& combo, QWidget* parent) : ControlView(combo, new QComboBox(parent)), combo_(combo) {
        auto* widget = static_cast<QComboBox*>(Widget());
        widget->setMaxVisibleItems(20);
        QObject::connect(widget, &QComboBox::activated,
                         [this](int index) { Forward([this, index] { combo_.SetListIndex(index); }); });
    }
    QSize NaturalSize() const override { return QSize(std::max(Widget()->sizeHint().width(), 120), 24); }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QComboBox*>(Widget());
        const QStringList texts = EntryTexts(combo_);
        QStringList shown;
        for (int i = 0; i < widget->count(); ++i) shown.push_back(widget->itemText(i));
        if (shown != texts) {
            widget->clear();
            widget->addItems(texts);
        }
        const bool editable = combo_.Style != 2;
        if (widget->isEditable() != editable) {
            widget->setEditable(editable);
            if (editable) {
                QObject::connect(widget->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
                    Forward([this, text] { combo_.SetText(ToStdString(text)); });
                });
            }
        }
        widget->setCurrentIndex(combo_.ListIndex());
        if (editable && widget->currentText() != ToQString(combo_.Text()))
            widget->setEditText(ToQString(combo_.Text()));
        if (combo_.DroppedWidth > 0) widget->view()->setMinimumWidth(Pixels(combo_.DroppedWidth));
    }

private:
    ui::ComboBox& combo_;
};

class ListBoxView : public ControlView {
public:
    ListBoxView(ui::ListBox& list, QWidget* parent) : ControlView(list, new QListWidget(parent)), list_(list) {
        QObject::connect(static_cast<QListWidget*>(Widget()), &QListWidget::itemClicked, [this](QListWidgetItem* item) {
            const int row = static_cast<QListWidget*>(Widget())->row(item);
            Forward([this, row] {
                if (list_.MultiSelect == 0) {
                    list_.SetListIndex(row);
                } else {
                    list_.SetSelected(row, !list_.Selected(row));
                }
            });
        });
    }
    QSize NaturalSize() const override { return QSize(200, 120); }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QListWidget*>(Widget());
        widget->setSelectionMode(list_.MultiSelect == 0 ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::MultiSelection);
        const QStringList texts = EntryTexts(list_);
        QStringList shown;
        for (int i = 0; i < widget->count(); ++i) shown.push_back(widget->item(i)->text());
        if (shown != texts) {
            widget->clear();
            widget->addItems(texts);
            // A row longer than the list is wide is read whole in its tooltip.
            for (int i = 0; i < widget->count(); ++i) widget->item(i)->setToolTip(texts[i]);
        }
        for (int i = 0; i < widget->count(); ++i) {
            if (widget->item(i)->isSelected() != list_.Selected(i)) widget->item(i)->setSelected(list_.Selected(i));
        }
        widget->setCurrentRow(list_.ListIndex(), QItemSelectionModel::NoUpdate);
    }

private:
    ui::ListBox& list_;
};

// A list view in report form: the column headers, then each item's text and sub-items.
class ListViewView : public ControlView {
public:
    ListViewView(ui::ListView& list, QWidget* parent) : ControlView(list, new QTreeWidget(parent)), list_(list) {
        auto* widget = static_cast<QTreeWidget*>(Widget());
        widget->setRootIsDecorated(false);
        QObject::connect(widget, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item, int) {
            const int index = static_cast<QTreeWidget*>(Widget())->indexOfTopLevelItem(item) + 1;
            Forward([this, index] { list_.SelectItem(index); });
        });
    }
    QSize NaturalSize() const override { return QSize(400, 140); }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QTreeWidget*>(Widget());
        const auto columns = static_cast<int>(std::max<std::size_t>(list_.ColumnHeaders.size(), 1));
        QStringList headers;
        for (const auto& header : list_.ColumnHeaders) headers.push_back(ToQString(header.text));
        if (widget->columnCount() != columns) widget->setColumnCount(columns);
        QStringList shown;
        for (int c = 0; c < widget->headerItem()->columnCount(); ++c) shown.push_back(widget->headerItem()->text(c));
        if (shown.mid(0, headers.size()) != headers) widget->setHeaderLabels(headers);
        if (widget->isHeaderHidden() != list_.ColumnHeaders.empty())
            widget->setHeaderHidden(list_.ColumnHeaders.empty());
        for (std::size_t c = 0; c < list_.ColumnHeaders.size(); ++c)
            widget->setColumnWidth(static_cast<int>(c), Pixels(list_.ColumnHeaders[c].width));
        while (widget->topLevelItemCount() > list_.Count())
            delete widget->takeTopLevelItem(widget->topLevelItemCount() - 1);
        while (widget->topLevelItemCount() < list_.Count()) widget->addTopLevelItem(new QTreeWidgetItem());
        for (int i = 1; i <= list_.Count(); ++i) {
            const ui::ListView::ListItem& item = list_.Item(i);
            QTreeWidgetItem* row = widget->topLevelItem(i - 1);
            row->setText(0, ToQString(item.text));
            for (int c = 1; c < columns; ++c) row->setText(c, ToQString(item.SubItem(c)));
            // A row longer than the list is wide is read whole in its tooltip, unless the item has its own.
            row->setToolTip(0, ToQString(item.tool_tip_text.empty() ? item.text : item.tool_tip_text));
            if (list_.Checkboxes) row->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
            if (row->isSelected() != item.selected) row->setSelected(item.selected);
        }
    }

private:
    ui::ListView& list_;
};

// A tree view: its nodes under their parents, rebuilt when the keys or texts change.
class TreeViewView : public ControlView {
public:
    TreeViewView(ui::TreeView& tree, QWidget* parent) : ControlView(tree, new QTreeWidget(parent)), tree_(tree) {
        auto* widget = static_cast<QTreeWidget*>(Widget());
        widget->setHeaderHidden(true);
        QObject::connect(widget, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item, int) {
            const std::string key = ToStdString(item->data(0, Qt::UserRole).toString());
            Forward([this, key] { tree_.SelectNode(key); });
        });
        QObject::connect(widget, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* item, int) {
            const std::string key = ToStdString(item->data(0, Qt::UserRole).toString());
            Forward([this, key] { tree_.UserDoubleClick(key); });
        });
    }
    QSize NaturalSize() const override { return QSize(260, 240); }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QTreeWidget*>(Widget());
        std::vector<std::string> shape;
        for (int i = 1; i <= tree_.Count(); ++i) {
            const ui::TreeView::Node& node = tree_.NodeAt(i);
            shape.push_back(node.key + '\t' + node.text + '\t' + (node.parent ? node.parent->key : std::string()));
        }
        if (shape != shape_) {
            shape_ = std::move(shape);
            widget->clear();
            AddChildren(widget->invisibleRootItem(), nullptr);
        }
        QTreeWidgetItemIterator it(widget);
        for (; *it; ++it) {
            const bool selected = ToStdString((*it)->data(0, Qt::UserRole).toString()) == tree_.SelectedKey();
            if ((*it)->isSelected() != selected) (*it)->setSelected(selected);
        }
    }

private:
    void AddChildren(QTreeWidgetItem* parent, const ui::TreeView::Node* node) {
        for (ui::TreeView::Node* child : tree_.Children(node)) {
            auto* item = new QTreeWidgetItem(parent, QStringList{ToQString(child->text)});
            item->setToolTip(0, ToQString(child->text));  // a long node is read whole there
            item->setData(0, Qt::UserRole, ToQString(child->key));
            item->setExpanded(child->expanded);
            AddChildren(item, child);
        }
    }

    ui::TreeView& tree_;
    std::vector<std::string> shape_;
};

}  // namespace

std::unique_ptr<ControlView> MakeListView(ui::Control& control, QWidget* parent) {
    if (auto* combo = dynamic_cast<ui::ComboBox*>(&control)) return std::make_unique<ComboView>(*combo, parent);
    if (auto* list = dynamic_cast<ui::ListBox*>(&control)) return std::make_unique<ListBoxView>(*list, parent);
    if (auto* list = dynamic_cast<ui::ListView*>(&control)) return std::make_unique<ListViewView>(*list, parent);
    if (auto* tree = dynamic_cast<ui::TreeView*>(&control)) return std::make_unique<TreeViewView>(*tree, parent);
    return nullptr;
}

}  // namespace qv::desktop
