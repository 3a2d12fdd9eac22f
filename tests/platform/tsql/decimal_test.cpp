// Exact decimals: the server's result types, exact arithmetic past 64 bits, and stored bytes that
// sort as the numbers do.
#include "platform/tsql/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

namespace qv::tsql {
namespace {

SqlType Dec(int p, int s) {
    return SqlType{TypeKind::Decimal, 0, p, s};
}

Decimal Parsed(const char* text) {
    auto d = ParseDecimal(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal{});
}

struct ResultCase {
    char op;
    SqlType a, b, expected;
};

TEST(ExactDecimal, ResultTypesFollowThePrecisionAndScaleRules) {
    const ResultCase cases[] = {
        {'+', Dec(5, 2), Dec(10, 4), Dec(11, 4)},
        {'-', Dec(38, 10), Dec(38, 2), Dec(38, 2)},    // past 38 the whole part keeps its 36 digits
        {'+', Dec(38, 0), Dec(10, 5), Dec(38, 0)},     // no room for decimals
        {'*', Dec(5, 2), Dec(4, 3), Dec(10, 5)},       // p1 + p2 + 1, s1 + s2
        {'*', Dec(30, 20), Dec(30, 20), Dec(38, 17)},  // whole part 21 digits: scale 38 - 21
        {'*', Dec(38, 10), Dec(38, 10), Dec(38, 6)},   // whole part past 32 digits: scale 6
        {'*', Dec(38, 2), Dec(38, 2), Dec(38, 4)},     // a scale under 6 stays
        {'/', Dec(2, 1), Dec(1, 0), Dec(7, 6)},        // scale max(6, s1 + p2 + 1)
        {'/', Dec(18, 0), Dec(10, 0), Dec(29, 11)},
        {'/', Dec(38, 10), Dec(38, 10), Dec(38, 6)},
        {'%', Dec(10, 2), Dec(5, 3), Dec(5, 3)},   // min(p1 - s1, p2 - s2) + max(s1, s2)
        {'u', Dec(10, 0), Dec(2, 1), Dec(11, 1)},  // CASE, UNION: whole digits and scale of the larger
        {'u', Dec(38, 0), Dec(38, 38), Dec(38, 0)},
        {'+', SqlType{TypeKind::Money}, SqlType{TypeKind::Int}, SqlType{TypeKind::Money, 0, 19, 4}},
        {'*', SqlType{TypeKind::Money}, Dec(5, 2), Dec(25, 6)},
    };
    for (const auto& c : cases) {
        const SqlType got = ExactResultType(c.op, c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.op << " decimal(" << c.a.precision << "," << c.a.scale << ") decimal("
                                   << c.b.precision << "," << c.b.scale << "): got (" << got.precision << ","
                                   << got.scale << ")";
    }
}

TEST(ExactDecimal, ArithmeticIsExactAcrossThirtyEightDigits) {
    const Decimal big = Parsed("12345678901234567890123456.789");
    const Decimal product = ExactArithmetic('*', big, Parsed("1000"));
    EXPECT_EQ(DecimalText(product), "12345678901234567890123456789.000");
    EXPECT_EQ(DecimalText(ExactArithmetic('-', product, Parsed("0.001"))), "12345678901234567890123456788.999");
    EXPECT_EQ(DecimalText(ExactArithmetic('/', Parsed("2.0"), Parsed("3"))), "0.666666");  // cut, not rounded
    EXPECT_EQ(DecimalText(ExactArithmetic('%', Parsed("-7.5"), Parsed("2"))), "-1.5");
    EXPECT_THROW(ExactArithmetic('/', Parsed("1.0"), Parsed("0")), DecimalError);
    EXPECT_THROW(ExactArithmetic('+', Parsed("99999999999999999999999999999999999999"), Parsed("1")), DecimalError);
}

TEST(ExactDecimal, ConversionsRoundHalfAwayFromZeroAndCheckThePrecision) {
    EXPECT_EQ(DecimalText(ConvertExact(Parsed("-2.345"), Dec(10, 2))), "-2.35");
    EXPECT_EQ(DecimalText(ExactFromDouble(0.1, Dec(38, 20))), "0.10000000000000000000");
    EXPECT_EQ(DecimalText(ExactFromDouble(2.675, Dec(10, 2))), "2.68");
    EXPECT_THROW(ConvertExact(Parsed("1000.5"), Dec(4, 1)), DecimalError);
    EXPECT_FALSE(ExactFromText("", Dec(10, 2)).has_value());
    EXPECT_FALSE(ExactFromText("1e2", Dec(10, 2)).has_value());
    EXPECT_FALSE(ExactFromText("1,000", Dec(10, 2)).has_value());
    EXPECT_EQ(ParseDecimal("0.05")->type, Dec(2, 2));
    EXPECT_EQ(ParseDecimal("007.50")->type, Dec(3, 2));
    EXPECT_EQ(WholePart(ConvertExact(Parsed("2.5"), ExactTypeOf({TypeKind::Money}))), 3);
    EXPECT_EQ(WholePart(Parsed("-2.5")), -2);
}

struct ConversionCase {
    const char* text;
    SqlType target;
    const char* expected;  // nullptr: the value does not fit the type
};

SqlType Money() {
    return ExactTypeOf({TypeKind::Money});
}

SqlType SmallMoney() {
    return ExactTypeOf({TypeKind::SmallMoney});
}

// decimal holds -10^38 + 1 through 10^38 - 1, money -922,337,203,685,477.5808 through 922,337,203,685,477.5807,
// smallmoney -214,748.3648 through 214,748.3647; a value with more decimals than the type rounds half away
// from zero first, and a value that does not fit raises the overflow error.
TEST(ExactDecimal, TextConversionsRoundThenCheckTheRangeOfTheType) {
    const ConversionCase cases[] = {
        {"99999999999999999999999999999999999999", Dec(38, 0), "99999999999999999999999999999999999999"},
        {"-99999999999999999999999999999999999999.4", Dec(38, 0), "-99999999999999999999999999999999999999"},
        {"99999999999999999999999999999999999999.5", Dec(38, 0), nullptr},
        {"100000000000000000000000000000000000000", Dec(38, 0), nullptr},
        {"9999999999999999999999999999999999999.94", Dec(38, 1), "9999999999999999999999999999999999999.9"},
        {"9999999999999999999999999999999999999.95", Dec(38, 1), nullptr},
        {"0.00000000000000000000000000000000000005", Dec(38, 37), "0.0000000000000000000000000000000000001"},
        {"-0.00000000000000000000000000000000000004", Dec(38, 37), "0.0000000000000000000000000000000000000"},
        {"0.99999999999999999999999999999999999999", Dec(38, 38), "0.99999999999999999999999999999999999999"},
        {"123.455", Dec(5, 2), "123.46"},
        {"-123.455", Dec(5, 2), "-123.46"},
        {"123.455", Dec(4, 2), nullptr},
        {"  00042  ", Dec(2, 0), "42"},
        {"922337203685477.5807", Money(), "922337203685477.5807"},
        {"-922337203685477.5808", Money(), "-922337203685477.5808"},
        {"922337203685477.58075", Money(), nullptr},
        {"922337203685477.58074", Money(), "922337203685477.5807"},
        {"214748.3647", SmallMoney(), "214748.3647"},
        {"-214748.3648", SmallMoney(), "-214748.3648"},
        {"214748.36475", SmallMoney(), nullptr},
        {"12345678901234567890123456789012345678901234567890", Dec(38, 0), nullptr},
    };
    for (const auto& c : cases) {
        if (!c.expected) {
            EXPECT_THROW(ExactFromText(c.text, c.target), DecimalError) << c.text;
            continue;
        }
        const auto got = ExactFromText(c.text, c.target);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(DecimalText(*got), c.expected) << c.text;
        EXPECT_EQ(got->type, c.target) << c.text;
    }
}

struct FloatCase {
    double value;
    SqlType target;
    const char* expected;  // nullptr: the value does not fit the type
};

// A float converts as the number it was written as, rounded half away from zero to the type's scale.
TEST(ExactDecimal, FloatConversionsRoundTheWrittenNumberThenCheckTheRange) {
    const FloatCase cases[] = {
        {123456.789, Dec(32, 6), "123456.789000"},
        {-0.0005, Dec(10, 3), "-0.001"},
        {0.0004, Dec(10, 3), "0.000"},
        {-12.3456785, Dec(32, 6), "-12.345679"},
        {1e19, Dec(38, 18), "10000000000000000000.000000000000000000"},
        {1e20, Dec(38, 18), nullptr},
        {99999.995, Dec(8, 2), "100000.00"},
        {99999.995, Dec(7, 2), nullptr},
        {922337203685477.5, Money(), "922337203685477.5000"},
        {-214748.3648, SmallMoney(), "-214748.3648"},
        {214748.3648, SmallMoney(), nullptr},
    };
    for (const auto& c : cases) {
        if (!c.expected) {
            EXPECT_THROW(ExactFromDouble(c.value, c.target), DecimalError) << c.value;
            continue;
        }
        EXPECT_EQ(DecimalText(ExactFromDouble(c.value, c.target)), c.expected) << c.value;
    }
}

// Every float converts to the units its shortest text converts to, at every scale: halves and the floats
// next to them, values written with more digits than the scale keeps, floats widened from real, and values
// too large for the type.
TEST(ExactDecimal, FloatsConvertAsTheirShortestTextConvertsAtEveryScale) {
    std::mt19937_64 random(36);
    std::vector<double> values = {0.0, -0.0, 2.675, 1.005, 0.125, 0.0000005, 1e-300, 4e-324, 922337203685477.5};
    for (int scale = 0; scale <= 8; ++scale) {
        const double unit = std::pow(10.0, -scale);
        for (int i = 0; i < 400; ++i) {
            const double half = (static_cast<double>(random() % 100000000) + 0.5) * unit;
            values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)});
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const int digits = static_cast<int>(random() % 10);
        values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000000000000) - 1000000000000) /
                         std::pow(10.0, digits));
        values.push_back(static_cast<float>(std::ldexp(static_cast<double>(random() % 1000000), -(i % 30))));
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 60));
    }
    std::vector<SqlType> types = {Money(), SmallMoney()};
    for (int scale = 0; scale <= 10; ++scale) types.push_back(Dec(scale == 10 ? 38 : 20 + scale, scale));
    for (const double value : values) {
        for (const double signed_value : {value, -value}) {
            char text[400];
            const auto written = std::to_chars(text, text + sizeof text, signed_value, std::chars_format::fixed);
            const std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
            for (const SqlType& type : types) {
                std::optional<Decimal> expected;
                try {
                    expected = ExactFromText(shortest, type);
                } catch (const DecimalError&) {
                    EXPECT_THROW(ExactFromDouble(signed_value, type), DecimalError) << shortest;
                    continue;
                }
                ASSERT_TRUE(expected) << shortest;
                EXPECT_EQ(DecimalText(ExactFromDouble(signed_value, type)), DecimalText(*expected))
                    << shortest << " scale " << type.scale;
            }
        }
    }
}

