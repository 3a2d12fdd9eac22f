// Character-level work on UTF-8 text for the T-SQL text functions: counting and cutting by characters,
// case folding for the case-insensitive collation, blanks (decoding and encoding are vb::utf8's).
// Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::sqlite {

std::size_t CharCount(std::string_view text);  // code points
// The first `count` characters of `text` (all of it when shorter), as bytes.
std::string_view FirstChars(std::string_view text, std::size_t count);
// Simple case folding of every code point (so "A" and "a" compare equal).
std::u32string FoldCase(std::u32string_view text);
char32_t FoldChar(char32_t c);
// Every character without its accents, combining marks left out (so "é" and "e" compare equal), for the
// accent-insensitive collation.
std::u32string WithoutAccents(std::u32string_view text);
// The same, one character for one, so that positions stay (CHARINDEX, PATINDEX, REPLACE); a text that holds a
// combining mark, which such a comparison passes over, raises instead.
std::u32string WithoutAccentsInPlace(std::u32string_view text);
// Without trailing / leading blanks (U+0020 only, as the server trims). Inline: every comparison under
// the collation trims both texts.
inline std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}
std::string_view TrimLeadingBlanks(std::string_view text);

}  // namespace qv::sqlite
