// Dictionary and Collection. Not shared between threads.
#include "platform/vb/collections.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>

#include "platform/vb/char_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::vb {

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

// The keys that are not texts (by position, beside the entries; a text key's place holds an empty text),
// and the index: open addressing over a power-of-two number of slots, each 0 or a position plus one.
struct Dictionary::Extras {
    std::vector<Variant> other_keys;
    std::vector<std::uint32_t> slots;
};

// A key as looked up: a text key by its text (folded under Text compare), any other by its value's id.
struct Dictionary::Probe {
    bool text = true;
    const std::string* binary = nullptr;  // a text key under Binary compare: the caller's text
    std::string id;                       // otherwise the folded text or the value's id
    std::size_t hash = 0;
    std::string_view Id() const { return binary ? std::string_view(*binary) : std::string_view(id); }
};

namespace {

constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

std::string FoldedText(std::string_view text) {
    return utf8::Encode(Chars(text, CompareMode::Text).chars);
}

std::size_t HashOf(std::string_view id, bool text) {
    const std::size_t hash = std::hash<std::string_view>()(id);
    return text ? hash : ~hash;
}

// The id of a key that is not a text: numbers by value, objects by identity.
std::string KeyId(const Variant& key) {
    switch (key.Type()) {
        case VarType::Empty: return "e";
        case VarType::Null: return "z";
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

}  // namespace

Dictionary::KeyText::KeyText(std::string_view text) : bytes_{} {
    if (text.size() <= kTag) {
        // An empty text may have no bytes at all to copy from.
        if (!text.empty()) std::memcpy(bytes_.data(), text.data(), text.size());
        bytes_[kTag] = static_cast<char>(text.size());
        return;
    }
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) Raise(7);
    char* const data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(bytes_.data(), &data, sizeof data);
    std::memcpy(bytes_.data() + sizeof data, &size, sizeof size);
    bytes_[kTag] = static_cast<char>(kOnHeap);
}

Dictionary::KeyText& Dictionary::KeyText::operator=(KeyText&& other) noexcept {
    if (this != &other) {
        Release();
        bytes_ = other.bytes_;
        other.bytes_[kTag] = 0;
    }
    return *this;
}

std::string_view Dictionary::KeyText::view() const {
    if (static_cast<unsigned char>(bytes_[kTag]) != kOnHeap)
        return {bytes_.data(), static_cast<std::size_t>(bytes_[kTag])};
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::memcpy(&data, bytes_.data(), sizeof data);
    std::memcpy(&size, bytes_.data() + sizeof data, sizeof size);
    return {data, size};
}

void Dictionary::KeyText::Release() {
    if (static_cast<unsigned char>(bytes_[kTag]) != kOnHeap) return;
    char* data = nullptr;
    std::memcpy(&data, bytes_.data(), sizeof data);
    delete[] data;
    bytes_[kTag] = 0;
}

Dictionary::Dictionary() = default;

Dictionary::~Dictionary() {
    std::vector<Variant> values;
    MoveValuesTo(values);
    NestedRelease::Drop(std::move(values));
}

void Dictionary::MoveValuesTo(std::vector<Variant>& out) {
    if (extras_)
        for (Variant& key : extras_->other_keys) out.push_back(std::move(key));
    for (Entry& entry : entries_) out.push_back(std::move(entry.item));
    entries_.clear();
    extras_.reset();
}

Collection::~Collection() {
    std::vector<Variant> values;
    MoveValuesTo(values);
    NestedRelease::Drop(std::move(values));
}

void Collection::MoveValuesTo(std::vector<Variant>& out) {
    for (Variant& item : items_) out.push_back(std::move(item));
    items_.clear();
    key_ids_.clear();
}

Dictionary::Probe Dictionary::ProbeFor(const std::string& text) const {
    Probe probe;
    if (mode_ == CompareMode::Text)
        probe.id = FoldedText(text);
    else
        probe.binary = &text;
    probe.hash = HashOf(probe.Id(), true);
    return probe;
}

Dictionary::Probe Dictionary::ProbeFor(const Variant& key) const {
    if (key.IsString()) return ProbeFor(key.Str());
    Probe probe;
    probe.text = false;
    probe.id = KeyId(key);
    probe.hash = HashOf(probe.id, false);
    return probe;
}

bool Dictionary::HasTextKey(std::size_t position) const {
    return !extras_ || extras_->other_keys.empty() || extras_->other_keys[position].IsString();
}

std::string Dictionary::IdAt(std::size_t position) const {
    if (!HasTextKey(position)) return KeyId(extras_->other_keys[position]);
    const std::string_view text = entries_[position].text.view();
    return mode_ == CompareMode::Text ? FoldedText(text) : std::string(text);
}

bool Dictionary::Matches(std::size_t position, const Probe& probe) const {
    if (HasTextKey(position) != probe.text) return false;
    if (probe.binary) return entries_[position].text.view() == *probe.binary;
    return IdAt(position) == probe.id;
}

std::size_t Dictionary::Locate(const Probe& probe) const {
    if (!extras_ || extras_->slots.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (Matches(i, probe)) return i;
        return kNowhere;
    }
    const std::vector<std::uint32_t>& slots = extras_->slots;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = probe.hash & mask; slots[slot] != 0; slot = (slot + 1) & mask)
        if (Matches(slots[slot] - 1, probe)) return slots[slot] - 1;
    return kNowhere;
}