// A decimal converted to float is the float nearest its value, as the text of its digits reads.
TEST(ExactDecimal, AsAFloatIsTheNearestFloat) {
    for (const char* text :
         {"0.1", "123456.789000", "-2.675", "9007199254740991", "0.0000000000000000000001", "-0.0000000000000000000003",
          "1.23456789012345678901", "99999999999999999999.99", "0.000000000000000000000001"}) {
        EXPECT_EQ(ToDouble(Parsed(text)), std::strtod(text, nullptr)) << text;
    }
}

TEST(ExactDecimal, SumsAtTheEdgeOfTheirTypeFitOrOverflow) {
    EXPECT_EQ(DecimalText(ExactArithmetic('+', ConvertExact(Parsed("922337203685477.5806"), Money()),
                                          ConvertExact(Parsed("0.0001"), Money()))),
              "922337203685477.5807");
    EXPECT_THROW(ExactArithmetic('+', ConvertExact(Parsed("922337203685477.5807"), Money()),
                                 ConvertExact(Parsed("0.0001"), Money())),
                 DecimalError);
    EXPECT_THROW(ExactArithmetic('-', ConvertExact(Parsed("-214748.3648"), SmallMoney()),
                                 ConvertExact(Parsed("0.0001"), SmallMoney())),
                 DecimalError);
    EXPECT_EQ(DecimalText(ExactArithmetic('-', Parsed("-99999999999999999999999999999999999998"), Parsed("1"))),
              "-99999999999999999999999999999999999999");
    EXPECT_THROW(ExactArithmetic('-', Parsed("-99999999999999999999999999999999999999"), Parsed("1")), DecimalError);
}

