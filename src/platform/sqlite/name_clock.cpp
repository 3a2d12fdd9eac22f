// Events counted by name (see name_clock.h).
#include "platform/sqlite/name_clock.h"

#include <algorithm>
#include <cstring>

#include "platform/vb/ascii.h"

namespace qv::sqlite {

void NameClock::Note(const std::string& name) {
    constexpr std::size_t kNamesCounted = 4096;
    if (noted_.size() >= kNamesCounted) {
        noted_.clear();
        maybe_noted_.reset();
        NoteAny();
    }
    noted_[name] = ++clock_;
    maybe_noted_.set(FilterBit(name));
}

std::uint64_t NameClock::Last(std::span<const std::string> names) const {
    std::uint64_t last = any_;
    if (noted_.empty()) return last;
    for (const std::string& name : names) {
        if (!maybe_noted_.test(FilterBit(name))) continue;
        const auto found = noted_.find(std::string_view(name));
        if (found != noted_.end()) last = std::max(last, found->second);
    }
    return last;
}

namespace {

// The eight bytes of `word` with the ASCII capitals A-Z made lower case, every other byte as it is: a byte
// below 0x80 from 'A' to 'Z' gains the bit 0x20.
std::uint64_t LowerWord(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F, kHigh = 0x8080808080808080;
    const std::uint64_t seven = word & kLow7;
    const std::uint64_t from_a = seven + 0x3F3F3F3F3F3F3F3F;  // high bit set where the byte is 'A' or above
    const std::uint64_t past_z = seven + 0x2525252525252525;  // high bit set where the byte is above 'Z'
    const std::uint64_t capitals = from_a & ~past_z & ~word & kHigh;
    return word | (capitals >> 2);
}

}  // namespace

std::size_t NameClock::CaselessHash::operator()(std::string_view name) const {
    // Eight lower-cased bytes at a time, each word mixed in by a multiplication.
    std::uint64_t hash = 0x9E3779B97F4A7C15 ^ name.size();
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ LowerWord(word)) * 0xFF51AFD7ED558CCD;
        hash ^= hash >> 32;
    };
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, 8);
        mix(word);
    }
    if (at < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        mix(word);
    }
    return static_cast<std::size_t>(hash);
}

std::size_t NameClock::FilterBit(std::string_view name) {
    // The name's length and its last eight bytes, lower-cased: names made one after another (a scratch table's
    // time and number) differ at their end. Names that share them only cost the map's look.
    std::uint64_t word = 0;
    const std::size_t tail = std::min<std::size_t>(name.size(), 8);
    std::memcpy(&word, name.data() + name.size() - tail, tail);
    static_assert(kFilterBits == 4096);
    return static_cast<std::size_t>(((LowerWord(word) ^ name.size()) * 0x9E3779B97F4A7C15) >> 52);
}

bool NameClock::CaselessEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return vb::ascii::EqualsNoCase(a, b);
}

}  // namespace qv::sqlite
