#include "indexes/published_quarter.h"

#include <gtest/gtest.h>

namespace qv::indexes {
namespace {

TEST(LatestPublishedQuarter, FollowsTheCalendarBeforeAndFrom2013) {
    const struct {
        const char* month;
        const char* quarter;
    } cases[] = {
        {"201201", "201103"}, {"201202", "201103"}, {"201203", "201103"}, {"201204", "201201"}, {"201207", "201201"},
        {"201209", "201202"}, {"201210", "201203"}, {"201212", "201203"}, {"201301", "201203"}, {"201303", "201204"},
        {"201304", "201204"}, {"201305", "201301"}, {"201308", "201302"}, {"201310", "201302"}, {"201311", "201303"},
        {"201402", "201303"}, {"200901", "200803"}, {"2013xx", "201303"},
    };
    for (const auto& c : cases) EXPECT_EQ(FunStr_LatestPublishedQuarter(c.month), c.quarter) << c.month;
}

TEST(YearAgoQuarter, KeepsTheQuarterAndTakesOneFromTheYear) {
    EXPECT_EQ(FunStr_YearAgoQuarter("201303"), "201203");
    EXPECT_EQ(FunStr_YearAgoQuarter("200001"), "199901");
}

}  // namespace
}  // namespace qv::indexes
