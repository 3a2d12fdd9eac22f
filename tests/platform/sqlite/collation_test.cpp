// The engine's collation: the quick road for plain codes agrees with ICU's stroke collator.
#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <random>
#include <string>
#include <vector>

#include "platform/sqlite/functions.h"

namespace qv::sqlite {
namespace {

int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

TEST(Collation, PlainCodesOrderExactlyAsTheStrokeCollatorOrdersThem) {
    UCollator* collator = OpenCollator();
    std::mt19937 random(7);
    const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto word = [&] {
        std::string w(random() % 6, ' ');
        for (auto& c : w) c = alphabet[random() % alphabet.size()];
        return w;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = word(), b = i % 3 == 0 ? a.substr(0, a.size() / 2) + word() : word();
        UErrorCode status = U_ZERO_ERROR;
        const int icu = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                         static_cast<int32_t>(b.size()), &status);
        ASSERT_EQ(Sign(CollateTexts(collator, a, b)), Sign(icu)) << a << " vs " << b;
    }
    ucol_close(collator);
}

// Longer texts, codes of more than eight characters and texts that begin alike and go on with other
// characters (blanks, accents, Chinese) compare as the collator compares them once trailing blanks are cut.
TEST(Collation, TextsThatBeginAlikeOrAreLongerThanEightBytesOrderAsTheStrokeCollatorOrdersThem) {
    UCollator* collator = OpenCollator();
    ConnectionContext context;
    std::mt19937 random(11);
    const std::vector<std::string> pieces = {"0", "1", "9", "a", "B", "z", "Z", " ", "-", "é", "一", "十", "Ａ"};
    auto word = [&] {
        std::string w;
        for (std::size_t n = random() % 14; n > 0; --n) w += pieces[random() % (random() % 4 == 0 ? pieces.size() : 7)];
        return w;
    };
    auto trimmed = [](std::string w) {
        while (!w.empty() && w.back() == ' ') w.pop_back();
        return w;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = word();
        const std::string b = i % 2 == 0 ? a.substr(0, random() % (a.size() + 1)) + word() : word();
        const std::string ta = trimmed(a), tb = trimmed(b);
        UErrorCode status = U_ZERO_ERROR;
        const int icu = ucol_strcollUTF8(collator, ta.data(), static_cast<int32_t>(ta.size()), tb.data(),
                                         static_cast<int32_t>(tb.size()), &status);
        ASSERT_EQ(Sign(CollateTexts(context, a, b)), Sign(icu)) << a << " vs " << b;
    }
    ucol_close(collator);
    if (context.collator) ucol_close(context.collator);
}

// Texts of digits up to eight bytes are told by one word each; texts of nine digits, and digits next to
// the bytes just outside '0'-'9' ('/', ':'), blanks, letters or a NUL, must still order as the collator
// orders them.
TEST(Collation, ShortDigitTextsAndTheirNeighboursOrderAsTheStrokeCollatorOrdersThem) {
    UCollator* collator = OpenCollator();
    std::mt19937 random(13);
    const std::string digits = "0123456789";
    const std::string others = std::string("/: aZ?@\x10") + '\0';
    auto word = [&] {
        std::string w(random() % 10, '0');
        for (auto& c : w) c = random() % 12 == 0 ? others[random() % others.size()] : digits[random() % 10];
        return w;
    };
    for (int i = 0; i < 40000; ++i) {
        const std::string a = word();
        const std::string b =
            i % 2 == 0 ? a.substr(0, random() % (a.size() + 1)) + word().substr(0, random() % 4) : word();
        std::string ta = a, tb = b;
        while (!ta.empty() && ta.back() == ' ') ta.pop_back();
        while (!tb.empty() && tb.back() == ' ') tb.pop_back();
        UErrorCode status = U_ZERO_ERROR;
        const int icu = ucol_strcollUTF8(collator, ta.data(), static_cast<int32_t>(ta.size()), tb.data(),
                                         static_cast<int32_t>(tb.size()), &status);
        ASSERT_EQ(Sign(CollateTexts(collator, a, b)), Sign(icu)) << a << " vs " << b;
    }
    const struct {
        std::string a;
        std::string b;
        int sign;
    } cases[] = {
        {"", "", 0},
        {"", "0", -1},
        {"2330", "23301", -1},
        {"20240628", "20240531", 1},
        {"1", "9", -1},
        {"99999999", "100000000", 1},
        {"123", "123 ", 0},
        {"12345678", "12345678", 0},
        {"1234567", "12345678", -1},
        {"0", "00", -1},
        {"9", ":", 1},
        {"0", "/", 1},
        // Two texts of eight bytes each, digits or not in their first or last byte: punctuation comes before
        // digits, digits before letters.
        {"20240628", "20240628", 0},
        {"20240628", "20240627", 1},
        {"19991231", "20000101", -1},
        {"2024062:", "20240628", -1},
        {"2024062/", "20240628", -1},
        {"/0240628", "10240628", -1},
        {"2024062a", "20240628", 1},
        {"2024062A", "2024062a", 0},
        {"20240628", "2024062 ", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Sign(CollateTexts(collator, c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    ucol_close(collator);
}

// Codes of letters and digits, the same code compared with itself (told by its bytes alone), and codes with
// the bytes just outside the letters ('@', '[', '`', '{'), blanks, a NUL or nine bytes order as the collator
// orders them, through a collator and through a connection alike.
TEST(Collation, CodesOfLettersAndDigitsEqualOrNotOrderAsTheStrokeCollatorOrdersThem) {
    UCollator* collator = OpenCollator();
    ConnectionContext context;
    std::mt19937 random(17);
    const std::string plain = "0123456789aAbBsStTwWzZ";
    const std::string others = std::string("@[`{/: ") + '\0';
    auto word = [&] {
        std::string w(random() % 10, 'a');
        for (auto& c : w) c = random() % 10 == 0 ? others[random() % others.size()] : plain[random() % plain.size()];
        return w;
    };
    auto trimmed = [](std::string w) {
        while (!w.empty() && w.back() == ' ') w.pop_back();
        return w;
    };
    for (int i = 0; i < 40000; ++i) {
        const std::string a = word();
        const std::string b = i % 4 == 0   ? a
                              : i % 2 == 0 ? a.substr(0, random() % (a.size() + 1)) + word().substr(0, random() % 4)
                                           : word();
        const std::string ta = trimmed(a), tb = trimmed(b);
        UErrorCode status = U_ZERO_ERROR;
        const int icu = ucol_strcollUTF8(collator, ta.data(), static_cast<int32_t>(ta.size()), tb.data(),
                                         static_cast<int32_t>(tb.size()), &status);
        ASSERT_EQ(Sign(CollateTexts(collator, a, b)), Sign(icu)) << a << " vs " << b;
        ASSERT_EQ(Sign(CollateTexts(context, a, b)), Sign(icu)) << a << " vs " << b;
    }
    const struct {
        std::string a;
        std::string b;
        int sign;
    } cases[] = {
        {"S00130", "S00130", 0},     {"S00130", "s00130", 0},       {"S00130 ", "S00130", 0}, {"S00130", "S00131", -1},
        {"S0013", "S00130", -1},     {"TWA00", "twc00", -1},        {"9", "A", -1},           {"Z", "a0", 1},
        {"ABCDEFGH", "abcdefgh", 0}, {"ABCDEFGH", "abcdefghi", -1}, {"S0013@", "S0013`", -1}, {"S0013[", "S0013{", -1},
        {"S0013@", "S00130", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CollateTexts(collator, c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CollateTexts(context, c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    }
    ucol_close(collator);
    if (context.collator) ucol_close(context.collator);
}

TEST(Collation, TextsCompareIgnoringCaseWidthAndTrailingBlanksButNotAccents) {
    UCollator* collator = OpenCollator();
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},   {"abc  ", "abc", 0}, {"Ａ", "a", 0},    {"a", "B", -1},
        {"2330", "2317", 1}, {"10", "9", -1},     {"abc", "一", -1}, {"一", "十", -1},
        {"十", "三", -1},    {"台", "國", -1},    {"a b", "ab", -1},
    };
    // The same through a connection's context, whose collator opens when a comparison first needs it.
    ConnectionContext context;
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CollateTexts(collator, c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CollateTexts(context, c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_NE(CollateTexts(collator, "é", "e"), 0);
    EXPECT_NE(CollateTexts(context, "é", "e"), 0);
    ucol_close(collator);
    if (context.collator) ucol_close(context.collator);
}

TEST(Collation, AConnectionComparingOnlyPlainCodesAndEqualTextsNeverOpensTheCollator) {
    ConnectionContext context;
    EXPECT_LT(CollateTexts(context, "2317", "2330"), 0);
    EXPECT_EQ(CollateTexts(context, "abc", "ABC  "), 0);
    EXPECT_EQ(CollateTexts(context, "台積電", "台積電 "), 0);
    // Codes that share their first characters order by the first that differs, case not counted.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } codes[] = {
        {"S09050", "s09051", -1}, {"2330B", "2330a", 1}, {"Ab1", "aB1", 0}, {"20240105", "20240104", 1},
        {"2330", "23301", -1},    {"TW50", "tw5", 1},    {"9", "10", 1},    {"Z", "z0", -1},
    };
    for (const auto& c : codes) EXPECT_EQ(Sign(CollateTexts(context, c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(context.collator, nullptr);
    EXPECT_LT(CollateTexts(context, "一", "十"), 0);
    ASSERT_NE(context.collator, nullptr);
    ucol_close(context.collator);
}

}  // namespace
}  // namespace qv::sqlite