void Dictionary::IndexPosition(std::size_t position, std::size_t hash) {
    std::vector<std::uint32_t>& slots = extras_->slots;
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(position + 1);
}

// Builds the index afresh for the members there are (none while they are few), with at least twice as
// many slots as members.
void Dictionary::Reindex() {
    if (entries_.size() <= kLinearLookup) {
        if (extras_) std::vector<std::uint32_t>().swap(extras_->slots);
        return;
    }
    if (!extras_) extras_ = std::make_unique<Extras>();
    std::size_t size = 64;
    while (size < 2 * entries_.size()) size *= 2;
    extras_->slots.assign(size, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const bool text = HasTextKey(i);
        IndexPosition(
            i, text && mode_ == CompareMode::Binary ? HashOf(entries_[i].text.view(), true) : HashOf(IdAt(i), text));
    }
}

// Adds a member after the others; `other_key` is the key when it is not a text.
std::size_t Dictionary::Append(const Probe& probe, std::string_view text, const Variant* other_key, Variant item) {
    if (other_key && !extras_) extras_ = std::make_unique<Extras>();
    if (other_key && extras_->other_keys.empty()) extras_->other_keys.resize(entries_.size(), Variant(std::string()));
    entries_.push_back({std::move(item), KeyText(text)});
    if (extras_ && !extras_->other_keys.empty())
        extras_->other_keys.push_back(other_key ? *other_key : Variant(std::string()));
    const std::size_t position = entries_.size() - 1;
    if (!extras_ || extras_->slots.size() < 2 * entries_.size())
        Reindex();
    else
        IndexPosition(position, probe.hash);
    return position;
}

void Dictionary::Add(const Variant& key, Variant item) {
    if (key.IsString()) return Add(key.Str(), std::move(item));
    const Probe probe = ProbeFor(key);
    if (Locate(probe) != kNowhere) Raise(457);
    Append(probe, {}, &key, std::move(item));
}

void Dictionary::Add(const std::string& key, Variant item) {
    const Probe probe = ProbeFor(key);
    if (Locate(probe) != kNowhere) Raise(457);
    Append(probe, key, nullptr, std::move(item));
}

bool Dictionary::Exists(const Variant& key) const {
    return Locate(ProbeFor(key)) != kNowhere;
}

Variant& Dictionary::Item(const Variant& key) {
    const Probe probe = ProbeFor(key);
    std::size_t position = Locate(probe);
    if (position == kNowhere) {
        position = key.IsString() ? Append(probe, key.Str(), nullptr, Variant()) : Append(probe, {}, &key, Variant());
    }
    return entries_[position].item;
}

const Variant* Dictionary::Find(const Variant& key) const {
    const std::size_t position = Locate(ProbeFor(key));
    return position == kNowhere ? nullptr : &entries_[position].item;
}

void Dictionary::Set(const Variant& key, Variant item) {
    Item(key) = std::move(item);
}

void Dictionary::Remove(const Variant& key) {
    const std::size_t position = Locate(ProbeFor(key));
    if (position == kNowhere) Raise(32811);  // the scripting runtime's "Element not found"
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    if (extras_ && !extras_->other_keys.empty())
        extras_->other_keys.erase(extras_->other_keys.begin() + static_cast<std::ptrdiff_t>(position));
    Reindex();
}

void Dictionary::RemoveAll() {
    entries_.clear();
    extras_.reset();
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> keys;
    keys.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        keys.push_back(HasTextKey(i) ? Variant(std::string(entries_[i].text.view())) : extras_->other_keys[i]);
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

std::size_t Collection::PositionOfKey(const std::string& key) const {
    const std::string id = FoldedText(key);
    const auto found = std::find(key_ids_.begin(), key_ids_.end(), id);
    return found == key_ids_.end() ? kNowhere : static_cast<std::size_t>(found - key_ids_.begin());
}

std::size_t Collection::PositionOf(const Variant& index_or_key) const {
    if (index_or_key.IsString()) {
        const std::size_t position = PositionOfKey(index_or_key.Str());
        if (position == kNowhere) Raise(5);
        return position;
    }
    const long index = CLng(index_or_key);
    if (index < 1 || index > Count()) Raise(9);
    return static_cast<std::size_t>(index - 1);
}

bool Collection::Exists(const std::string& key) const {
    return PositionOfKey(key) != kNowhere;
}

void Collection::Add(Variant item, const std::optional<std::string>& key, const Variant& before, const Variant& after) {
    if (!before.IsEmpty() && !after.IsEmpty()) Raise(5);
    if (key && Exists(*key)) Raise(457);
    std::size_t at = items_.size();
    if (!before.IsEmpty()) at = PositionOf(before);
    if (!after.IsEmpty()) at = PositionOf(after) + 1;
    if (key && key_ids_.empty()) key_ids_.resize(items_.size());
    if (!key_ids_.empty())
        key_ids_.insert(key_ids_.begin() + static_cast<std::ptrdiff_t>(at),
                        key ? std::optional<std::string>(FoldedText(*key)) : std::nullopt);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

const Variant& Collection::Item(const Variant& index_or_key) const {
    return items_[PositionOf(index_or_key)];
}

void Collection::Remove(const Variant& index_or_key) {
    const auto at = static_cast<std::ptrdiff_t>(PositionOf(index_or_key));
    items_.erase(items_.begin() + at);
    if (!key_ids_.empty()) key_ids_.erase(key_ids_.begin() + at);
}

}  // namespace qv::vb
