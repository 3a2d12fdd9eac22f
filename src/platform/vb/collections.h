// The two containers of VB the system uses: the scripting runtime's Dictionary (keys in insertion
// order, exact keys by default) and VB's own Collection (1-based, optional text keys that ignore
// case). Both are Objects, so a Variant can hold them. Not shared between threads.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/text.h"
#include "qvlink/variant.h"

namespace qv::vb {

class NestedRelease;

// Scripting.Dictionary. Keys are Variants: numbers are equal by value whatever their type (1 and
// 1.0 are one key), texts by the compare mode (Binary unless set while the dictionary is empty),
// a number and a text never. A missing key raises 32811 ("Element not found") in Remove.
// Members sit in one vector in insertion order; a dictionary of more than kLinearLookup members also
// keeps a hash index of positions. A reference to an item stays valid until a key is added or removed.
class Dictionary : public Object {
public:
    // Up to this many members a look-up compares keys one after the other.
    static constexpr std::size_t kLinearLookup = 12;

    Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    // Containers held only here are taken apart one after the other, so that dropping a deeply nested
    // structure needs no more stack than dropping a flat one.
    ~Dictionary() override;

    // Raises 457 when the key is there already.
    void Add(const Variant& key, Variant item);
    void Add(const std::string& key, Variant item);  // a text key
    bool Exists(const Variant& key) const;
    // The item of the key; like the scripting runtime, reading a missing key adds it with Empty.
    Variant& Item(const Variant& key);
    // The item, or nothing when the key is missing (adds nothing).
    const Variant* Find(const Variant& key) const;
    // Sets the item of the key, adding the key when missing.
    void Set(const Variant& key, Variant item);
    void Remove(const Variant& key);
    void RemoveAll();
    long Count() const { return static_cast<long>(entries_.size()); }
    std::vector<Variant> Keys() const;
    std::vector<Variant> Items() const;

    CompareMode compare_mode() const { return mode_; }
    // Raises 5 unless the dictionary is empty.
    void set_compare_mode(CompareMode mode);

private:
    friend class NestedRelease;
    // A text key's bytes in 16 bytes: up to 15 held in place, a longer text on the heap.
    class KeyText {
    public:
        explicit KeyText(std::string_view text);
        KeyText(KeyText&& other) noexcept : bytes_(other.bytes_) { other.bytes_[kTag] = 0; }
        KeyText& operator=(KeyText&& other) noexcept;
        KeyText(const KeyText&) = delete;
        KeyText& operator=(const KeyText&) = delete;
        ~KeyText() { Release(); }
        std::string_view view() const;

    private:
        static constexpr std::size_t kTag = 15;         // the in-place length, or kOnHeap
        static constexpr unsigned char kOnHeap = 0xFF;  // then a pointer and a 32-bit size lead the bytes
        void Release();
        alignas(8) std::array<char, 16> bytes_;
    };
    // A member: its item and, for a text key, the key's text.
    struct Entry {
        Variant item;
        KeyText text;
    };
    struct Probe;
    struct Extras;

    Probe ProbeFor(const Variant& key) const;
    Probe ProbeFor(const std::string& text) const;
    std::size_t Locate(const Probe& probe) const;  // the position, or npos
    bool Matches(std::size_t position, const Probe& probe) const;
    bool HasTextKey(std::size_t position) const;
    std::string IdAt(std::size_t position) const;  // the text that compares and hashes the member's key
    std::size_t Append(const Probe& probe, std::string_view text, const Variant* other_key, Variant item);
    void IndexPosition(std::size_t position, std::size_t hash);
    void Reindex();
    void MoveValuesTo(std::vector<Variant>& out);  // keys and items; leaves the dictionary empty

    std::vector<Entry> entries_;
    std::unique_ptr<Extras> extras_;  // the keys that are not texts, and the index: only when there are any
    CompareMode mode_ = CompareMode::Binary;
};

// VB's Collection: items numbered from 1; a text key (optional) finds an item ignoring case.
// Errors as VB gives them: a duplicate key 457, a number out of range 9, a missing key 5.
class Collection : public Object {
public:
    Collection() = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    // As ~Dictionary: nested containers held only here are taken apart without recursion.
    ~Collection() override;

    // Adds at the end, or before / after the item named by a number or key (Empty: not given).
    void Add(Variant item, const std::optional<std::string>& key = std::nullopt, const Variant& before = {},
             const Variant& after = {});
    // The item at a number (1-based) or under a key text.
    const Variant& Item(const Variant& index_or_key) const;
    const Variant& Item(long index) const { return Item(Variant(static_cast<std::int32_t>(index))); }
    void Remove(const Variant& index_or_key);
    long Count() const { return static_cast<long>(items_.size()); }
    bool Exists(const std::string& key) const;

private:
    friend class NestedRelease;
    std::size_t PositionOf(const Variant& index_or_key) const;  // 0-based
    std::size_t PositionOfKey(const std::string& key) const;    // 0-based; npos when missing
    void MoveValuesTo(std::vector<Variant>& out);               // leaves the collection empty

    std::vector<Variant> items_;
    // The folded key of each item, beside items_, from the first item added with a key on.
    std::vector<std::optional<std::string>> key_ids_;
};

}  // namespace qv::vb
