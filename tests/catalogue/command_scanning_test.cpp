// The text steps of the translator on their own: finding the names after a keyword, ordering them longest
// first, taking placeholder bodies, removing brackets, and keeping the places of replacements.
#include <gtest/gtest.h>

#include "catalogue/command_translator.h"
#include "catalogue/translated_command.h"

namespace qv::catalogue {
namespace {

TEST(CommandScanning, NamesAfterAKeyword) {
    const struct {
        const char* text;
        const char* keyword;
        const char* names;
    } cases[] = {
        {"select * from 月營收表 where x=1", "from", "月營收表,"},
        {"SELECT * FROM   [日 收盤(還原)] WHERE x=1", "from", "[日 收盤(還原)],"},
        {"select * from [a b]c", "from", "[a b],"},                 // a word ends just after its closing bracket
        {"select * from a", "from", ""},                            // one character is no name
        {"select * from (select * from 表甲) x", "from", "表甲,"},  // "from (" yields no name
        {"select * from 表甲)", "from", "表甲,"},
        {"select * from 表甲, 表乙", "from", "表甲,,"},
        {"select * from 表甲,表乙 join 表丙 on 1=1", "from", "表甲,表乙,"},
        {"select * from 表甲 join 表乙 on 1=1 JOIN 表丙 on 1=1", "join", "表乙,表丙,"},
        {"select fromage from 表甲", "from", "age,表甲,"},  // also inside longer words
        // A tab, a line feed and a carriage return are blanks as the space is: they end a name and are
        // skipped before one.
        {"select * from 表甲\r\nwhere x", "from", "表甲,"},
        {"select * from 表甲\nwhere x", "from", "表甲,"},
        {"select * from 表甲\twhere x", "from", "表甲,"},
        {"select * from 表甲\rwhere x", "from", "表甲,"},
        {"select *\nfrom\n\t表甲\njoin\t表乙 on 1=1", "from", "表甲,"},
        {"select *\nfrom\n\t表甲\njoin\t表乙 on 1=1", "join", "表乙,"},
        {"select * from\t[日 收盤\t(還原)]\nwhere x", "from", "[日 收盤\t(還原)],"},  // kept inside brackets
        {"select * from 表甲\n)", "from", "表甲,"},
        {"select * from\r\n", "from", ""},
        {"select * from\f表甲", "from", "\f表甲,"},   // other control characters stay part of the word
        {"select * ｆｒｏｍ 表甲", "from", "表甲,"},  // letter width is ignored as case is
        {"select * from", "from", ""},
        {"", "from", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GFunStr_ExtractBracketNames(c.text, c.keyword), c.names) << c.text;
}

// Each name is carried along the places filled so far and exchanged with every shorter one it meets, the
// shorter one being carried on; the walk stops at an empty place.
TEST(CommandScanning, LongestNamesComeFirst) {
    const struct {
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    } cases[] = {
        {{"ab", "abcd", "abc"}, {"abcd", "abc", "ab"}},
        {{"甲乙", "xy", "甲乙丙"}, {"甲乙丙", "xy", "甲乙"}},  // characters, not bytes; 甲乙 is carried past xy
        {{"bb", "aa", "cc"}, {"bb", "aa", "cc"}},
        {{"a", "", "bbb", "cc"}, {"bbb", "", "a", "cc"}},  // the empty entry stops the walks of a and cc
        {{}, {}},
    };
    for (auto c : cases) {
        Sub_SortByLengthDesc(c.names);
        EXPECT_EQ(c.names, c.sorted);
    }
}

TEST(CommandScanning, PlaceholderBodies) {
    using Bodies = std::vector<std::string>;
    EXPECT_EQ(FunAry_ExtractPlaceholders("select 1", "<Qv", ">"), Bodies{""});
    EXPECT_EQ(FunAry_ExtractPlaceholders("a in <Qv代號,1> or b in <Qv產業,3,U>", "<Qv", ">"),
              (Bodies{"代號,1", "產業,3,U"}));
    EXPECT_EQ(FunAry_ExtractPlaceholders("a in <Qv> or b in <Qv代號,1>", "<Qv", ">"), (Bodies{"", "代號,1"}));
    EXPECT_EQ(FunAry_ExtractPlaceholders("a in <qv代號,1>", "<Qv", ">"), Bodies{""});  // exact comparison
    EXPECT_EQ(FunAry_ExtractPlaceholders("a in <Qv代號,1 or b > 2", "<Qv", ">"), Bodies{"代號,1 or b "});
    EXPECT_EQ(FunAry_ExtractPlaceholders("a in <Qv代號,1 or b in <Qv代號,2>", "<Qv", ">"), std::nullopt);
}

TEST(CommandScanning, OneEnclosingPairOfBracketsIsRemoved) {
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {{"[ab]", "ab"}, {"[[ab]]", "[ab]"}, {"[]", "[]"},   {"[a]", "a"},
                 {"[A", "[A"},   {"ab]", "ab]"},     {"[甲]", "甲"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(FunStr_StripBrackets(c.text, "[", "]"), c.stripped) << c.text;
    std::vector<std::string> names = {"[a b]", "c", "[]"};
    Sub_StripBracketsAll(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a b", "c", "[]"}));
}

TEST(TranslatedCommandPlaces, ReplacementsKeepTheirPlacesWhileLaterOnesMoveThem) {
    TranslatedCommand command("select * from 長名稱表 a join 名稱 b on a.x = b.x where y in <Qv代號,1>");
    command.ReplaceAll("<Qv代號,1>", "(select c from 名稱)", TranslatedPlace::Kind::Sample, {"v_codes"});
    command.ReplaceAll("長名稱表", "v_long", TranslatedPlace::Kind::View, {"v_long"});
    command.ReplaceAll("名稱", "v_short", TranslatedPlace::Kind::View, {"v_short"});
    const std::string& text = command.text();
    EXPECT_EQ(text, "select * from v_long a join v_short b on a.x = b.x where y in (select c from v_short)");
    std::vector<std::string> places;
    for (const TranslatedPlace& place : command.places())
        places.push_back(text.substr(place.begin, place.end - place.begin));
    // The sample place grew around the name replaced inside it; every place still covers its text.
    EXPECT_EQ(places, (std::vector<std::string>{"(select c from v_short)", "v_long", "v_short", "v_short"}));
}

TEST(TranslatedCommandPlaces, AViewCutByALaterReplacementIsForgotten) {
    TranslatedCommand command("select * from 表甲");
    command.ReplaceAll("表甲", "sys_ab", TranslatedPlace::Kind::View, {"sys_ab"});
    command.ReplaceAll("_a", "_q", TranslatedPlace::Kind::View, {"_q"});
    EXPECT_EQ(command.text(), "select * from sys_qb");
    ASSERT_EQ(command.places().size(), 1u);
    EXPECT_EQ(command.places()[0].views, std::vector<std::string>{"_q"});
}

}  // namespace
}  // namespace qv::catalogue
