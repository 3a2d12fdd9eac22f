// Calendar rules of the check-date cycle: weekdays, month days and the report-date lists.
#include <gtest/gtest.h>

#include "backtest/engine/check_date_calendar.h"

namespace qv::backtest {
namespace {

// Cases fill this struct by position, and rule and date are both strings, so swapping the two
// fields would still compile and quietly test the wrong thing.
struct RuleCase {
    std::string rule, date;
    bool matches;
};

// Rules 3 and 4 read neither the boxes nor the month and day texts here, so those stay empty.
// Under rule 3 the 1st of May matches in 2011 and 2012 but not in 2013, where the 16th takes its
// place; the 1st of April matches in 2012 but not in 2011.
TEST(CalendarRules, ReportDateListsFollowTheYearOfTheExaminedDate) {
    const std::vector<RuleCase> cases = {
        {"3", "20120401", true},  {"3", "20120501", true},  {"3", "20120516", false}, {"3", "20130516", true},
        {"3", "20130501", false}, {"3", "20110501", true},  {"3", "20110401", false}, {"3", "20241115", true},
        {"3", "20111101", true},  {"3", "20121101", true},  {"3", "20131101", false}, {"4", "20120401", true},
        {"4", "20110501", true},  {"4", "20110401", false}, {"4", "20240501", false}, {"4", "20240401", true},
    };
    // Failures in this loop share one source line, so the streamed rule and date tell which case
    // broke.
    for (const RuleCase& c : cases)
        EXPECT_EQ(CalendarRuleMatches(c.rule, c.date, {}, "", ""), c.matches) << c.rule << " " << c.date;
}

TEST(CalendarRules, WeekdayBoxesStartOnMondayAndSundayNeverMatches) {
    // Seven boxes, more than the working week needs, show that Sunday fails by rule and not for
    // want of a box.
    const std::vector<bool> all_boxes(7, true);
    EXPECT_FALSE(CalendarRuleMatches("1", "20240107", all_boxes, "", ""));  // a Sunday
    EXPECT_TRUE(CalendarRuleMatches("1", "20240108", all_boxes, "", ""));   // a Monday
    // Box 0 is Monday, so Wednesday the 10th reads box 2 (true) and Tuesday the 9th reads box 1
    // (false).
    const std::vector<bool> monday_and_wednesday = {true, false, true, false, false};
    EXPECT_TRUE(CalendarRuleMatches("1", "20240110", monday_and_wednesday, "", ""));
    EXPECT_FALSE(CalendarRuleMatches("1", "20240109", monday_and_wednesday, "", ""));
    // Saturday's box lies beyond the five boxes given.
    EXPECT_FALSE(CalendarRuleMatches("1", "20240113", monday_and_wednesday, "", ""));
}

// Months and days are compared as whole items: "5" and "05" both mean the 5th, while the 15th of a
// chosen month does not match "5" although its text contains that digit.
TEST(CalendarRules, MonthDaysMatchWholeItemsOfTheChosenMonths) {
    EXPECT_TRUE(CalendarRuleMatches("2", "20240105", {}, "01|03", "5"));
    EXPECT_TRUE(CalendarRuleMatches("2", "20240305", {}, "01|03", "05"));
    EXPECT_FALSE(CalendarRuleMatches("2", "20240205", {}, "01|03", "5"));
    EXPECT_FALSE(CalendarRuleMatches("2", "20240115", {}, "01|03", "5"));
    // The 31st of months that have none never comes.
    EXPECT_FALSE(CalendarRuleMatches("2", "20240430", {}, "02|04|06", "31"));
}

}  // namespace
}  // namespace qv::backtest
