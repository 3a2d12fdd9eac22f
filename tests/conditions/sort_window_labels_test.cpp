#include "conditions/sort_window_labels.h"

#include <gtest/gtest.h>

#include "qvlink/errors.h"

namespace qv::conditions {
namespace {

struct OrderByCase {
    std::string mode, key, list, expected;
};

TEST(SortWindowLabels, AddOrderByPlacesKeysByTheirSortMode) {
    const OrderByCase cases[] = {
        {"2", "K", "", "K Desc "},
        {"3", "L", "K Desc ", "K Desc ,L"},
        {"1", "B", "A", "B,A"},  // the last primary key added sorts first
        {"主要遞增", "B", "A", "B,A"},
        {"主要遞減", "B", "A", "B Desc ,A"},
        {"次要遞增", "B", "A", "A,B"},
        {"4", "B", "A", "A,B Desc "},
        {"次要遞減", "B", "", "B Desc "},
        {"", "B", "A", "A"},
        {"5", "B", "A", "A"},
        {"主要遞增 ", "B", "A", "A"},  // compared exactly
    };
    for (const OrderByCase& c : cases)
        EXPECT_EQ(GFunStr_AddOrderBy(c.mode, c.key, c.list), c.expected) << c.mode << " " << c.key << " " << c.list;
}

struct TopSpecCase {
    std::string kind, text, latest;
    std::array<std::string, 4> expected;
};

TEST(SortWindowLabels, ParseTopSpecReadsCountOffsetAndRangeEnds) {
    const TopSpecCase cases[] = {
        {"3", "20240301-20240105", "20240630", {"-3", "0", "20240105", "20240301"}},  // ends swapped
        {"3", "20240105-20240301", "", {"-3", "0", "20240105", "20240301"}},
        {"3", "20240105-", "", {"-3", "0", "20240105", ""}},                 // empty second end
        {"3", "202403,202401,202402", "", {"-3", "0", "202402", "202403"}},  // first and last of a list
        {"3", "", "x", {"-3", "0", "", ""}},
        {"2", "TOP 5^2", "20240630", {" 5", "2", "20240630", ""}},
        {"4", "TOP3^1", "202406", {"3", "1", "202406", ""}},
        {"2", "top 5^2", "d", {"top 5", "2", "d", ""}},  // "TOP" is removed case-sensitively
        {"2", "TOP 5", "d", {" 5", "0", "d", ""}},       // no offset part
        {"1", "TOP 10", "20240630", {" 10", "0", "20240630", ""}},
        {"", "TOPTOP7", "d", {"7", "0", "d", ""}},
    };
    for (const TopSpecCase& c : cases)
        EXPECT_EQ(GFunAry_ParseTopSpec(c.kind, c.text, c.latest), c.expected) << c.kind << " " << c.text;
}

struct LabelCase {
    std::string mode, kind;
    std::int16_t count, offset;
    std::string unit, default_label, code, expected;
};

TEST(SortWindowLabels, PeriodRelationTextNamesThePeriodByItsPlace) {
    const LabelCase cases[] = {
        {"前後關係", "2", 0, 2, "日", "預設", "1", "前2日"},
        {"前後關係", "2", 5, 3, "日", "預設", "1", "前8日"},
        {"前後關係", "5", 0, 0, "日", "預設", "1", "往後1日"},
        {"前後關係", "5", 4, 0, "日", "預設", "1", "後4日"},
        {"前後關係", "1", 0, 0, "日", "預設", "1", "最近1日"},
        {"前後關係", "1", 3, 0, "日", "預設", "1", "前3日"},
        {"前後關係", "2", 5, 3, "日", "預設", "14", "3日前5日"},
        {"前後關係", "4", 5, 3, "月", "預設", "22", "3月後5月"},
        {"前後關係", "4", 2, 1, "季", "預設", "1", "後3季"},
        {"前後關係", "5", 0, 0, "日", "預設", "19", "往後0日"},
        {"前後關係", "1", 6, 0, "日", "預設", "15", "最近6日"},
        {"前後關係", "1", 3, 0, "日", "預設", "23", "前3日初"},
        {"前後關係", "2", 0, 2, "年", "預設", "23", "前2年初"},
        {"前後關係", "3", 3, 0, "日", "預設", "1", "預設"},  // a range keeps the default label
        {"", "2", 5, 3, "日", "預設", "1", "預設"},
        {"", "1", 0, 0, "日", "預設", "23", "預設"},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(GFunStr_PeriodRelationText(c.mode, c.kind, c.count, c.offset, c.unit, c.default_label, c.code),
                  c.expected)
            << c.kind << " " << c.count << " " << c.offset << " " << c.code;
}

TEST(SortWindowLabels, PeriodRelationSumOutsideSixteenBitsIsAnOverflow) {
    try {
        GFunStr_PeriodRelationText("前後關係", "2", 32000, 1000, "日", "", "1");
        FAIL() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 6);
    }
}

}  // namespace
}  // namespace qv::conditions
