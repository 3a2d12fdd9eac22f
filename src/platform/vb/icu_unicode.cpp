// The Unicode module over ICU (see unicode_module.h): built as libqvlink_unicode.so, loaded by the library
// the first time it maps a character beyond ASCII or opens a collator.
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "platform/vb/unicode_module.h"

namespace qv::vb {
namespace {

char32_t ToUpper(char32_t c) {
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t ToLower(char32_t c) {
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

char32_t FoldCase(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

UCollator* OpenCollator(const char* locale, bool root_script_order) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale, &status);
    if (U_FAILURE(status) || !collator) return nullptr;
    ucol_setStrength(collator, UCOL_SECONDARY);
    if (root_script_order) {
        const int32_t no_reordering = UCOL_REORDER_CODE_NONE;
        ucol_setReorderCodes(collator, &no_reordering, 1, &status);
    }
    return collator;
}

UCollator* CloneCollator(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* clone = ucol_clone(collator, &status);
    return U_FAILURE(status) ? nullptr : clone;
}

void CloseCollator(UCollator* collator) {
    ucol_close(collator);
}

bool CollateUtf8(UCollator* collator, const char* a, std::int32_t a_length, const char* b, std::int32_t b_length,
                 int* order) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(collator, a, a_length, b, b_length, &status);
    if (U_FAILURE(status)) return false;
    *order = result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    return true;
}

void IgnoreAccents(UCollator* collator) {
    ucol_setStrength(collator, UCOL_PRIMARY);
}

char32_t BaseLetter(char32_t c) {
    if (u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* decomposer = unorm2_getNFDInstance(&status);
    UChar decomposition[32];
    const int32_t length =
        U_FAILURE(status) ? 0
                          : unorm2_getDecomposition(decomposer, static_cast<UChar32>(c), decomposition, 32, &status);
    if (U_FAILURE(status) || length <= 0) return c;
    UChar32 first = 0;
    int32_t i = 0;
    U16_NEXT(decomposition, i, length, first);
    return static_cast<char32_t>(first);
}

constexpr UnicodeFunctions kIcuUnicode{ToUpper,       ToLower,     FoldCase,      OpenCollator, CloneCollator,
                                       CloseCollator, CollateUtf8, IgnoreAccents, BaseLetter};

}  // namespace
}  // namespace qv::vb

extern "C" __attribute__((visibility("default"))) const qv::vb::UnicodeFunctions* qvlink_unicode_functions() {
    return &qv::vb::kIcuUnicode;
}
