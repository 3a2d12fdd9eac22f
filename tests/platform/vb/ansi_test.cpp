// CP950 conversion and the character-code functions: a double-byte character's code is its Big5 code
// as a signed 16-bit number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vb/cp950.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

TEST(Cp950, ConvertsBothWaysAndKeepsBackslashTrailBytes) {
    const std::string text = "許功蓋 2330 台積電";
    const std::string bytes = ToCp950(text);
    EXPECT_EQ(bytes.substr(0, 4), "\xB3\x5C\xA5\x5C");  // trail bytes that are "\"
    EXPECT_EQ(bytes.size(), 2u * 6 + 6);
    EXPECT_EQ(FromCp950(bytes), text);
    EXPECT_EQ(ToCp950("€"), "\xA3\xE1");  // Microsoft's extension of Big5
}

TEST(Cp950, WritesAQuestionMarkForWhatHasNoCode) {
    EXPECT_EQ(ToCp950("a😀b"), "a?b");
    EXPECT_EQ(ToCp950("한"), "?");
    EXPECT_EQ(FromCp950("a\xA4"), "a?");  // a lead byte cut off at the end
    EXPECT_EQ(FromCp950("\xA4\xA4\xFF"
                        "b"),
              "中?b");  // a byte that starts nothing
}

// ASCII is written alike in both encodings: it converts to itself, and a process whose texts are all ASCII
// never loads the code page's converter (checked in a process of its own, started afresh).
TEST(Cp950, AsciiConvertsToItselfWithoutLoadingTheConverter) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string ascii;
            for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
            if (ToCp950(ascii) != ascii || FromCp950(ascii) != ascii) std::_Exit(2);
            std::ifstream maps("/proc/self/maps");
            const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
            std::_Exit(mapped.find("gconv") == std::string::npos ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(Asc, GivesSignedBig5CodesOfDoubleByteCharacters) {
    const struct {
        const char* text;
        int code;
        const char* back;  // Chr of the code
    } cases[] = {
        {"中", static_cast<std::int16_t>(0xA4A4), "中"},
        {"中文", -23388, "中"},
        {"文", static_cast<std::int16_t>(0xA4E5), "文"},
        {"許", static_cast<std::int16_t>(0xB35C), "許"},
        {"灣", static_cast<std::int16_t>(0xC657), "灣"},
        {"A", 65, "A"},
        {" ", 32, " "},
        {"😀", 63, "?"},  // no code: "?"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Asc(c.text), c.code) << c.text;
        EXPECT_EQ(Chr(c.code), c.back) << c.code;
    }
    EXPECT_EQ(Asc("中") & 0xFFFF, 0xA4A4);
    EXPECT_EQ(Chr(0xA4A4), "中");  // the unsigned form of the same code
    EXPECT_EQ(Chr(13) + Chr(10), "\r\n");
}

TEST(AscW, GivesUtf16CodesAsSignedNumbers) {
    EXPECT_EQ(AscW("中"), 0x4E2D);
    EXPECT_EQ(AscW("A"), 65);
    EXPECT_EQ(AscW("\xEF\xBC\xA1"), static_cast<std::int16_t>(0xFF21));  // "Ａ"
    EXPECT_EQ(AscW("😀"), static_cast<std::int16_t>(0xD83D));
    EXPECT_EQ(ChrW(0x4E2D), "中");
    EXPECT_EQ(ChrW(static_cast<std::int16_t>(0xFF21)), "Ａ");
}

TEST(Asc, RaisesInvalidArgument) {
    for (auto call : {+[] { Asc(""); }, +[] { AscW(""); }, +[] { Chr(65536); }, +[] { ChrW(-32769); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.number, 5);
        }
    }
}

TEST(StrConv, ConvertsCaseWidthAndCodePage) {
    EXPECT_EQ(StrConv("abc def", vbUpperCase), "ABC DEF");
    EXPECT_EQ(StrConv("ABC DEF", vbLowerCase), "abc def");
    EXPECT_EQ(StrConv("hello wORLD 台積", vbProperCase), "Hello World 台積");
    EXPECT_EQ(StrConv("AB 1", vbWide), "ＡＢ　１");
    EXPECT_EQ(StrConv("ＡＢ　１", vbNarrow), "AB 1");
    EXPECT_EQ(StrConv("ab", vbUpperCase + vbWide), "ＡＢ");
    EXPECT_EQ(StrConv("中a", vbFromUnicode),
              "\xA4\xA4"
              "a");
    EXPECT_EQ(StrConv("\xA4\xA4"
                      "a",
                      vbUnicode),
              "中a");
    for (const int bad : {vbWide + vbNarrow, vbUnicode + vbFromUnicode, 16, 32, 256}) {
        try {
            StrConv("a", bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.number, 5);
        }
    }
}

}  // namespace
}  // namespace qv::vb
