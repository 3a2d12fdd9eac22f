// Plain names: among names of printable ASCII and CJK unified ideographs, the engine's collation finds equal
// exactly the names whose lower-case ASCII letters are equal.
#include "platform/sqlite/plain_names.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sqlite/functions.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace {

TEST(PlainNames, NamesOfPrintableAsciiAndIdeographsWithoutATrailingBlankArePlain) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"", true},
        {"PC01_temp12條件下的股票", true},
        {" Leading blank", true},
        {"㐀 and 鿿", true},  // the first ideograph of extension A, the last of the unified block
        {"Trailing ", false},
        {"ＷＩＤＥ", false},     // full-width letters
        {"\u212Aelvin", false},  // the Kelvin sign
        {"Caſe", false},         // the long s
        {"ｶﾅ", false},           // half-width katakana
        {"Tab\tbed", false},     // a control character, which the collation ignores
        {"Del\x7f", false},
        {"a\xe4\xb8", false},  // an ideograph cut short
        {"\xe4\x41\x41", false},
        {"é", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ComparedAsPlainName(c.name), c.plain) << c.name;
}

// Every character a plain name may hold, ordered by the engine's collation, equals no other but its other
// case; none of them begins a contraction of the collator or expands to several of its weights, so names of
// them compare character by character.
TEST(PlainNames, TheCollationTellsEveryCharacterOfAPlainNameFromEveryOtherButItsCase) {
    std::vector<std::string> characters;
    const auto add = [&](char32_t code) {
        std::string text;
        if (code < 0x80) {
            text = std::string(1, char(code));
        } else {
            text = {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
        }
        ASSERT_TRUE(ComparedAsPlainName(text + "x")) << std::hex << unsigned(code);
        characters.push_back(text);
    };
    for (char32_t c = 0x21; c <= 0x7E; ++c) add(c);
    for (char32_t c = 0x3400; c <= 0x4DBF; ++c) add(c);
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) add(c);
    UCollator* collator = OpenCollator();
    std::sort(characters.begin(), characters.end(),
              [&](const std::string& a, const std::string& b) { return CollateTexts(collator, a, b) < 0; });
    for (std::size_t i = 1; i < characters.size(); ++i)
        if (CollateTexts(collator, characters[i - 1], characters[i]) == 0) {
            EXPECT_EQ(vb::ascii::Lower(characters[i - 1]), vb::ascii::Lower(characters[i]))
                << characters[i - 1] << " equals " << characters[i];
        }
    // A blank inside a name is a character of its own too.
    EXPECT_NE(CollateTexts(collator, "a b", "ab"), 0);

    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, expansions, true, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // A contraction or an expansion touches a plain name only when all of its characters may stand in one.
    const auto plain = [](UChar32 c) {
        return (c >= 0x20 && c <= 0x7E) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
    };
    for (USet* set : {contractions, expansions}) {
        for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
            UChar32 start = 0, end = 0;
            UChar text[64];
            status = U_ZERO_ERROR;
            const int32_t length = uset_getItem(set, i, &start, &end, text, 64, &status);
            if (length == 0) {
                for (UChar32 c = start; c <= end; ++c) EXPECT_FALSE(plain(c)) << std::hex << c;
                continue;
            }
            // The code units of every plain character are single ones.
            EXPECT_FALSE(std::all_of(text, text + length, [&](UChar unit) { return plain(unit); }))
                << std::hex << unsigned(text[0]) << " " << unsigned(text[1]);
        }
    }
    uset_close(contractions);
    uset_close(expansions);
    ucol_close(collator);
}

}  // namespace
}  // namespace qv::sqlite
