// cStringBuilder. One thread.
#include "json/string_builder.h"

#include <algorithm>
#include <new>

#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::json {

void cStringBuilder::ChunkSize(long chunk_size) {
    // A chunk below one character would keep growth (and HeapMinimize) from ever finishing.
    if (chunk_size < 1) vb::Raise(5);
    if (chunk_size > kMaxCapacity) vb::Raise(6);
    chunk_size_ = chunk_size;
}

void cStringBuilder::GrowTo(long long needed) {
    if (needed <= capacity_) return;
    const long long chunks = (needed - capacity_ + chunk_size_ - 1) / chunk_size_;
    const long long capacity = capacity_ + chunks * chunk_size_;
    if (capacity > kMaxCapacity) vb::Raise(6);
    const long old_capacity = capacity_;
    capacity_ = static_cast<long>(capacity);
    try {
        Reallocate();
    } catch (const std::bad_alloc&) {
        capacity_ = old_capacity;
        vb::Raise(7);
    }
}

// Keeps the memory of the content at least as large as the capacity (the reserve beyond the content is
// never read, so only its allocation matters). Growing at least doubles the memory, so that building a long
// text chunk by chunk copies each character a few times in all, not once per chunk; only HeapMinimize
// gives memory back.
void cStringBuilder::Reallocate() {
    const auto bytes = std::max(static_cast<std::size_t>(capacity_), content_.size());
    if (bytes > content_.capacity()) content_.reserve(std::max(bytes, 2 * content_.capacity()));
}

void cStringBuilder::HeapMinimize() {
    if (capacity_ - length_ <= chunk_size_) return;
    while (capacity_ - length_ > chunk_size_) capacity_ -= chunk_size_;
    const auto bytes = std::max(static_cast<std::size_t>(capacity_), content_.size());
    if (bytes < content_.capacity()) {
        std::string smaller;
        smaller.reserve(bytes);
        smaller.append(content_);
        content_.swap(smaller);
    }
}

void cStringBuilder::TheString(std::string_view text) {
    if (text.empty()) {
        Clear();
        return;
    }
    const long count = static_cast<long>(vb::utf8::CharCount(text));
    GrowTo(count);
    content_.assign(text);
    length_ = count;
}

void cStringBuilder::Clear() {
    std::string().swap(content_);
    length_ = 0;
    capacity_ = 0;
}

void cStringBuilder::Append(std::string_view text) {
    if (text.empty()) return;
    const long count = static_cast<long>(vb::utf8::CharCount(text));
    GrowTo(static_cast<long long>(length_) + count);
    content_.append(text);
    length_ += count;
}

void cStringBuilder::AppendNL(std::string_view text) {
    Append(text);
    Append("\r\n");
}

void cStringBuilder::Insert(long index, std::string_view text) {
    if (index < 0 || index > length_) vb::Raise(9);
    const long count = static_cast<long>(vb::utf8::CharCount(text));
    GrowTo(static_cast<long long>(length_) + count);
    content_.insert(vb::utf8::ByteOffset(content_, static_cast<std::size_t>(index)), text);
    length_ += count;
}

void cStringBuilder::Remove(long index, long count) {
    if (index < 0 || count < 0 || index > length_ || static_cast<long long>(index) + count > length_) vb::Raise(9);
    if (index == 0 && count == length_) {
        content_.clear();  // the buffer stays
        length_ = 0;
        return;
    }
    const std::size_t from = vb::utf8::ByteOffset(content_, static_cast<std::size_t>(index));
    const std::size_t to =
        from + vb::utf8::ByteOffset(std::string_view(content_).substr(from), static_cast<std::size_t>(count));
    content_.erase(from, to - from);
    length_ -= count;
}

long cStringBuilder::Find(std::string_view to_find, long start, vb::CompareMode compare) const {
    const long at = vb::InStr(start < 1 ? 1 : start, content_, to_find, compare);
    return at <= length_ ? at : 0;
}

}  // namespace qv::json
