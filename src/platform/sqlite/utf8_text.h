// Character-level work on UTF-8 text for the T-SQL text functions: code points, case folding for the
// case-insensitive collation, blanks. Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::sqlite {

std::u32string DecodeUtf8(std::string_view text);   // invalid bytes become U+FFFD
std::string EncodeUtf8(std::u32string_view text);
std::size_t CharCount(std::string_view text);       // code points
// The first `count` characters of `text` (all of it when shorter), as bytes.
std::string_view FirstChars(std::string_view text, std::size_t count);
// Simple case folding of every code point (so "A" and "a" compare equal).
std::u32string FoldCase(std::u32string_view text);
char32_t FoldChar(char32_t c);
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
// Without trailing / leading blanks (U+0020 only, as the server trims).
std::string_view TrimTrailingBlanks(std::string_view text);
std::string_view TrimLeadingBlanks(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);  // ASCII letters only
std::string AsciiLower(std::string_view text);

}  // namespace qv::sqlite
