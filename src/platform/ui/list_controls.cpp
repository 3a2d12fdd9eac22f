// Entries, selection and events of the list control kinds.
#include "platform/ui/list_controls.h"

#include <algorithm>

#include "platform/ui/control_errors.h"
#include "platform/ui/key_edit.h"
#include "platform/ui/message_loop.h"
#include "qvlink/errors.h"

namespace qv::ui {

// ---- ListEntries ----

const std::string& ListEntries::List(int index) const {
    if (index < 0 || index >= ListCount()) RaiseControlError(381);
    return items_[static_cast<std::size_t>(index)].text;
}

void ListEntries::SetList(int index, std::string text) {
    if (index < 0 || index >= ListCount()) RaiseControlError(381);
    items_[static_cast<std::size_t>(index)].text = std::move(text);
}

long ListEntries::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) RaiseControlError(381);
    return items_[static_cast<std::size_t>(index)].data;
}

void ListEntries::SetItemData(int index, long data) {
    if (index < 0 || index >= ListCount()) RaiseControlError(381);
    items_[static_cast<std::size_t>(index)].data = data;
}

void ListEntries::Insert(std::string text, int index) {
    if (index < -1 || index > ListCount()) vb::Raise(5);
    const auto at = index == -1 ? items_.end() : items_.begin() + index;
    items_.insert(at, Entry{std::move(text)});
}

void ListEntries::Erase(int index) {
    if (index < 0 || index >= ListCount()) vb::Raise(5);
    items_.erase(items_.begin() + index);
}

// ---- ComboBox ----

void ComboBox::AddItem(std::string text, int index) {
    Insert(std::move(text), index);
    if (index != -1 && list_index_ >= index) ++list_index_;
}

void ComboBox::RemoveItem(int index) {
    Erase(index);
    if (list_index_ == index) {
        list_index_ = -1;
        if (Style == 2) text_.clear();
    } else if (list_index_ > index) {
        --list_index_;
    }
}

void ComboBox::Clear() {
    items_.clear();
    list_index_ = -1;
    text_.clear();
}

void ComboBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) RaiseControlError(380);
    list_index_ = index;
    text_ = index == -1 ? std::string() : items_[static_cast<std::size_t>(index)].text;
    Raise(Click);
}

void ComboBox::UserKey(int key_ascii) {
    if (!Enabled) return;
    EventScope scope;  // the handlers may unload the form that owns this box
    if (KeyPress) KeyPress(key_ascii);
    if (key_ascii == 0 || Style == 2) return;
    std::optional<KeyEdit> edit = EditByKey(text_, SelStart, SelLength, key_ascii);
    if (!edit) return;
    SetText(std::move(edit->text));
    SelStart = edit->caret;
    SelLength = 0;
}

void ComboBox::SetText(std::string text) {
    const auto match = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.text == text; });
    const int found = match == items_.end() ? -1 : static_cast<int>(match - items_.begin());
    if (Style == 2) {
        if (found == -1) RaiseControlError(383);
        SetListIndex(found);
        return;
    }
    const bool changed = text != text_;
    list_index_ = found;
    text_ = std::move(text);
    if (changed) Raise(Change);
}

// ---- ListBox ----

void ListBox::AddItem(std::string text, int index) {
    Insert(std::move(text), index);
    if (index != -1 && list_index_ >= index) ++list_index_;
}

void ListBox::RemoveItem(int index) {
    Erase(index);
    if (list_index_ == index)
        list_index_ = -1;
    else if (list_index_ > index)
        --list_index_;
}

void ListBox::Clear() {
    items_.clear();
    list_index_ = -1;
}

void ListBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) RaiseControlError(380);
    list_index_ = index;
    if (MultiSelect == 0) {
        for (auto& item : items_) item.selected = false;
        if (index >= 0) items_[static_cast<std::size_t>(index)].selected = true;
    }
    Raise(Click);
}

std::string ListBox::Text() const {
    return list_index_ < 0 ? std::string() : List(list_index_);
}

bool ListBox::Selected(int index) const {
    if (index < 0 || index >= ListCount()) RaiseControlError(381);
    return items_[static_cast<std::size_t>(index)].selected;
}

void ListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= ListCount()) RaiseControlError(381);
    auto& item = items_[static_cast<std::size_t>(index)];
    if (item.selected == selected) return;
    if (MultiSelect == 0) {
        if (selected) {
            SetListIndex(index);
            return;
        }
        item.selected = false;
        if (list_index_ == index) list_index_ = -1;
    } else {
        item.selected = selected;
        list_index_ = index;
    }
    Raise(Click);
}

int ListBox::SelCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Entry& e) { return e.selected; }));
}

// ---- ListView ----

const std::string& ListView::ListItem::SubItem(int i) const {
    static const std::string kEmpty;
    if (i < 1 || i > static_cast<int>(sub_items.size())) return kEmpty;
    return sub_items[static_cast<std::size_t>(i - 1)];
}

void ListView::ListItem::SetSubItem(int i, std::string text) {
    if (i < 1) RaiseControlError(380);
    if (static_cast<int>(sub_items.size()) < i) sub_items.resize(static_cast<std::size_t>(i));
    sub_items[static_cast<std::size_t>(i - 1)] = std::move(text);
}

