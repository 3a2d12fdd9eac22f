// Text functions on Chinese and mixed text: characters counted, VB's positions, compare modes.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/vb/text.h"
#include "qvlink/errors.h"
#include "support/error_number.h"

namespace qv::vb {
namespace {

using Parts = std::vector<std::string>;

using qv::testing::ErrorNumberOf;

TEST(Text, SlicesByCharactersNotBytes) {
    const std::string text = "台積電2330";
    EXPECT_EQ(Len(text), 7);
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Left(text, 2), "台積");
    EXPECT_EQ(Left(text, 99), text);
    EXPECT_EQ(Right(text, 5), "電2330");
    EXPECT_EQ(Right(text, 0), "");
    EXPECT_EQ(Mid(text, 3), "電2330");
    EXPECT_EQ(Mid(text, 3, 2), "電2");
    EXPECT_EQ(Mid(text, 8), "");
    EXPECT_EQ(Mid(text, 20, 3), "");
    EXPECT_EQ(Mid(text, 1, 0), "");
    EXPECT_EQ(ErrorNumberOf([&] { Mid(text, 0); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { Mid(text, 1, -1); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { Left(text, -1); }), 5);
}

TEST(Text, KeepsBytesThatAreNoUtf8) {
    const std::string text =
        "a\xA4\xA4"
        "b";  // CP950 bytes that slipped in
    EXPECT_EQ(Len(text), 4);
    EXPECT_EQ(Mid(text, 2, 2), "\xA4\xA4");
    EXPECT_EQ(InStr(text,
                    "\xA4"
                    "b"),
              3);
}

TEST(InStr, FindsCharacterPositions) {
    const struct {
        long start;
        const char* text;
        const char* find;
        CompareMode mode;
        long position;
    } cases[] = {
        {1, "股票代號,股票名稱", ",", CompareMode::Binary, 5},
        {1, "股票代號,股票名稱", "股票", CompareMode::Binary, 1},
        {2, "股票代號,股票名稱", "股票", CompareMode::Binary, 6},
        {7, "股票代號,股票名稱", "股票", CompareMode::Binary, 0},
        {1, "abc", "", CompareMode::Binary, 1},
        {3, "abc", "", CompareMode::Binary, 3},
        {1, "", "", CompareMode::Binary, 0},
        {1, "", "a", CompareMode::Binary, 0},
        {4, "abc", "c", CompareMode::Binary, 0},
        {1, "Select TOP 10", "top", CompareMode::Binary, 0},
        {1, "Select TOP 10", "top", CompareMode::Text, 8},
        {1, "ＡＢＣ", "abc", CompareMode::Text, 1},
        {1, "ＡＢＣ", "abc", CompareMode::Binary, 0},
        {1, "'2330','2317','1101'", "'2317'", CompareMode::Text, 8},
        {1, "abcABC", "BC", CompareMode::Text, 2},
        {3, "abcABC", "bc", CompareMode::Text, 5},
        {6, "abcABC", "C", CompareMode::Text, 6},
        {1, "abcABC", "BC", CompareMode::Binary, 5},
        {1, "aaa", "AAAA", CompareMode::Text, 0},
        {1, "x2330", "X2330", CompareMode::Text, 1},
        {1, "台積電 TSMC", "tsmc", CompareMode::Text, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InStr(c.start, c.text, c.find, c.mode), c.position) << c.text << " / " << c.find;
    }
    EXPECT_EQ(InStr("a,b", ","), 2);
    EXPECT_EQ(ErrorNumberOf([] { InStr(0, "abc", "a"); }), 5);
}

// Each text is looked for in each other as InStr finds it, alone and among others that are not there, in
// both compare modes: ASCII and not, width, case and kana type, an invalid byte, and empty texts.
TEST(InStrAny, FindsWhatInStrFindsAmongSeveralTexts) {
    const std::vector<std::string> texts = {"",
                                            "abc",
                                            "Select TOP 10",
                                            "ＡＢＣ",
                                            "台積電 TSMC",
                                            "select 股票代號,收盤價 from 日收盤表排行",
                                            "カタカナ",
                                            "かたかな",
                                            "x\xffy",
                                            "'2330','2317'"};
    const std::vector<std::string> absent = {"", "不在", "zzz"};
    for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text}) {
        for (const std::string& text : texts) {
            for (const std::string& find : texts) {
                const bool found = !find.empty() && InStr(text, find, mode) > 0;
                const std::string label = text + " / " + find + (mode == CompareMode::Text ? " (text)" : "");
                EXPECT_EQ(InStrAny(text, {find}, mode), found) << label;
                std::vector<std::string> among = absent;
                among.push_back(find);
                EXPECT_EQ(InStrAny(text, among, mode), found) << label;
            }
            EXPECT_FALSE(InStrAny(text, absent, mode)) << text;
            EXPECT_FALSE(InStrAny(text, {}, mode)) << text;
        }
    }
    EXPECT_TRUE(InStrAny("ＡＢＣ 台積電", {"tsmc", "abc"}, CompareMode::Text));
    EXPECT_FALSE(InStrAny("ＡＢＣ 台積電", {"tsmc", "abc"}, CompareMode::Binary));
}

TEST(InStrRev, FindsTheLastMatchEndingByStart) {
    const struct {
        const char* text;
        const char* find;
        long start;
        long position;
    } cases[] = {
        {"abcabc", "bc", -1, 5}, {"abcabc", "bc", 5, 2}, {"abcabc", "bc", 6, 5},
        {"abcabc", "x", -1, 0},  {"abcabc", "", -1, 6},  {"abcabc", "", 3, 3},
        {"abc", "a", 9, 0},      {"", "a", -1, 0},       {"上市\\上櫃\\興櫃", "\\", -1, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(InStrRev(c.text, c.find, c.start), c.position) << c.text;
    EXPECT_EQ(InStrRev("A.b.C", "C", -1, CompareMode::Text), 5);
    EXPECT_EQ(InStrRev("A.b.C", "c", -1, CompareMode::Text), 5);
    EXPECT_EQ(InStrRev("abcABC", "bc", -1, CompareMode::Text), 5);
    EXPECT_EQ(InStrRev("abcABC", "BC", 4, CompareMode::Text), 2);
    EXPECT_EQ(InStrRev("abcABC", "BC", 4, CompareMode::Binary), 0);
    EXPECT_EQ(InStrRev("ab", "ABC", -1, CompareMode::Text), 0);
}

TEST(Replace, ReplacesFromStartWithCountAndMode) {
    const struct {
        const char* text;
        const char* find;
        const char* with;
        long start;
        long count;
        CompareMode mode;
        const char* result;
    } cases[] = {
        {"'2330','2317'", "'", "", 1, -1, CompareMode::Binary, "2330,2317"},
        {"a-b-c", "-", "+", 1, 1, CompareMode::Binary, "a+b-c"},
        {"a-b-c", "-", "+", 3, -1, CompareMode::Binary, "b+c"},
        {"a-b-c", "", "+", 1, -1, CompareMode::Binary, "a-b-c"},
        {"a-b-c", "-", "+", 1, 0, CompareMode::Binary, "a-b-c"},
        {"", "a", "b", 1, -1, CompareMode::Binary, ""},
        {"Go go GO", "go", "走", 1, -1, CompareMode::Text, "走 走 走"},
        {"Go go GO", "go", "走", 1, -1, CompareMode::Binary, "Go 走 GO"},
        {"[日期]>=[日期]", "[日期]", "[年月]", 1, -1, CompareMode::Binary, "[年月]>=[年月]"},
        {"aaa", "aa", "b", 1, -1, CompareMode::Binary, "ba"},
        {"'A1','a1','B2'", "'a1'", "", 1, -1, CompareMode::Text, ",,'B2'"},
        {"AbAbAb", "ab", "x", 3, 1, CompareMode::Text, "xAb"},
        {"AAA", "aa", "b", 1, -1, CompareMode::Text, "bA"},
        {"'A1',,'B2'", ",,", ",", 1, -1, CompareMode::Text, "'A1','B2'"},
        {"股票代號 in (股票代號)", "股票代號", "股票代號", 1, -1, CompareMode::Binary, "股票代號 in (股票代號)"},
        {"a-b-c", "-", "-", 3, -1, CompareMode::Binary, "b-c"},
        {"aXa-x", "x", "x", 1, -1, CompareMode::Text, "axa-x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(c.text, c.find, c.with, c.start, c.count, c.mode), c.result) << c.text;
    }
    EXPECT_EQ(ErrorNumberOf([] { Replace("a", "a", "b", 0); }), 5);
}

// Binary Replace and Split find a text of Chinese characters where its characters stand and nowhere else:
// not in the bytes of another character, and not across a byte that starts no character.
TEST(Replace, BinaryFindsChineseTextOnlyWhereItsCharactersStand) {
    const struct {
        const char* text;
        const char* find;
        const char* with;
        const char* result;
    } cases[] = {
        {"SELECT 股票代號 FROM [t] WHERE [股票代號]<>'股票代號'", "股票代號", "代號",
         "SELECT 代號 FROM [t] WHERE [代號]<>'代號'"},
        {"台積電台積", "台積", "積", "積電積"},
        {"\xE5股票", "股票", "x", "\xE5x"},                // a lead byte without its trail bytes before the match
        {"台\xB0台", "\xB0", "x", "台x台"},                // 台 ends in the byte B0 too
        {"\xE5\x8F\xB0\xE5\x8F", "\xE5\x8F", "x", "台x"},  // the lead bytes of 台 alone
        {"股股股", "股股", "x", "x股"},
        {"ＡＢａｂAB", "ＡＢ", "x", "xａｂAB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(c.text, c.find, c.with), c.result) << c.text;
        EXPECT_EQ(Join(Split(c.text, c.find), c.with), c.result) << c.text;
    }
}

TEST(Split, SplitsAsVbDoes) {
    EXPECT_EQ(Split(""), Parts{});
    EXPECT_EQ(Split("", ","), Parts{});
    EXPECT_EQ(Split("a b"), (Parts{"a", "b"}));
    EXPECT_EQ(Split("台積電@;@鴻海@;@", "@;@"), (Parts{"台積電", "鴻海", ""}));
    EXPECT_EQ(Split(",", ","), (Parts{"", ""}));
    EXPECT_EQ(Split("a,b,c", ",", 2), (Parts{"a", "b,c"}));
    EXPECT_EQ(Split("a,b,c", ",", 0), Parts{});
    EXPECT_EQ(Split("a,b", ""), (Parts{"a,b"}));
    EXPECT_EQ(Split("1and2AND3", "and", -1, CompareMode::Text), (Parts{"1", "2", "3"}));
    EXPECT_EQ(Split("1and2AND3", "and", -1, CompareMode::Binary), (Parts{"1", "2AND3"}));
    EXPECT_EQ(Split("台積電AND鴻海", "and", -1, CompareMode::Text), (Parts{"台積電", "鴻海"}));
    EXPECT_EQ(Join({"a", "b", "c"}, ","), "a,b,c");
    EXPECT_EQ(Join({}, ","), "");
    EXPECT_EQ(Join(Split("x|y|z", "|"), "@|@"), "x@|@y@|@z");
}

TEST(Trim, RemovesBlanksOnly) {
    EXPECT_EQ(Trim("  台 積  "), "台 積");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("　a　"), "　a　");  // the ideographic space is no blank
    EXPECT_EQ(Trim("   "), "");
}

TEST(Case, MapsLettersAndLeavesChineseAlone) {
    EXPECT_EQ(UCase("select 股票 from ｄｂ"), "SELECT 股票 FROM ＤＢ");
    EXPECT_EQ(LCase("ÄBC 中"), "äbc 中");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(3, "中文"), "中中中");
    EXPECT_EQ(String(2, 65), "AA");
    EXPECT_EQ(String(0, "x"), "");
    EXPECT_EQ(ErrorNumberOf([] { String(2, ""); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { Space(-1); }), 5);
}

TEST(StrComp, ComparesInBothModes) {
    const struct {
        const char* a;
        const char* b;
        int binary;
        int text;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0},
        {"a", "b", -1, -1},   {"B", "a", -1, 1},
        {"", "a", -1, -1},    {"ab", "a", 1, 1},
        {"ＡＢ", "ab", 1, 0}, {"一", "二", -1, -1},
        {"二", "十", -1, -1}, {"\xEF\xBC\xA1", "\xF0\x9F\x98\x80", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrComp(c.a, c.b, CompareMode::Binary), c.binary) << c.a << " vs " << c.b;
        EXPECT_EQ(StrComp(c.a, c.b, CompareMode::Text), c.text) << c.a << " vs " << c.b;
        EXPECT_EQ(TextEqual(c.a, c.b), c.text == 0) << c.a << " vs " << c.b;
    }
    // Equality alone: case, width and kana folding, ASCII and not, and invalid bytes.
    for (const auto& [a, b, equal] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"M002", "m002", true},
                                                                 {"sysB001", "SYSB001", true},
                                                                 {"[PC01_x]", "[pc01_X]", true},
                                                                 {"a", "ab", false},
                                                                 {"ａＢ", "Ab", true},
                                                                 {"カナ", "かな", true},
                                                                 {"台積電", "台積電", true},
                                                                 {"台積電", "台積", false},
                                                                 {"\xff", "\xfe", false},
                                                                 {"\xff", "\xff", true},
                                                                 {"A066", "Ａ０６６", true},
                                                                 {"Ａ066x", "a066", false},
                                                                 {"", "台", false},
                                                                 {"台\xff", "台\xFF", true},
                                                                 {"台積電", "台積x", false},
                                                                 {"", "", true}}) {
        EXPECT_EQ(TextEqual(a, b), equal) << a << " vs " << b;
        EXPECT_EQ(TextEqual(a, b), StrComp(a, b, CompareMode::Text) == 0) << a << " vs " << b;
    }
}

TEST(Compare, ComparesVariantsByVbRules) {
    const struct {
        Variant a;
        Variant b;
        std::optional<int> result;
    } cases[] = {
        {Variant(std::int16_t{1}), Variant(1.0), 0},
        {Variant(true), Variant(-1.0), 0},
        {Variant(), Variant(0.0), 0},
        {Variant(), Variant(""), 0},
        {Variant(), Variant("a"), -1},
        {Variant(5.0), Variant("1"), -1},  // a number is less than a text
        {Variant("1"), Variant(5.0), 1},
        {Variant("b"), Variant("a"), 1},
        {Variant::Date(45296.0), Variant(45296.0), 0},
        {Variant(Currency{10001}), Variant(Currency{10000}), 1},
        {Variant::Null(), Variant(1.0), std::nullopt},
        {Variant("a"), Variant::Null(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Compare(c.a, c.b), c.result);
    EXPECT_EQ(Compare(Variant("ABC"), Variant("abc"), CompareMode::Text), 0);
    EXPECT_EQ(ErrorNumberOf([] { Compare(Variant(ObjectPtr(std::make_shared<Object>())), Variant(1.0)); }), 13);
}

TEST(Like, MatchesVbPatterns) {
    const struct {
        const char* text;
        const char* pattern;
        bool binary;
        bool text_mode;
    } cases[] = {
        {"aBBBa", "a*a", true, true},
        {"F", "[A-Z]", true, true},
        {"f", "[A-Z]", false, true},
        {"F", "[!A-Z]", false, false},
        {"a2a", "a#a", true, true},
        {"aM5b", "a[L-P]#[!c-e]", true, true},
        {"BAT123khg", "B?T*", true, true},
        {"CAT123khg", "B?T*", false, false},
        {"台積電", "台*", true, true},
        {"台積電", "??電", true, true},
        {"台積電", "?電", false, false},
        {"2330", "####", true, true},
        {"233A", "####", false, false},
        {"", "*", true, true},
        {"", "", true, true},
        {"a", "", false, false},
        {"a*b", "a[*]b", true, true},
        {"axb", "a[*]b", false, false},
        {"ab", "a[]b", true, true},
        {"abcabd", "*ab?", true, true},
        {"-", "[-a]", true, true},
        {"ＡＢ", "ab", false, true},
        {"a*", "a＊", false, true},  // a full-width asterisk is a literal
        {"abc", "a＊", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Like(c.text, c.pattern, CompareMode::Binary), c.binary) << c.text << " Like " << c.pattern;
        EXPECT_EQ(Like(c.text, c.pattern, CompareMode::Text), c.text_mode) << c.text << " Like " << c.pattern;
    }
    EXPECT_EQ(ErrorNumberOf([] { Like("a", "[a"); }), 93);
    EXPECT_EQ(ErrorNumberOf([] { Like("a", "[z-a]"); }), 93);
}

}  // namespace
}  // namespace qv::vb
