// The list control kinds of the headless forms: combo box, list box, list view and tree view. Selecting
// an entry from code raises Click at once, as on Windows; positions follow VB (List and ListIndex from
// 0, ListItems from 1). Controls belong to the thread of their form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace qv::ui {

// The entries of a combo box or list box with their item data.
class ListEntries {
public:
    int ListCount() const { return static_cast<int>(items_.size()); }
    // List(i): raises error 381 outside 0..ListCount-1.
    const std::string& List(int index) const;
    void SetList(int index, std::string text);
    long ItemData(int index) const;
    void SetItemData(int index, long data);

protected:
    struct Entry {
        std::string text;
        long data = 0;
        bool selected = false;
    };
    void Insert(std::string text, int index);  // index -1 appends; raises 5 outside 0..ListCount
    void Erase(int index);                     // raises 5 outside 0..ListCount-1
    std::vector<Entry> items_;
};

// Combo box. Style 0 (drop-down combo) has an editable text; style 2 (drop-down list) only selects.
class ComboBox : public Control, public ListEntries {
public:
    using Control::Control;
    void AddItem(std::string text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListIndex() const { return list_index_; }
    // Selects entry `index` (-1 none) and raises Click; raises 380 outside -1..ListCount-1.
    void SetListIndex(int index);
    // The text: the selected entry's, or the typed text of style 0.
    const std::string& Text() const { return text_; }
    // Style 0: sets the text (selecting the entry that matches exactly, or none) and raises Change.
    // Style 2: selects the entry with that text (raising Click); raises 383 when none matches.
    void SetText(std::string text);
    int Style = 0;
    int DroppedWidth = 0;  // width of the open list in twips; 0 = the box's own width
    // Selection in the text in characters (0-based start, as VB's SelStart).
    int SelStart = 0;
    int SelLength = 0;
    // A user typing one key: KeyPress may change or swallow it (0); in a drop-down combo (style 0) a
    // kept key edits the text as in a text box.
    void UserKey(int key_ascii);
    std::function<void(int& key_ascii)> KeyPress;

private:
    int list_index_ = -1;
    std::string text_;
};

// List box, single or multiple selection.
class ListBox : public Control, public ListEntries {
public:
    using Control::Control;
    void AddItem(std::string text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListIndex() const { return list_index_; }
    void SetListIndex(int index);  // raises Click; 380 outside -1..ListCount-1
    std::string Text() const;      // the selected entry's text, empty when none
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);  // raises Click when it changes
    int SelCount() const;
    int MultiSelect = 0;  // 0 single, 1 simple, 2 extended

private:
    int list_index_ = -1;
};

// List view: items with sub-items, keys, tags and check marks; ListItems are 1-based.
class ListView : public Control {
public:
    struct ListItem {
        std::string key;
        std::string text;
        std::vector<std::string> sub_items;  // SubItems(1) is sub_items[0]
        std::string tag;
        std::string tool_tip_text;
        bool checked = false;
        bool selected = false;
        const std::string& SubItem(int i) const;  // empty past the end
        void SetSubItem(int i, std::string text);
    };
    struct ColumnHeader {
        std::string text;
        int width = 1440;
    };
    using Control::Control;

    // Adds an item at 1-based `index` (0 appends); raises 35602 when `key` is not unique.
    ListItem& Add(int index, std::string key, std::string text);
    void Remove(int index);  // raises 35600 outside 1..Count
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    ListItem& Item(int index);  // raises 35600 outside 1..Count
    std::optional<int> IndexOfKey(const std::string& key) const;
    // The selected item (1-based) or 0; selecting raises ItemClick.
    int SelectedIndex() const;
    void SelectItem(int index);
    std::vector<ColumnHeader> ColumnHeaders;
    int View = 3;  // 0 icon, 1 small icon, 2 list, 3 report
    bool Checkboxes = false;
    bool FullRowSelect = false;
    bool HideSelection = true;
    std::function<void(int index)> ItemClick;
    std::function<void(int index)> ItemCheck;

private:
    std::vector<std::unique_ptr<ListItem>> items_;  // stable addresses for returned references
};

// Image list: pictures by key for the nodes and items of tree and list views.
class ImageList : public Control {
public:
    using Control::Control;
    struct Picture {
        std::string key;
        std::string file;  // path of the picture file; empty when none was loaded
    };
    std::vector<Picture> ListImages;
    bool HasKey(const std::string& key) const;
    int ImageWidth = 16;
    int ImageHeight = 16;
    long MaskColor = 0xC0C0C0;
};

// Tree view: nodes with unique keys, related to one another as in VB's Nodes.Add.
class TreeView : public Control {
public:
    enum Relationship { kFirst = 0, kLast = 1, kNext = 2, kPrevious = 3, kChild = 4 };
    struct Node {
        std::string key;
        std::string text;
        std::string tag;
        std::string image;
        std::string selected_image;
        bool expanded = false;
        bool checked = false;
        Node* parent = nullptr;  // null for a root
    };
    using Control::Control;

    // Adds a node. With an empty `relative` it is a root (appended); otherwise related to the node of
    // that key. Raises 35602 when `key` is not unique, 35601 when `relative` or an image key is unknown
    // to the image list, 35613 for an image without an image list.
    Node& Add(const std::string& relative, Relationship relationship, std::string key, std::string text,
              std::string image = {}, std::string selected_image = {});
    void Remove(const std::string& key);  // removes the node and its descendants; 35601 when unknown
    void Clear();
    int Count() const { return static_cast<int>(nodes_.size()); }
    Node& NodeAt(int index);  // 1-based, in display order; raises 35600 outside 1..Count
    Node* Find(const std::string& key);
    // Children of a node (null = the roots), in order.
    std::vector<Node*> Children(const Node* node);
    // The selected node's key, empty when none; selecting raises NodeClick.
    const std::string& SelectedKey() const { return selected_; }
    void SelectNode(const std::string& key);
    // What a user's double click on the node of `key` does: selects it (raising NodeClick), then raises
    // DblClick.
    void UserDoubleClick(const std::string& key);
    std::function<void(Node& node)> NodeClick;
    std::function<void()> DblClick;
    std::function<void(Node& node)> Expand;
    std::function<void(Node& node)> Collapse;
    const ImageList* Images = nullptr;  // the image list the node images come from
    bool Checkboxes = false;
    int LineStyle = 0;

private:
    std::size_t InsertPosition(const std::string& relative, Relationship relationship, Node*& parent) const;
    std::size_t SubtreeEnd(std::size_t at) const;
    std::vector<std::unique_ptr<Node>> nodes_;  // in display (depth-first) order
    std::string selected_;
};

}  // namespace qv::ui
