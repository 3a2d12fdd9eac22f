// Values and names put into hand-built T-SQL.
#include "foundation/sql_text.h"

#include <gtest/gtest.h>

namespace qv::foundation {
namespace {

TEST(SqlText, QuotesAndClosingBracketsAreDoubled) {
    EXPECT_EQ(SqlTextValue("O'Neil''s"), "O''Neil''''s");
    EXPECT_EQ(SqlBracketName("a]b]]"), "a]]b]]]]");
    EXPECT_EQ(SqlBracketName("日收盤[x"), "日收盤[x");
}

}  // namespace
}  // namespace qv::foundation
