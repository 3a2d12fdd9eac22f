// Walking UTF-8 text by characters (code points). A byte that starts no valid sequence counts as one
// character of its own and is kept as it is, so slicing never loses bytes. Pure; safe on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::vb::utf8 {

// Byte length of the character that starts at `pos` (1 for an invalid byte).
std::size_t CharLength(std::string_view text, std::size_t pos);
// Whether every byte belongs to a well-formed character (no over-long form, surrogate or number past
// U+10FFFF).
bool IsValid(std::string_view text);
// Number of characters.
std::size_t CharCount(std::string_view text);
// Byte offset of character `index` (0-based); text.size() when the text has fewer characters.
std::size_t ByteOffset(std::string_view text, std::size_t index);
// Code point of the character at `pos`; an invalid byte gives U+FFFD.
char32_t Decode(std::string_view text, std::size_t pos);
// All code points of the text (an invalid byte gives U+FFFD).
std::u32string DecodeAll(std::string_view text);
// A surrogate or a number past U+10FFFF is written as U+FFFD.
void Append(std::string& out, char32_t code_point);
std::string Encode(std::u32string_view code_points);

}  // namespace qv::vb::utf8
