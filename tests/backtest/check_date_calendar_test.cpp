// The check-date calendar over the hand-made trading days.
#include <gtest/gtest.h>

#include "backtest/engine/check_date_calendar.h"
#include "backtest_database.h"
#include "foundation/query_runner.h"

namespace qv::backtest {
namespace {

using CheckDateCalendar = testing::BacktestDatabase;

// Steps are counted in quoted trading days after the from date, which is itself excluded. When
// fewer days remain than the unit asks for, the last one is returned; when none remain, the result
// is empty.
TEST_F(CheckDateCalendar, TradingDayUnitsStepTheirTradingDaysAndStopAtTheLastDate) {
    const BacktestRunInputs inputs = FixtureInputs();
    struct Case {
        std::string unit, from;
        std::int16_t specified;
        std::string next;
    };
    // A week from 20240603 counts the 4th, 5th, 6th, 7th and 11th, as the 8th to the 10th have no
    // trading. The specified count matters for 指定 alone: the other units pass 0 and still advance.
    const std::vector<Case> cases = {
        {"日", "20240607", 0, "20240611"},                                 // over the holiday
        {"日", "20240608", 0, "20240611"},                                 // from a day without quotes
        {"日", "20240621", 0, ""},                                         // the last trading date
        {"週", "20240603", 0, "20240611"},                                 // five trading days on
        {"週", "20240618", 0, "20240621"},                                 // three left: the last of them
        {"月", "20240603", 0, "20240621"},                                 // fewer than 21 left
        {"指定", "20240603", 3, "20240606"}, {"指定", "20240603", 0, ""},  // TOP 0: no date, the cycle ends
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FunStr_NextCheckDate(inputs, "交易日", c.unit, c.from, "20240621", c.specified, "", ""), c.next)
            << c.unit << " from " << c.from;
        // A failed statement could also give an empty date, so the expected empty results mean
        // something only together with this check.
        EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    }
}

TEST_F(CheckDateCalendar, WithoutAnIndexStockEveryQuotedDateIsATradingDate) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Sample.IndexStock.clear();
    // The index loses its row for the 4th while one stock keeps its own, so the two settings of
    // IndexStock must give different answers.
    Run("DELETE FROM sysdbasere WHERE 日期='20240604' AND 股票代號 IN ('TWA00', '1101', '2330')");
    EXPECT_EQ(NextTradingDate(inputs, "20240603"), "20240604");  // 2317 still trades
    inputs.Sample.IndexStock = "TWA00";
    // With an index stock set, its own rows decide what a trading date is, and the 4th is skipped
    // although 2317 is quoted.
    EXPECT_EQ(NextTradingDate(inputs, "20240603"), "20240605");
}

TEST_F(CheckDateCalendar, AQuoteInAStoredDateStaysInsideItsLiteral) {
    const BacktestRunInputs inputs = FixtureInputs();
    // Kept as one literal, the text sorts after 20240620 and before 20240621, so the 21st is next.
    // Had the quote ended the literal, the added condition would have let earlier dates in as
    // well.
    EXPECT_EQ(NextTradingDate(inputs, "20240620' or 日期 > '0"), "20240621");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "交易日", "週", "20240618' or 日期 > '0", "20240621", 0, "", ""),
              "20240621");
}

TEST_F(CheckDateCalendar, CalendarMatchOnAHolidayFollowsTheNonTradingDayRule) {
    BacktestRunInputs inputs = FixtureInputs();
    // The 10th of June is a holiday of the fixture.
    inputs.Settings.買賣條件非交易日計算規則 = "2";
    // Rule 2 moves a match on a day without trading to the next trading date, here from the 10th
    // to the 11th; rule 1 below returns the calendar date as it stands.
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "2", "20240601", "20240621", 0, "06|07", "10"), "20240611");
    inputs.Settings.買賣條件非交易日計算規則 = "1";
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "2", "20240601", "20240621", 0, "06|07", "10"), "20240610");
}

TEST_F(CheckDateCalendar, CalendarWalkGivesUpAfterTheEndDateButKeepsAMatchOneDayAfterIt) {
    BacktestRunInputs inputs = FixtureInputs();
    inputs.Settings.買賣條件非交易日計算規則 = "2";
    // None of these months has a 31st, so the walk passes through the whole year and must end by
    // the end date rather than by a match.
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "2", "20240101", "20241231", 0, "02|04|06", "31"), "");
    // The 22nd is examined after the end date 20240621 and still returned; no trading date follows it.
    inputs.Settings.買賣條件非交易日計算規則 = "1";
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "2", "20240615", "20240621", 0, "06", "22"), "20240622");
    // The 23rd lies two days after the end date, one day beyond the last date examined.
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "2", "20240615", "20240621", 0, "06", "23"), "");
    // Weekday boxes: Wednesday only.
    inputs.WeekdayBoxes = {false, false, true, false, false};
    // The 5th is a Wednesday too, yet the answer is the 12th: the walk starts on the day after the
    // from date.
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "1", "20240605", "20240621", 0, "", ""), "20240612");
}

TEST_F(CheckDateCalendar, ReportDatesAreFoundAcrossYears) {
    BacktestRunInputs inputs = FixtureInputs();
    // Rule 1 leaves matches unmoved, which matters because 20120401 is a Sunday.
    inputs.Settings.買賣條件非交易日計算規則 = "1";
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "3", "20120301", "20241231", 0, "", ""), "20120401");
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "3", "20130501", "20241231", 0, "", ""), "20130516");
    // The walk starts after the last report date of 2011 and stops on the 1st of April, which is a
    // report date in 2012 but not in 2011. The list therefore has to be chosen anew for the year
    // of each examined day.
    EXPECT_EQ(FunStr_NextCheckDate(inputs, "日曆天", "3", "20111102", "20241231", 0, "", ""), "20120401");
}

}  // namespace
}  // namespace qv::backtest
