// Dictionary and Collection. Not shared between threads.
#include "platform/vb/collections.h"

#include <algorithm>
#include <cstdio>

#include "platform/vb/char_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

std::string FoldedText(std::string_view text) {
    return utf8::Encode(Chars(text, CompareMode::Text).chars);
}

}  // namespace

// Drops values, taking apart first every Dictionary or Collection among them that nothing else holds:
// its values join the ones still to drop, so it goes empty and its own destruction goes no deeper.
class NestedRelease {
public:
    static void Drop(std::vector<Variant> pending) {
        while (!pending.empty()) {
            const Variant value = std::move(pending.back());
            pending.pop_back();
            if (value.Type() != VarType::Object || value.Obj().use_count() != 1) continue;
            if (auto* dictionary = dynamic_cast<Dictionary*>(value.Obj().get())) {
                dictionary->MoveValuesTo(pending);
            } else if (auto* collection = dynamic_cast<Collection*>(value.Obj().get())) {
                collection->MoveValuesTo(pending);
            }
        }
    }
};

Dictionary::~Dictionary() {
    std::vector<Variant> values;
    MoveValuesTo(values);
    NestedRelease::Drop(std::move(values));
}

void Dictionary::MoveValuesTo(std::vector<Variant>& out) {
    for (Entry& entry : entries_) {
        out.push_back(std::move(entry.key));
        out.push_back(std::move(entry.item));
    }
    index_.clear();
    entries_.clear();
}

Collection::~Collection() {
    std::vector<Variant> values;
    MoveValuesTo(values);
    NestedRelease::Drop(std::move(values));
}

void Collection::MoveValuesTo(std::vector<Variant>& out) {
    for (Entry& entry : items_) out.push_back(std::move(entry.item));
    items_.clear();
}

std::string Dictionary::KeyId(const Variant& key) const {
    switch (key.Type()) {
        case VarType::Empty: return "e";
        case VarType::Null: return "z";
        case VarType::String: return "s" + (mode_ == CompareMode::Text ? FoldedText(key.Str()) : key.Str());
        case VarType::Object: {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "o%p", static_cast<const void*>(key.Obj().get()));
            return buffer;
        }
        default: {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "n%.17g", CDbl(key));
            return buffer;
        }
    }
}

void Dictionary::Add(const Variant& key, Variant item) {
    std::string id = KeyId(key);
    if (index_.count(id) != 0) Raise(457);
    entries_.push_back({key, std::move(item)});
    index_.emplace(std::move(id), std::prev(entries_.end()));
}

bool Dictionary::Exists(const Variant& key) const {
    return index_.count(KeyId(key)) != 0;
}

Variant& Dictionary::Item(const Variant& key) {
    std::string id = KeyId(key);
    const auto found = index_.find(id);
    if (found != index_.end()) return found->second->item;
    entries_.push_back({key, Variant()});
    index_.emplace(std::move(id), std::prev(entries_.end()));
    return entries_.back().item;
}

const Variant* Dictionary::Find(const Variant& key) const {
    const auto found = index_.find(KeyId(key));
    return found == index_.end() ? nullptr : &found->second->item;
}

void Dictionary::Set(const Variant& key, Variant item) {
    Item(key) = std::move(item);
}

void Dictionary::Remove(const Variant& key) {
    const auto found = index_.find(KeyId(key));
    if (found == index_.end()) Raise(32811);  // the scripting runtime's "Element not found"
    entries_.erase(found->second);
    index_.erase(found);
}

void Dictionary::RemoveAll() {
    entries_.clear();
    index_.clear();
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

std::vector<Variant> Dictionary::Items() const {
    std::vector<Variant> items;
    items.reserve(entries_.size());
    for (const Entry& e : entries_) items.push_back(e.item);
    return items;
}

void Dictionary::set_compare_mode(CompareMode mode) {
    if (!entries_.empty()) Raise(5);
    mode_ = mode;
}

std::size_t Collection::PositionOf(const Variant& index_or_key) const {
    if (index_or_key.IsString()) {
        const std::string id = FoldedText(index_or_key.Str());
        const auto found = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.key_id == id; });
        if (found == items_.end()) Raise(5);
        return static_cast<std::size_t>(found - items_.begin());
    }
    const long index = CLng(index_or_key);
    if (index < 1 || index > Count()) Raise(9);
    return static_cast<std::size_t>(index - 1);
}

bool Collection::Exists(const std::string& key) const {
    const std::string id = FoldedText(key);
    return std::any_of(items_.begin(), items_.end(), [&](const Entry& e) { return e.key_id == id; });
}

void Collection::Add(Variant item, const std::optional<std::string>& key, const Variant& before, const Variant& after) {
    if (!before.IsEmpty() && !after.IsEmpty()) Raise(5);
    if (key && Exists(*key)) Raise(457);
    std::size_t at = items_.size();
    if (!before.IsEmpty()) at = PositionOf(before);
    if (!after.IsEmpty()) at = PositionOf(after) + 1;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at),
                  Entry{std::move(item), key ? std::optional<std::string>(FoldedText(*key)) : std::nullopt});
}

const Variant& Collection::Item(const Variant& index_or_key) const {
    return items_[PositionOf(index_or_key)].item;
}

void Collection::Remove(const Variant& index_or_key) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(PositionOf(index_or_key)));
}

}  // namespace qv::vb
