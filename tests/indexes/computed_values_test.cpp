#include "indexes/computed_values.h"

#include <gtest/gtest.h>

#include "platform/vb/conversions.h"

namespace qv::indexes {
namespace {

TEST(ComputedValues, MillionsRoundHalfToEvenAndNullStaysMissing) {
    const struct {
        double thousands;
        const char* millions;
    } cases[] = {{1500, "2"}, {2500, "2"}, {3500, "4"}, {-1500, "-2"}, {499, "0"}, {1234567, "1235"}};
    for (const auto& c : cases) EXPECT_EQ(MillionsValue(vb::Variant(c.thousands)), c.millions) << c.thousands;
    EXPECT_EQ(MillionsValue(vb::Variant::Null()), "null");
}

TEST(ComputedValues, MissingReadsZeroAndStoresNull) {
    EXPECT_EQ(NumberOf(kMissing), 0);
    EXPECT_TRUE(StoredLong(kMissing).IsNull());
    EXPECT_TRUE(StoredSingle(kMissing).IsNull());
    EXPECT_TRUE(StoredDouble(kMissing).IsNull());
    EXPECT_EQ(StoredSingle("12.35").Type(), vb::VarType::Single);
    EXPECT_EQ(vb::CStr(StoredSingle("12.35")), "12.35");
    EXPECT_EQ(StoredLong("-2").Type(), vb::VarType::Long);
}

TEST(ComputedValues, RatiosAndGrowthRoundToTwoDecimalsHalfToEven) {
    EXPECT_EQ(RatioValue(1, 3, 100), "33.33");
    EXPECT_EQ(GrowthValue(1000, 800), "25");
    EXPECT_EQ(GrowthValue(0.5, 1), "-50");
    EXPECT_EQ(RoundedValue(0.125, 2), "0.12");
    EXPECT_EQ(RoundedValue(0.375, 2), "0.38");
}

TEST(ComputedValues, WorkingValuesStartMissing) {
    WorkingValues v;
    EXPECT_EQ(v["x"], "null");
    v["x"] = "12.5";
    EXPECT_EQ(v.Number("x"), 12.5);
}

}  // namespace
}  // namespace qv::indexes
