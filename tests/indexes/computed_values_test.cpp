/*
 * Checks the number handling beneath the index calculations, where working values travel as text
 * with a marker for a missing one. Source amounts become rounded text, arithmetic reads the text
 * back as numbers, and the Stored functions turn it into typed database values. A missing value
 * therefore counts as 0 in arithmetic but is stored as Null. The expected numbers pin VB's reading
 * and rounding rules, which differ from those of the C++ library.
 */
#include "indexes/computed_values.h"
#include "indexes/series_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vb/conversions.h"
#include "qvlink/errors.h"

namespace qv::indexes {
namespace {

TEST(ComputedValues, MillionsRoundHalfToEvenAndNullStaysMissing) {
    // Exact halves go to the even million: 1.5 and 2.5 both give 2, while 3.5 gives 4. Rounding
    // halves up would turn 2,500 into 3.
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
    // The text shows the single's own short digits; widening it to a double first would expose
    // digits beyond 12.35.
    EXPECT_EQ(vb::CStr(StoredSingle("12.35")), "12.35");
    EXPECT_EQ(StoredLong("-2").Type(), vb::VarType::Long);
}

// A value text reads as VB's Val reads it: the leading number, spaces ignored, "&H" and "&O" numbers, a "D"
// exponent, and 0 when no number leads; a plain decimal text reads to its nearest double.
TEST(ComputedValues, ValueTextsReadAsValReadsThem) {
    // Reading stops at the first character that cannot continue the number, so "1,000" gives 1 and
    // "-1.#IND" gives -1. "inf" and "nan" have no leading digits and give 0, whereas strtod would
    // accept both.
    const struct {
        const char* text;
        double number;
    } cases[] = {{"12.35", 12.35},
                 {"-0.1", -0.1},
                 {"1.5E-05", 1.5e-05},
                 {"1E+16", 1e16},
                 {"0.30000000000000004", 0.30000000000000004},
                 {"-0", 0},
                 {".5", 0.5},
                 {"7.", 7},
                 {"+3", 3},
                 {" 1 2", 12},
                 {"1,000", 1},
                 {"12abc", 12},
                 {"&H10", 16},
                 {"&O17", 15},
                 {"1D3", 1000},
                 {"-1.#IND", -1},
                 {"null", 0},
                 {"", 0},
                 {"inf", 0},
                 {"nan", 0}};
    for (const auto& c : cases) {
        const double number = NumberOf(c.text);
        EXPECT_EQ(number, c.number) << c.text;
        // Negative zero compares equal to 0, so the check above cannot notice it; the sign bit
        // can.
        EXPECT_FALSE(std::signbit(number) && number == 0) << c.text;
    }
    // A number too large for a double raises an error instead of becoming infinity.
    EXPECT_THROW(NumberOf("1E+400"), vb::Error);
}

// A stored value reads as Val reads its text (CStr): a double as its fifteen significant digits, a single as
// its seven, Null as 0.
TEST(ComputedValues, StoredValuesReadAsTheirTextReads) {
    // The detour through text drops digits on purpose: 0.1 + 0.2 is 0.30000000000000004 as a
    // double but reads as 0.3, and 0.1f reads as 0.1 rather than its widened value. Replacing it
    // with a plain numeric cast would change these results.
    const struct {
        vb::Variant value;
        double number;
    } cases[] = {{vb::Variant(12.35), 12.35},
                 {vb::Variant(0.1 + 0.2), 0.3},
                 {vb::Variant(1.0 / 3), 0.333333333333333},
                 {vb::Variant(-2.0 / 3), -0.666666666666667},
                 {vb::Variant(123456789012345.0), 123456789012345.0},
                 {vb::Variant(1234567890123456.0), 1.23456789012346e15},
                 {vb::Variant(1.5e-05), 1.5e-05},
                 {vb::Variant(0.1f), 0.1},
                 {vb::Variant(-0.0), 0},
                 {vb::Variant::Null(), 0}};
    for (const auto& c : cases) {
        const double number = NumberValue(c.value);
        EXPECT_EQ(number, c.number) << c.number;
        EXPECT_FALSE(std::signbit(number) && number == 0) << c.number;
    }
}

TEST(ComputedValues, RatiosAndGrowthRoundToTwoDecimalsHalfToEven) {
    EXPECT_EQ(RatioValue(1, 3, 100), "33.33");
    // Growth is the change over the earlier value, the second argument: (1000 - 800) / 800 * 100 =
    // 25.
    EXPECT_EQ(GrowthValue(1000, 800), "25");
    EXPECT_EQ(GrowthValue(0.5, 1), "-50");
    // 0.125 and 0.375 are exact in binary, so both are true ties: the first goes down to the even
    // 2, the second up to the even 8.
    EXPECT_EQ(RoundedValue(0.125, 2), "0.12");
    EXPECT_EQ(RoundedValue(0.375, 2), "0.38");
}

TEST(ComputedValues, WorkingValuesStartMissing) {
    WorkingValues v;
    // A name not yet written reads as missing, so a calculation may use a value that no earlier
    // step has set.
    EXPECT_EQ(v["x"], "null");
    v["x"] = "12.5";
    EXPECT_EQ(v.Number("x"), 12.5);
}

}  // namespace
}  // namespace qv::indexes
