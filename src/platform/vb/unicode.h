// Unicode case mapping and collation. ASCII characters are mapped here; every other character, and every
// collator, goes to ICU in the Unicode module (unicode_module.h), which is loaded the first time it is
// needed, so that a program starts without ICU. A module that cannot be loaded raises 48 ("Error in
// loading DLL"). Any thread; a collator serves one thread at a time.
#pragma once

#include <optional>
#include <string_view>

#include "platform/vb/unicode_module.h"

namespace qv::vb::unicode {

// The module's functions for characters beyond ASCII (ICU's own mappings).
char32_t ToUpperBeyondAscii(char32_t c);
char32_t ToLowerBeyondAscii(char32_t c);
char32_t FoldCaseBeyondAscii(char32_t c);

inline char32_t ToUpper(char32_t c) {
    if (c >= 0x80) return ToUpperBeyondAscii(c);
    return c >= U'a' && c <= U'z' ? c - 32 : c;
}
inline char32_t ToLower(char32_t c) {
    if (c >= 0x80) return ToLowerBeyondAscii(c);
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}
// Default case folding: for ASCII the lower case.
inline char32_t FoldCase(char32_t c) {
    return c >= 0x80 ? FoldCaseBeyondAscii(c) : ToLower(c);
}

// See UnicodeFunctions::open_collator; the caller closes what it gets with CloseCollator.
UCollator* OpenCollator(const char* locale, bool root_script_order);
UCollator* CloneCollator(const UCollator* collator);
void CloseCollator(UCollator* collator);
// -1, 0 or 1; nothing when ICU cannot compare the texts.
std::optional<int> CollateUtf8(UCollator* collator, std::string_view a, std::string_view b);

}  // namespace qv::vb::unicode
