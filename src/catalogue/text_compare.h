// The comparison the catalogue and the stock universe use for codes, views and names: VB's text compare,
// which ignores case. Pure; any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/vb/ascii.h"
#include "platform/vb/text.h"

namespace qv::catalogue {

inline bool SameText(std::string_view a, std::string_view b) {
    return vb::TextEqual(a, b);
}

// SameText of one text against many: whether it is ASCII is found once. Text compare folds every
// character to one character, so an ASCII text of n bytes equals only texts of n characters: none shorter
// in bytes, and of the same length only ASCII ones, compared here by case alone; a longer text equals it
// only when it is not ASCII and no longer than n characters of four bytes each.
class SameTextAs {
public:
    explicit SameTextAs(std::string_view text) : text_(text), ascii_(vb::ascii::IsAscii(text)) {}

    bool operator()(std::string_view other) const {
        if (!ascii_) return vb::TextEqual(text_, other);
        if (other.size() <= text_.size()) return vb::ascii::EqualsNoCase(text_, other);
        if (other.size() > kLongestCharacter * text_.size()) return false;
        return !vb::ascii::IsAscii(other) && vb::TextEqual(text_, other);
    }

private:
    static constexpr std::size_t kLongestCharacter = 4;  // bytes of one character in UTF-8
    std::string_view text_;
    bool ascii_;
};

}  // namespace qv::catalogue