TEST(ExactDecimal, StoredBytesSortAsTheNumbersAndReadBack) {
    std::vector<Decimal> values;
    for (const char* text : {"-99999999.99", "-1.00", "-0.01", "0.00", "0.01", "1.00", "12.50", "99999999.99"})
        values.push_back(ConvertExact(Parsed(text), Dec(10, 2)));
    std::vector<StoredDecimal> stored;
    for (const auto& v : values) stored.push_back(StoreDecimal(v));
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto back = LoadDecimal(stored[i].data(), stored[i].size());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->units, values[i].units);
        EXPECT_EQ(back->type, values[i].type);
    }
    EXPECT_EQ(DecimalBlobLiteral(ConvertExact(Parsed("-1.00"), Dec(10, 2))),
              "X'DE010A027FFFFFFFFFFFFFFFFFFFFFFFFFFFFF9C'");
    // Units beyond 64 bits: the high half is written first, each half most significant byte first.
    struct Case {
        const char* text;
        const char* blob;
    };
    for (const Case& c : {
             Case{"18446744073709551616", "X'DE01260080000000000000010000000000000000'"},
             Case{"-18446744073709551617", "X'DE0126007FFFFFFFFFFFFFFEFFFFFFFFFFFFFFFF'"},
             Case{"99999999999999999999999999999999999999", "X'DE012600CB3B4CA85A86C47A098A223FFFFFFFFF'"},
             Case{"-99999999999999999999999999999999999999", "X'DE01260034C4B357A5793B85F675DDC000000001'"},
             Case{"81985529216486895", "X'DE01260080000000000000000123456789ABCDEF'"},
         }) {
        const Decimal value = ConvertExact(Parsed(c.text), Dec(38, 0));
        EXPECT_EQ(DecimalBlobLiteral(value), c.blob) << c.text;
        const StoredDecimal bytes = StoreDecimal(value);
        const auto back = LoadDecimal(bytes.data(), bytes.size());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->units, value.units) << c.text;
    }
    const unsigned char other[kStoredDecimalSize] = {0x12, 0x34};
    EXPECT_FALSE(LoadDecimal(other, sizeof other).has_value());
}

}  // namespace
}  // namespace qv::tsql
