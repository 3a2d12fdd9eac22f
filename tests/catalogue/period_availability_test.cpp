#include "catalogue/period_availability.h"

#include <gtest/gtest.h>

#include <tuple>

#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue_database.h"
#include "conditions/latest_period_value.h"
#include "foundation/query_runner.h"

namespace qv::catalogue::testing {
namespace {

class PeriodAvailabilityTest : public CatalogueDatabase {
protected:
    PeriodAvailabilityTest() {
        SetConditionSources({&conditions::FunStr_LatestValueNotAfter});
        LoadCatalogue();
    }

    static std::string AsOf(const std::string& date, const std::string& code, const std::string& kind = "") {
        return GFunStr_DataPeriodAsOfDate(date, code, kind, "", "");
    }
};

TEST_F(PeriodAvailabilityTest, PeriodTextsConvertBetweenKinds) {
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
        {"D", "M", "202402", "20240231"},
        {"D", "Q", "202402", "20240631"},  // day 31 whatever the month has
        {"D", "Y", "2024", "20241231"},
        {"M", "D", "20240520", "202405"},
        {"M", "Q", "202404", "202412"},
        {"M", "Y", "2024", "202412"},
        {"Q", "D", "20240520", "202402"},
        {"Q", "M", "202406", "202402"},
        {"Q", "M", "202407", "202403"},
        {"Q", "Y", "2024", "202404"},
        {"Y", "D", "20240520", "2024"},
        {"Y", "M", "202405", "2024"},
        {"Y", "Q", "202402", "2024"},
        // The same kind, a letter outside D, M, Q, Y, or one in lower case: the value unchanged.
        {"M", "M", "202405", "202405"},
        {"X", "D", "20240520", "20240520"},
        {"d", "M", "202405", "202405"},
    };
    for (const auto& [target, source, value, expected] : cases)
        EXPECT_EQ(GFunStr_LatestPeriodDate(target, source, value, "nothing read"), expected)
            << source << " " << value << " to " << target;
}

TEST_F(PeriodAvailabilityTest, AnEmptyValueIsTheNewestPeriodOfTheTableOrOfTheDailyQuotes) {
    const std::string newest_day = Value("select max(日期) from sysdbase");
    EXPECT_EQ(GFunStr_LatestPeriodDate("M", "D", "", "sysdbase"), newest_day.substr(0, 6));
    // Without a table the source is always a day of the daily quotes.
    ASSERT_EQ(Catalogue().DailyQuoteView, "sysdbase");
    EXPECT_EQ(GFunStr_LatestPeriodDate("Y", "M", "", ""), newest_day.substr(0, 4));
    EXPECT_EQ(GFunStr_LatestPeriodDate("D", "Q", "", ""), newest_day);
    // A table without rows converts the empty value; a failed read gives the empty text.
    Run("CREATE TABLE months (年月 nvarchar(6))");
    EXPECT_EQ(GFunStr_LatestPeriodDate("D", "M", "", "months"), "31");
    EXPECT_EQ(GFunStr_LatestPeriodDate("D", "M", "", "no_such_table"), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
}

TEST_F(PeriodAvailabilityTest, TheNewestCompletePeriodOnADayFromTheReleaseCalendar) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        // Monthly revenue, released on the tenth for the month before.
        {"20240520", "M009", "202404"},
        {"20240115", "M009", "202312"},  // January's release is of December, of the year before
        {"20240105", "M009", "202311"},  // before the year's first release day: the year's last release
        // Quarterly statements.
        {"20240520", "M520", "202401"},
        {"20240401", "M520", "202304"},
        {"20240301", "M520", "202303"},
        // Monthly forecasts on the fifteenth: the release day itself does not count yet.
        {"20240515", "M037", "202403"},
        {"20240516", "M037", "202404"},
        // Yearly dividends: the release day moved to 30 June in 2020.
        {"20240701", "M014", "2023"},
        {"20240520", "M014", "2022"},
        {"20190601", "M014", "2018"},
        {"21000101", "M014", ""},  // no calendar row for the year
    };
    for (const auto& [date, code, expected] : cases) EXPECT_EQ(AsOf(date, code), expected) << date << " " << code;
    EXPECT_EQ(AsOf("", "M009"), "");
}

TEST_F(PeriodAvailabilityTest, OneReleaseDayOfMonthQuarterAndYearRowsAnswersEachTable) {
    // 15 May 2019 holds a month (M037), a quarter (M520) and a year (M014) row.
    EXPECT_EQ(Value("select count(*) from sysa187 where 取得資料日期 = '0515'"), "3");
    EXPECT_EQ(AsOf("20190516", "M037"), "201904");
    EXPECT_EQ(AsOf("20190516", "M520"), "201901");
    EXPECT_EQ(AsOf("20190516", "M014"), "2018");
    EXPECT_EQ(AsOf("20190516", "M037"), "201904");
}

TEST_F(PeriodAvailabilityTest, TheAnswerCacheIsKeyedByDateTableAndDateKind) {
    // A quarter date reads as the quarter's last day; the same text as a month reads as the month.
    EXPECT_EQ(AsOf("202402", "M520", "Q"), "202401");
    EXPECT_EQ(AsOf("202402", "M520", "M"), "202303");
    EXPECT_EQ(AsOf("202402", "M520", "Q"), "202401");

    // The same call again is answered from the cache, another date from the rows held for the table:
    // neither reads the calendar, which now is gone from the server.
    Run("DELETE FROM sysa187");
    EXPECT_EQ(AsOf("202402", "M520", "Q"), "202401");
    EXPECT_EQ(AsOf("20240820", "M520"), "202402");
    // The rows are detached: they outlive the connection of the request that read them.
    foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    EXPECT_EQ(AsOf("20241120", "M520"), "202403");
    EXPECT_EQ(PeriodAvailability().LastPeriodMenuId, "M520");
}

TEST_F(PeriodAvailabilityTest, AFailedCalendarReadDropsTheRowsAndKeepsTheRest) {
    EXPECT_EQ(AsOf("20240520", "M009"), "202404");
    Run("SELECT * INTO calendar_copy FROM sysa187\nDROP TABLE sysa187");
    EXPECT_EQ(AsOf("20240520", "M520"), "");
    PeriodAvailabilityState& state = PeriodAvailability();
    EXPECT_EQ(state.ReleaseCalendarRows, nullptr);
    EXPECT_EQ(state.LastPeriodMenuId, "M009");
    EXPECT_EQ(state.LastPeriodResult, "202404");
    // The table asked before has no rows held any more: it is read again.
    EXPECT_EQ(AsOf("20240620", "M009"), "");
    Run("SELECT * INTO sysa187 FROM calendar_copy");
    EXPECT_EQ(AsOf("20240620", "M009"), "202405");
}

TEST_F(PeriodAvailabilityTest, ATableWithoutCalendarRowsTakesItsNewestPeriodNotAfterTheDate) {
    EXPECT_EQ(AsOf("20240615", "M002"), "20240615");
    const std::string friday = Value("select max(日期) from sysdbase where 日期 <= '20240616'");
    EXPECT_EQ(GFunStr_DataPeriodAsOfDate("20240616", "M002", "D", "日期", "sysdbase"), friday);
    // A kind that converts the date into the table's period first: the quarter 2024Q2 as days.
    EXPECT_EQ(GFunStr_DataPeriodAsOfDate("202402", "M002", "Q", "日期", "sysdbase"),
              Value("select max(日期) from sysdbase where 日期 <= '20240631'"));
}

}  // namespace
}  // namespace qv::catalogue::testing
