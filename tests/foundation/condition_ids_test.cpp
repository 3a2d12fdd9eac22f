#include "foundation/condition_ids.h"

#include <gtest/gtest.h>

namespace qv::foundation {
namespace {

TEST(ConditionIds, SymbolsArePositionsInTheAlphabet) {
    const struct {
        platform::LocalTime now;
        int r;
        const char* expected;
    } cases[] = {
        {{2024, 12, 31, 23, 59, 59, 0}, 0, "GE3TZZ"},
        {{2024, 12, 31, 23, 59, 59, 0}, 99, "TQ3TZZ"},
        {{2024, 1, 1, 0, 0, 0, 0}, 0, "G33222"},
        {{2024, 1, 30, 5, 30, 31, 0}, 5, "N82723"},  // day 30 and minute 30 wrap to the first symbol
    };
    for (const auto& c : cases) EXPECT_EQ(ConditionIdFor(c.now, c.r), c.expected) << c.expected;
}

TEST(ConditionIds, NeverUsesLookAlikeSymbols) {
    for (int r = 0; r < 100; ++r) {
        for (int hour = 0; hour < 24; ++hour) {
            const std::string id = ConditionIdFor({2000 + r, 1 + r % 12, 1 + r % 31, hour, r % 60, (r * 7) % 60, 0}, r);
            EXPECT_EQ(id.size(), 6u);
            EXPECT_EQ(id.find_first_of("01ILOS"), std::string::npos) << id;
        }
    }
}

TEST(ConditionIds, IdTextsAreLettersAndDigitsOnly) {
    for (const char* id : {"S00140", "2A3B4C", "x", "ABCDEFGHIJ0123456789"}) EXPECT_TRUE(IsConditionIdText(id)) << id;
    for (const char* id : {"", "S00140.xlsx", "../S1", "S 1", "S'1", "ABCDEFGHIJ01234567890", "台積"}) {
        EXPECT_FALSE(IsConditionIdText(id)) << id;
    }
}

}  // namespace
}  // namespace qv::foundation
