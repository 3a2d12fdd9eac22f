// The Variant's Decimal: reading texts as CDec does, writing as CStr does, comparing, and the conversions
// between a Decimal and the other Variant types.
#include "platform/vb/decimal.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"
#include "support/error_number.h"

namespace qv::vb {
namespace {

using qv::testing::ErrorNumberOf;

__int128 Power10(int digits) {
    __int128 value = 1;
    for (int i = 0; i < digits; ++i) value *= 10;
    return value;
}

TEST(Decimal, TextIsReadExactlyAndWrittenWithAllItsDigits) {
    const struct {
        const char* text;
        __int128 units;
        int scale;
        const char* written;
    } cases[] = {
        {"0", 0, 0, "0"},
        {"-0.000", 0, 0, "0"},
        {"12.50", 125, 1, "12.5"},  // trailing zeros of a text are no digits
        {"-0.0001", -1, 4, "-0.0001"},
        {"123456789012345678", 123456789012345678, 0, "123456789012345678"},
        {"12345678901234.5678", 123456789012345678, 4, "12345678901234.5678"},
        {"1E+3", 1000, 0, "1000"},
        {"2.5e-3", 25, 4, "0.0025"},
        {"  -7  ", -7, 0, "-7"},
        {"79228162514264337593543950335", (static_cast<__int128>(1) << 96) - 1, 0, "79228162514264337593543950335"},
        {"0.0000000000000000000000000001", 1, 28, "0.0000000000000000000000000001"},
        // Beyond 28 decimals or 29 digits: rounded half to even.
        {"0.00000000000000000000000000015", 2, 28, "0.0000000000000000000000000002"},
        {"0.00000000000000000000000000025", 2, 28, "0.0000000000000000000000000002"},
        {"9.99999999999999999999999999999", Power10(28), 27, "10"},
        {"0.00000000000000000000000000001", 0, 28, "0"},
    };
    for (const auto& c : cases) {
        const Decimal value = DecimalFromText(c.text);
        EXPECT_TRUE(value.units == c.units && value.scale == c.scale) << c.text;
        EXPECT_EQ(DecimalText(value), c.written) << c.text;
        EXPECT_EQ(CStr(Variant(value)), c.written) << c.text;
    }
    EXPECT_EQ(ErrorNumberOf([] { DecimalFromText("79228162514264337593543950336"); }), 6);
    EXPECT_EQ(ErrorNumberOf([] { DecimalFromText("1e29"); }), 6);
    EXPECT_EQ(ErrorNumberOf([] { DecimalFromText("abc"); }), 13);
}

TEST(Decimal, ExactNumbersOfOtherPartsFitByRoundingTheirDecimals) {
    // decimal(38,10) values: units of 10^-10.
    const auto fitted = DecimalFromUnits(Power10(30) + 5, 10);  // 100000000000000000000.0000000005
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(DecimalText(*fitted), "100000000000000000000");
    const auto kept = DecimalFromUnits(-123456, 3);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->units == -123456 && kept->scale == 3);
    EXPECT_FALSE(DecimalFromUnits(Power10(35), 0).has_value()) << "a whole part of 36 digits does not fit";
}

TEST(Decimal, ComparesByValue) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.5", "1.50", 0},
        {"0", "-0.00", 0},
        {"-1", "1", -1},
        {"10", "9.99999", 1},
        {"-10", "-9.99999", -1},
        {"0.0001", "0.001", -1},
        {"79228162514264337593543950335", "7.9228162514264337593543950335", 1},
        {"12345678901234.5678", "12345678901234.5679", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareDecimal(DecimalFromText(c.a), DecimalFromText(c.b)), c.order) << c.a << " " << c.b;
        EXPECT_EQ(Compare(Variant(DecimalFromText(c.a)), Variant(DecimalFromText(c.b))), c.order) << c.a << " " << c.b;
    }
    EXPECT_EQ(Variant(Decimal{15, 1}), Variant(Decimal{150, 2}));
    EXPECT_EQ(Compare(Variant(DecimalFromText("2.5")), Variant(2.25)), 1);
}

TEST(Decimal, ConvertsToAndFromTheOtherTypes) {
    const Variant big(Decimal{123456789012345678, 4});
    EXPECT_TRUE(IsNumeric(big));
    EXPECT_TRUE(big.IsNumber());
    EXPECT_DOUBLE_EQ(CDbl(big), 12345678901234.5678);
    EXPECT_EQ(CCur(big), (Currency{123456789012345678}));
    EXPECT_EQ(CLng(Variant(Decimal{25, 1})), 2) << "half to even";
    EXPECT_EQ(CInt(Variant(Decimal{-35, 1})), -4);
    EXPECT_EQ(ErrorNumberOf([&] { CLng(big); }), 6);
    EXPECT_TRUE(CBool(Variant(Decimal{1, 28})));
    EXPECT_FALSE(CBool(Variant(Decimal{0, 2})));
    EXPECT_EQ(TextOf(big), "12345678901234.5678");

    const struct {
        Variant value;
        const char* decimal;
    } cases[] = {
        {Variant(), "0"},
        {Variant(true), "-1"},
        {Variant(std::int16_t{-12}), "-12"},
        {Variant(std::int32_t{2147483647}), "2147483647"},
        {Variant(0.1), "0.1"},  // a Double by its 15 digits
        {Variant(1.0f / 3.0f), "0.3333333"},
        {Variant(Currency{-12345}), "-1.2345"},
        {Variant("12345678901234567890.123"), "12345678901234567890.123"},
        {Variant::Date(45471.5), "45471.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalText(CDec(c.value)), c.decimal) << c.decimal;
    EXPECT_EQ(ErrorNumberOf([] { CDec(Variant::Null()); }), 94);
    EXPECT_EQ(ErrorNumberOf([] { CDec(Variant("x")); }), 13);
    EXPECT_EQ(DecimalText(RoundedDecimal(Decimal{25, 1}, 0)), "2");
    EXPECT_EQ(DecimalText(RoundedDecimal(Decimal{-35, 1}, 0)), "-4");
    EXPECT_EQ(DecimalText(RoundedDecimal(Decimal{12345, 4}, 2)), "1.23");
}

}  // namespace
}  // namespace qv::vb
