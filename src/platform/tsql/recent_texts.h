// A value kept for each of the texts used last, found by the whole text and its hash: at most `capacity`
// texts, the one used least recently leaving when another comes, so that memory stays flat however many
// texts pass (one that carries the time, say, is a new text every time). One thread at a time.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qv::tsql {

template <typename Value>
class RecentTexts {
public:
    explicit RecentTexts(std::size_t capacity) : capacity_(capacity) {}

    // The value kept for `text` (whose hash is `hash`), which becomes the text used last; null when none is
    // kept for it.
    Value* Find(std::string_view text, std::size_t hash) {
        const auto found = by_hash_.find(hash);
        if (found == by_hash_.end() || found->second->text != text) return nullptr;
        by_use_.splice(by_use_.begin(), by_use_, found->second);
        return &found->second->value;
    }

    // Keeps `value` for `text` (whose hash is `hash`) as the text used last, in place of what was kept for a
    // text of that hash; when `capacity` texts are kept already, the one used least recently leaves.
    void Keep(std::string_view text, std::size_t hash, Value value) {
        if (const auto found = by_hash_.find(hash); found != by_hash_.end()) {
            found->second->text.assign(text);
            found->second->value = std::move(value);
            by_use_.splice(by_use_.begin(), by_use_, found->second);
            return;
        }
        if (by_hash_.size() >= capacity_ && !by_use_.empty()) {
            by_hash_.erase(by_use_.back().hash);
            by_use_.pop_back();
        }
        by_use_.push_front(Entry{std::string(text), hash, std::move(value)});
        by_hash_.emplace(hash, by_use_.begin());
    }

    void Clear() {
        by_hash_.clear();
        by_use_.clear();
    }

    std::size_t Size() const { return by_hash_.size(); }

private:
    struct Entry {
        std::string text;
        std::size_t hash = 0;
        Value value;
    };
    std::size_t capacity_;
    std::list<Entry> by_use_;  // the text used last first
    std::unordered_map<std::size_t, typename std::list<Entry>::iterator> by_hash_;
};

}  // namespace qv::tsql
