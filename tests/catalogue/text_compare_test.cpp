#include "catalogue/text_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::catalogue::testing {
namespace {

// One text against many answers as the text compare does for each pair: case and width are ignored, every
// character stands for one character.
TEST(CatalogueTextCompare, OneTextAgainstManyAnswersAsTextCompare) {
    struct Case {
        std::string text;
        std::string other;
        bool same;
    };
    const Case cases[] = {
        {"A066", "A066", true},
        {"A066", "a066", true},         // case
        {"A066", "Ａ０６６", true},     // width, in more bytes
        {"a066", "Ａ０６６", true},     // width and case
        {"A066", "A06", false},         // shorter
        {"A066", "A0666", false},       // longer, ASCII
        {"A066", "Ａ０６", false},      // longer in bytes, fewer characters
        {"A066", "Ａ０６６６", false},  // more characters
        {"AB", "ＡＢ", true},           // as many characters, in three bytes each
        {"A", "ＡＢ", false},           // more bytes than one character can take
        {"", "表", false},              // the empty text against any character
        {"AB", "表", false},            // not ASCII, fewer bytes
        {"ABC", "表", false},           // not ASCII, as many bytes
        {"", "", true},
        {"", "Ａ", false},
        {"Ｍ００２", "m002", true},  // a text that is not ASCII against an ASCII one
        {"表格", "表格", true},
        {"表格", "表", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameTextAs(c.text)(c.other), c.same) << c.text << " / " << c.other;
        EXPECT_EQ(SameText(c.text, c.other), c.same) << c.text << " / " << c.other;
    }
}

}  // namespace
}  // namespace qv::catalogue::testing
