// The checks a stored field-condition setting passes before it goes into SQL: compare values, counts and
// listed periods, accepted as written (trimmed where the check trims) or refused with the answer of a bad
// setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screening/field_condition.h"
#include "screening/field_frame.h"
#include "screening/field_settings.h"

namespace qv::screening {
namespace {

// The "Error_" answer a refused setting carries; empty when the check let `check` pass.
template <typename Check>
std::string RefusalOf(Check check) {
    // Only FieldConditionRefusal is caught, so a check that throws another type breaks the test
    // instead of counting as a refusal.
    try {
        check();
    } catch (const FieldConditionRefusal& refusal) {
        return refusal.error_text;
    }
    // An accepted value ends here, so comparing the result with kFieldSettingError fails when a
    // bad setting passes.
    return {};
}

TEST(FieldSettings, CompareValuesThatArePlainDecimalNumbersPassTrimmed) {
    // Only outer blanks are removed. The sign, leading zeros and a bare point stay as written:
    // "007" does not become "7", and "1." keeps its point.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"100", "100"},   {" 100 ", "100"}, {"+5", "+5"},   {"-5", "-5"},   {"1.", "1."},
        {"1.25", "1.25"}, {".5", ".5"},     {"-.5", "-.5"}, {"007", "007"}, {"0", "0"},
    };
    for (const auto& [value, checked] : cases) EXPECT_EQ(FunStr_CheckedNumber(value), checked) << value;
}

TEST(FieldSettings, CompareValuesThatAreNotPlainDecimalNumbersAreRefused) {
    for (const std::string value : {"", " ", ".", "+", "-", "+-1", "1.2.3", "1e5", "1,000", "12a", "0x10", "1 2",
                                    "1;drop table sysdbase", "'1'", "１２"}) {
        EXPECT_EQ(RefusalOf([&] { FunStr_CheckedNumber(value); }), kFieldSettingError) << value;
    }
}

TEST(FieldSettings, NegatedNumbersTurnTheSignAndKeepZeroUnsigned) {
    // Zero is recognised by value, not by spelling: "-0.0" and ".0" both give "0", never "-0". A
    // leading plus is dropped before the minus is set, so "+5" gives "-5".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5", "-5"}, {"-5", "5"}, {"+5", "-5"}, {" 2.5 ", "-2.5"}, {"0", "0"}, {"-0.0", "0"}, {".0", "0"},
    };
    for (const auto& [value, negated] : cases) EXPECT_EQ(FunStr_NegatedNumber(value), negated) << value;
    EXPECT_EQ(RefusalOf([] { FunStr_NegatedNumber("five"); }), kFieldSettingError);
}

TEST(FieldSettings, CountsAreUpToNineDigits) {
    // An empty or blank count means zero and is not refused.
    EXPECT_EQ(FunLng_CheckedCount(""), 0);
    EXPECT_EQ(FunLng_CheckedCount("  "), 0);
    EXPECT_EQ(FunLng_CheckedCount(" 20 "), 20);
    // Nine digits stay below the 32-bit limit of 2147483647; a tenth digit is refused by length,
    // even for 1234567890, which would still fit.
    EXPECT_EQ(FunLng_CheckedCount("999999999"), 999999999);
    for (const std::string text : {"1234567890", "-1", "+1", "1.5", "2x", "二十"})
        EXPECT_EQ(RefusalOf([&] { FunLng_CheckedCount(text); }), kFieldSettingError) << text;
}

TEST(FieldSettings, ListedPeriodsAreDigitsBetweenSpaces) {
    EXPECT_EQ(FunStr_QuotedPeriodList("20240628"), "'20240628'");
    EXPECT_EQ(FunStr_QuotedPeriodList("'20240627', 20240628"), "'20240627','20240628'");
    // Quotes are dropped here but blanks are kept, so the tab after the closing quote ends up in
    // "202405\t".
    EXPECT_EQ(FunAry_ListedPeriods(" 202406 ,'202405'\t"), (std::vector<std::string>{" 202406 ", "202405\t"}));
    // The literal form keeps each item's own quotes and outer blanks.
    EXPECT_EQ(FunAry_LiteralPeriods("'20240627', 20240628 "), (std::vector<std::string>{"'20240627'", " 20240628 "}));
    for (const std::string periods : {"2024-06", "20240628,", " ", "2024 06", "'", "''"})
        EXPECT_EQ(RefusalOf([&] { FunAry_ListedPeriods(periods); }), kFieldSettingError) << periods;
    // A blank outside quotes is accepted above, but one inside them, as in "' 20240627'", is
    // refused.
    for (const std::string periods : {"'20240627", "' 20240627'", "''", "2024'06'", "x"})
        EXPECT_EQ(RefusalOf([&] { FunAry_LiteralPeriods(periods); }), kFieldSettingError) << periods;
}

}  // namespace
}  // namespace qv::screening
