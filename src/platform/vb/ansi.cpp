// ANSI and UTF-16 character codes (Asc, Chr, AscW, ChrW) and StrConv. Pure; safe on any thread.

#include "platform/vb/char_text.h"
#include "platform/vb/cp950.h"
#include "platform/vb/text.h"
#include "platform/vb/unicode.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

void RequireCode(int code) {
    if (code < -32768 || code > 65535) Raise(5);
}

bool IsWordBreak(char32_t c) {
    return c == 0 || (c >= 9 && c <= 13) || c == U' ';
}

}  // namespace

int Asc(std::string_view text) {
    if (text.empty()) Raise(5);
    const std::string bytes = ToCp950(text.substr(0, utf8::CharLength(text, 0)));
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) return first;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((first << 8) | static_cast<unsigned char>(bytes[1])));
}

std::string Chr(int ansi_code) {
    RequireCode(ansi_code);
    const unsigned code = static_cast<unsigned>(ansi_code) & 0xFFFF;
    if (code < 0x100) return FromCp950(std::string(1, static_cast<char>(code)));
    return FromCp950(std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
}

int AscW(std::string_view text) {
    if (text.empty()) Raise(5);
    char32_t c = utf8::Decode(text, 0);
    if (c >= 0x10000) c = 0xD800 + ((c - 0x10000) >> 10);  // the high surrogate comes first
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(c));
}

std::string ChrW(int code) {
    RequireCode(code);
    std::string out;
    utf8::Append(out, static_cast<char32_t>(static_cast<unsigned>(code) & 0xFFFF));
    return out;
}

std::string StrConv(std::string_view text, int conversion) {
    const int casing = conversion & 3;
    const bool wide = conversion & vbWide, narrow = conversion & vbNarrow;
    const bool unicode = conversion & vbUnicode, from_unicode = conversion & vbFromUnicode;
    // Katakana and hiragana conversions exist only for a Japanese locale; this system's is Chinese.
    if ((conversion & ~(3 | vbWide | vbNarrow | vbUnicode | vbFromUnicode)) != 0 || (wide && narrow) ||
        (unicode && from_unicode)) {
        Raise(5);
    }
    std::string out = unicode ? FromCp950(text) : std::string(text);
    if (casing != 0 || wide || narrow) {
        out = MapChars(out, [&](char32_t c, char32_t previous) {
            const bool word_start = IsWordBreak(previous);
            if (casing == vbUpperCase || (casing == vbProperCase && word_start)) {
                c = unicode::ToUpper(c);
            } else if (casing == vbLowerCase || casing == vbProperCase) {
                c = unicode::ToLower(c);
            }
            if (wide) c = Widen(c);
            if (narrow) c = Narrow(c);
            return c;
        });
    }
    return from_unicode ? ToCp950(out) : out;
}

}  // namespace qv::vb
