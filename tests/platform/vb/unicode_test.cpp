// Case mapping: the characters mapped without the Unicode module map exactly as ICU maps them.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include "platform/vb/unicode.h"

namespace qv::vb::unicode {
namespace {

TEST(CaseMapping, EveryCharacterMappedWithoutIcuMapsAsIcuMapsIt) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0x80 && !Caseless(c)) continue;
        const auto icu = static_cast<UChar32>(c);
        ASSERT_EQ(ToUpper(c), static_cast<char32_t>(u_toupper(icu))) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(ToLower(c), static_cast<char32_t>(u_tolower(icu))) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(FoldCase(c), static_cast<char32_t>(u_foldCase(icu, U_FOLD_CASE_DEFAULT)))
            << std::hex << static_cast<unsigned>(c);
    }
    // The Han ideographs are among them; the full-width letters, which have case, are not.
    EXPECT_TRUE(Caseless(U'台'));
    EXPECT_FALSE(Caseless(U'Ａ'));
    EXPECT_EQ(ToLower(U'Ａ'), U'ａ');
}

}  // namespace
}  // namespace qv::vb::unicode
