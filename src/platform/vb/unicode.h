// Unicode case mapping and collation. ASCII characters and those of scripts without letter case are mapped
// here; every other character, and every collator, goes to ICU in the Unicode module (unicode_module.h), which is
// loaded the first time it is needed, so that a program starts without ICU. A module that cannot be loaded raises 48
// ("Error in loading DLL"). Any thread; a collator serves one thread at a time.
#pragma once

#include <optional>
#include <string_view>

#include "platform/vb/unicode_module.h"

namespace qv::vb::unicode {

// The module's functions for characters beyond ASCII (ICU's own mappings).
char32_t ToUpperBeyondAscii(char32_t c);
char32_t ToLowerBeyondAscii(char32_t c);
char32_t FoldCaseBeyondAscii(char32_t c);
char32_t BaseLetterBeyondAscii(char32_t c);

// Whether `c` belongs to a block without letter case, whose characters are their own upper, lower and folded
// case in Unicode: CJK punctuation, kana, Han ideographs (compatibility ones included), Hangul syllables,
// and the full-width signs and digits before the full-width letters.
constexpr bool Caseless(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF20);
}

inline char32_t ToUpper(char32_t c) {
    if (c >= 0x80) return Caseless(c) ? c : ToUpperBeyondAscii(c);
    return c >= U'a' && c <= U'z' ? c - 32 : c;
}
inline char32_t ToLower(char32_t c) {
    if (c >= 0x80) return Caseless(c) ? c : ToLowerBeyondAscii(c);
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}
// Default case folding: for ASCII the lower case.
inline char32_t FoldCase(char32_t c) {
    if (c >= 0x80) return Caseless(c) ? c : FoldCaseBeyondAscii(c);
    return ToLower(c);
}

// `c` without its accents ('é' is 'e'), 0 for a combining mark. ASCII and the blocks without letter case stay
// as they are (a Hangul syllable is no letter with accents, though it decomposes).
inline char32_t WithoutAccent(char32_t c) {
    return c >= 0x80 && !Caseless(c) ? BaseLetterBeyondAscii(c) : c;
}

// See UnicodeFunctions::open_collator; the caller closes what it gets with CloseCollator.
UCollator* OpenCollator(const char* locale, bool root_script_order);
UCollator* CloneCollator(const UCollator* collator);
void CloseCollator(UCollator* collator);
// See UnicodeFunctions::ignore_accents.
void IgnoreAccents(UCollator* collator);
// -1, 0 or 1; nothing when ICU cannot compare the texts.
std::optional<int> CollateUtf8(UCollator* collator, std::string_view a, std::string_view b);

}  // namespace qv::vb::unicode
