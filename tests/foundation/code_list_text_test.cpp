#include "foundation/code_list_text.h"

#include <gtest/gtest.h>

namespace qv::foundation {
namespace {

using Codes = std::vector<std::string>;

TEST(CodeListText, ParsesStoredListsIntoTheirCodes) {
    EXPECT_EQ(ParseCodeList("'2330','2303'"), (Codes{"2330", "2303"}));
    EXPECT_EQ(ParseCodeList(" '2330' , '0050' "), (Codes{"2330", "0050"}));
    EXPECT_EQ(ParseCodeList(""), Codes{});
    EXPECT_EQ(ParseCodeList("  "), Codes{});
    EXPECT_EQ(ParseCodeList("''"), Codes{""});  // money mode's empty candidate list
    EXPECT_EQ(ParseCodeList("'台積電'"), Codes{"台積電"});
}

TEST(CodeListText, RefusesTextsThatAreNoCodeList) {
    for (const char* list : {"2330", "'2330'x", "'2330',", ",'2330'", "'a'b'", "'2330') or 1=1 --",
                             "'2330','x'';drop table t;--'", "'", "'a\nb'"}) {
        EXPECT_FALSE(ParseCodeList(list).has_value()) << list;
        EXPECT_FALSE(SafeCodeList(list).has_value()) << list;
    }
}

TEST(CodeListText, WritesCodesBackBetweenQuotes) {
    EXPECT_EQ(QuotedCodeList({"2330", "2303"}), "'2330','2303'");
    EXPECT_EQ(QuotedCodeList({}), "");
    EXPECT_EQ(QuotedCodeList({"o'x"}), "'o''x'");
    EXPECT_EQ(SafeCodeList(" '2330' ,'0050'"), "'2330','0050'");
}

}  // namespace
}  // namespace qv::foundation