ListView::ListItem& ListView::Add(int index, std::string key, std::string text) {
    if (index < 0 || index > Count() + 1) RaiseControlError(35600);
    if (!key.empty() && IndexOfKey(key)) RaiseControlError(35602);
    auto item = std::make_unique<ListItem>();
    item->key = std::move(key);
    item->text = std::move(text);
    const auto at = index == 0 ? items_.end() : items_.begin() + (index - 1);
    return **items_.insert(at, std::move(item));
}

void ListView::Remove(int index) {
    if (index < 1 || index > Count()) RaiseControlError(35600);
    items_.erase(items_.begin() + (index - 1));
}

void ListView::Clear() {
    items_.clear();
}

ListView::ListItem& ListView::Item(int index) {
    if (index < 1 || index > Count()) RaiseControlError(35600);
    return *items_[static_cast<std::size_t>(index - 1)];
}

std::optional<int> ListView::IndexOfKey(const std::string& key) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->key == key) return static_cast<int>(i + 1);
    return std::nullopt;
}

int ListView::SelectedIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->selected) return static_cast<int>(i + 1);
    return 0;
}

void ListView::SelectItem(int index) {
    if (index < 1 || index > Count()) RaiseControlError(35600);
    for (auto& item : items_) item->selected = false;
    items_[static_cast<std::size_t>(index - 1)]->selected = true;
    if (ItemClick) {
        EventScope scope;
        ItemClick(index);
    }
}

// ---- TreeView ----

std::size_t TreeView::SubtreeEnd(std::size_t at) const {
    // Descendants follow their node directly in display order.
    std::vector<const Node*> open{nodes_[at].get()};
    std::size_t end = at + 1;
    while (end < nodes_.size()) {
        const Node* parent = nodes_[end]->parent;
        while (!open.empty() && open.back() != parent) open.pop_back();
        if (open.empty()) break;
        open.push_back(nodes_[end].get());
        ++end;
    }
    return end;
}

std::size_t TreeView::InsertPosition(const std::string& relative, Relationship relationship, Node*& parent) const {
    if (relative.empty()) {
        parent = nullptr;
        return nodes_.size();
    }
    std::size_t at = 0;
    while (at < nodes_.size() && nodes_[at]->key != relative) ++at;
    if (at == nodes_.size()) RaiseControlError(35601);
    Node* rel = nodes_[at].get();
    switch (relationship) {
        case kChild: parent = rel; return SubtreeEnd(at);
        case kNext: parent = rel->parent; return SubtreeEnd(at);
        case kPrevious: parent = rel->parent; return at;
        case kFirst:
        case kLast: {
            parent = rel->parent;
            std::size_t first = nodes_.size(), last_end = 0;
            for (std::size_t i = 0; i < nodes_.size(); ++i) {
                if (nodes_[i]->parent != parent) continue;
                first = std::min(first, i);
                last_end = SubtreeEnd(i);
            }
            return relationship == kFirst ? first : last_end;
        }
    }
    vb::Raise(5);
}

bool ImageList::HasKey(const std::string& key) const {
    return std::any_of(ListImages.begin(), ListImages.end(), [&](const Picture& p) { return p.key == key; });
}

TreeView::Node& TreeView::Add(const std::string& relative, Relationship relationship, std::string key, std::string text,
                              std::string image, std::string selected_image) {
    if (!key.empty() && Find(key)) RaiseControlError(35602);
    for (const std::string* picture : {&image, &selected_image}) {
        if (picture->empty()) continue;
        if (!Images) RaiseControlError(35613);
        if (!Images->HasKey(*picture)) RaiseControlError(35601);
    }
    Node* parent = nullptr;
    const std::size_t at = InsertPosition(relative, relationship, parent);
    auto node = std::make_unique<Node>();
    node->key = std::move(key);
    node->text = std::move(text);
    node->image = std::move(image);
    node->selected_image = std::move(selected_image);
    node->parent = parent;
    return **nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
}

void TreeView::Remove(const std::string& key) {
    std::size_t at = 0;
    while (at < nodes_.size() && nodes_[at]->key != key) ++at;
    if (at == nodes_.size()) RaiseControlError(35601);
    const std::size_t end = SubtreeEnd(at);
    for (std::size_t i = at; i < end; ++i)
        if (nodes_[i]->key == selected_) selected_.clear();
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(at), nodes_.begin() + static_cast<std::ptrdiff_t>(end));
}

void TreeView::Clear() {
    nodes_.clear();
    selected_.clear();
}

TreeView::Node& TreeView::NodeAt(int index) {
    if (index < 1 || index > Count()) RaiseControlError(35600);
    return *nodes_[static_cast<std::size_t>(index - 1)];
}

TreeView::Node* TreeView::Find(const std::string& key) {
    for (auto& node : nodes_)
        if (node->key == key) return node.get();
    return nullptr;
}

std::vector<TreeView::Node*> TreeView::Children(const Node* node) {
    std::vector<Node*> children;
    for (auto& child : nodes_)
        if (child->parent == node) children.push_back(child.get());
    return children;
}

void TreeView::SelectNode(const std::string& key) {
    Node* node = Find(key);
    if (!node) RaiseControlError(35601);
    selected_ = key;
    if (NodeClick) {
        EventScope scope;
        NodeClick(*node);
    }
}

void TreeView::UserDoubleClick(const std::string& key) {
    if (!Enabled || !Visible) return;
    SelectNode(key);
    Raise(DblClick);
}

}  // namespace qv::ui
