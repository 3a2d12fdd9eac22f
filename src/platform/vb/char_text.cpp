// Character folding and decoding for the text functions. Pure; safe on any thread.
#include "platform/vb/char_text.h"

#include "platform/vb/unicode.h"
#include "platform/vb/utf8.h"

namespace qv::vb {

char32_t Widen(char32_t c) {
    if (c == U' ') return U'\u3000';
    if (c >= 0x21 && c <= 0x7E) return c + 0xFEE0;
    return c;
}

char32_t Narrow(char32_t c) {
    if (c == U'\u3000') return U' ';
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    return c;
}

namespace {

char32_t ToHiragana(char32_t c) {
    return c >= 0x30A1 && c <= 0x30F6 ? c - 0x60 : c;
}

}  // namespace

char32_t FoldForText(char32_t c) {
    if (c >= 0xDC80 && c <= 0xDCFF) return c;  // an invalid byte stays itself
    return unicode::ToLower(ToHiragana(Narrow(c)));
}

CharText Chars(std::string_view text, CompareMode mode) {
    CharText out;
    // Sized for a character to every byte, written by position and cut to the characters there are: an
    // append checks the room for every character.
    out.chars.resize(text.size());
    out.offsets.resize(text.size() + 1);
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {  // one byte, one character: Text compare only lowers its case
            out.chars[count] = mode == CompareMode::Text ? unicode::ToLower(byte) : char32_t{byte};
            out.offsets[count++] = pos++;
            continue;
        }
        const std::size_t length = utf8::CharLength(text, pos);
        char32_t c = length == 1 ? char32_t{0xDC00} + byte : utf8::Decode(text, pos);
        if (mode == CompareMode::Text) c = FoldForText(c);
        out.chars[count] = c;
        out.offsets[count++] = pos;
        pos += length;
    }
    out.offsets[count] = text.size();
    out.chars.resize(count);
    out.offsets.resize(count + 1);
    return out;
}

}  // namespace qv::vb
