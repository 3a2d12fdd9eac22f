// The seam between the library and its Unicode module, libqvlink_unicode.so: the module carries ICU, so
// that ICU's libraries are loaded only when a character beyond ASCII is first mapped or a collator first
// opened. The module exports one C function, kUnicodeEntry, that hands out the table below. The functions
// are ICU's own; a collator serves one thread at a time.
#pragma once

#include <cstdint>

struct UCollator;  // ICU's collator, reached only through the table

namespace qv::vb {

struct UnicodeFunctions {
    char32_t (*to_upper)(char32_t c);   // ICU's simple upper-case mapping
    char32_t (*to_lower)(char32_t c);   // its simple lower-case mapping
    char32_t (*fold_case)(char32_t c);  // its default simple case folding
    // The collator of the ICU locale `locale` at secondary strength (case and width do not count, accents
    // do); with `root_script_order` the scripts keep the root order (Latin before Han) rather than the
    // locale's. Null when ICU cannot open it.
    UCollator* (*open_collator)(const char* locale, bool root_script_order);
    UCollator* (*clone_collator)(const UCollator* collator);  // null when ICU cannot
    void (*close_collator)(UCollator* collator);
    // Compares two UTF-8 texts: -1, 0 or 1 in `order`; false when ICU cannot compare them.
    bool (*collate_utf8)(UCollator* collator, const char* a, std::int32_t a_length, const char* b,
                         std::int32_t b_length, int* order);
    // Lowers the collator to primary strength: accents no longer count either.
    void (*ignore_accents)(UCollator* collator);
    // The character without its accents: the first character of its canonical decomposition ('é' is 'e'), 0 for
    // a combining mark, which a comparison that ignores accents passes over.
    char32_t (*base_letter)(char32_t c);
};

// The module's file name (platform/system/module_loader.h finds it).
inline constexpr const char* kUnicodeModule = "libqvlink_unicode.so";
// Its entry: const UnicodeFunctions* qvlink_unicode_functions().
inline constexpr const char* kUnicodeEntry = "qvlink_unicode_functions";

}  // namespace qv::vb
