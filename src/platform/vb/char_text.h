// A text as a sequence of comparable characters for the text functions: the code points with the byte
// offset of each, folded for Text compare (case, width and kana type ignored). A byte that starts no
// valid UTF-8 sequence becomes a code of its own (U+DC00 + byte), so it matches only itself.
// Pure; safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/text.h"
#include "platform/vb/utf8.h"

namespace qv::vb {

struct CharText {
    std::u32string chars;
    std::vector<std::size_t> offsets;  // byte offset of each character, then the text's size
};

CharText Chars(std::string_view text, CompareMode mode);

// The character as Text compare sees it: lower case, narrow, hiragana.
char32_t FoldForText(char32_t c);

// Maps every character through map(character, previous character or 0 at the start); a byte that
// starts no valid UTF-8 sequence passes unchanged.
template <typename Map>
std::string MapChars(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8::CharLength(text, pos);
        if (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) {
            out += text[pos];
            previous = U'\uFFFD';
        } else {
            const char32_t c = utf8::Decode(text, pos);
            utf8::Append(out, map(c, previous));
            previous = c;
        }
        pos += length;
    }
    return out;
}

// Full-width <-> narrow forms of ASCII.
char32_t Widen(char32_t c);
char32_t Narrow(char32_t c);

}  // namespace qv::vb
