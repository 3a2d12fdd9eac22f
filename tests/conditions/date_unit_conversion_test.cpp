#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conditions/date_unit_conversion.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"

namespace qv::conditions::testing {
namespace {

// A daily table of two stocks over every weekday from 2023-12-01 to 2024-04-15 (no holidays).
// A second table, 週價, holds stock 2330 over the weekdays around New Year 2025, whose week runs from
// Sunday 2024-12-29 to Saturday 2025-01-04.
class DateUnitConversion : public ConditionsDatabase {
protected:
    DateUnitConversion() {
        std::string batch =
            "create table 日價 (日期 varchar(8), 股票代號 varchar(10), 收盤價 decimal(9,2));"
            "create table 週價 (日期 varchar(8), 股票代號 varchar(10));";
        for (const std::string& date : Weekdays(vb::DateSerial(2023, 12, 1), vb::DateSerial(2024, 4, 15))) {
            batch += "insert into 日價 values ('" + date + "','2330',100);";
            if (date < "20240401") batch += "insert into 日價 values ('" + date + "','1101',30);";
        }
        for (const std::string& date : Weekdays(vb::DateSerial(2024, 12, 16), vb::DateSerial(2025, 1, 10)))
            batch += "insert into 週價 values ('" + date + "','2330');";
        Run(batch);
    }

    static std::vector<std::string> Weekdays(const vb::Variant& first, const vb::Variant& last) {
        std::vector<std::string> dates;
        for (double serial = first.Double(); serial <= last.Double(); ++serial) {
            const vb::Variant day = vb::Variant::Date(serial);
            const int weekday = vb::Weekday(day);
            if (weekday != 1 && weekday != 7) dates.push_back(vb::Format(day, "yyyymmdd"));
        }
        return dates;
    }

    static DateUnitRequest Monthly() {
        DateUnitRequest request;
        request.kind = "1";
        request.view = "日價";
        request.period_column = "日期";
        request.unit = "月";
        request.start_date = "20240415";
        request.count = 3;
        request.representative = "Max";
        request.code_column = "股票代號";
        request.indicator_codes = "2330";
        return request;
    }
};

constexpr const char* kScratch = "PC01_temp2024/06/28 09:30:00轉換日期單位";

TEST_F(DateUnitConversion, MonthlyLatestThreeGivesTheLastDateOfEachMonthThroughTheScratchTable) {
    const DateUnitRequest request = Monthly();
    EXPECT_EQ(DateUnitPeriodQuery(request),
              "select top 93 日期 from 日價 WHERE 日期<>''  and 日期<='20240415'  and 股票代號='2330'  group by 日期 "
              "order by 日期 DESC");
    EXPECT_EQ(DateUnitRegroupQuery(request, kScratch), std::string("select Max(日期) as 日期 FROM [") + kScratch +
                                                           "]  group by left(日期,6) order by 日期 DESC");
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240415,20240329,20240229");
    // The scratch table holds the rows of the first statement.
    EXPECT_EQ(Value(std::string("select count(*) from [") + kScratch + "]"), "93");
}

TEST_F(DateUnitConversion, RepresentativeAndWholeUnitsAndOffsets) {
    struct Case {
        const char* unit;
        const char* kind;
        const char* representative;
        std::int16_t count;
        std::int16_t offset;
        const char* start;
        const char* expected;
    };
    const Case cases[] = {
        {"月", "1", "Min", 3, 0, "20240415", "20240401,20240301,20240201"},
        // Whole months are laid back from the newest date.
        {"整月", "1", "Max", 3, 0, "20240415", "20240415,20240315,20240215"},
        // N back: the first M periods are skipped.
        {"月", "2", "Max", 2, 1, "20240415", "20240329,20240229"},
        // After the start date, oldest first: the start date's month is the first of the M skipped, and
        // the count of a regrouped kind "4" takes that month in too.
        {"月", "4", "Max", 2, 1, "20231215", "20240131"},
        {"月", "4", "Max", 3, 1, "20231215", "20240131,20240229"},
        // Since a date: the calendar month of the start date counts.
        {"月", "5", "Max", 3, 0, "20240115", "20240131,20240229,20240329"},
        {"季", "1", "Max", 2, 0, "20240415", "20240415,20240329"},
        // 日 regroups into nothing: no period of the table fits the multiplier 0.
        {"日", "1", "Max", 3, 0, "20240415", ""},
    };
    for (const Case& c : cases) {
        DateUnitRequest request = Monthly();
        request.unit = c.unit;
        request.kind = c.kind;
        request.representative = c.representative;
        request.count = c.count;
        request.offset = c.offset;
        request.start_date = c.start;
        EXPECT_EQ(GFunStr_ConvertDateUnit(request), c.expected)
            << c.unit << " kind " << c.kind << " " << c.representative;
    }
}

TEST_F(DateUnitConversion, AWeekSplitByNewYearIsTakenOnceFromTheSideTheRepresentativeChooses) {
    DateUnitRequest request = Monthly();
    request.view = "週價";
    request.unit = "週";
    request.start_date = "20250110";
    // "Max": the new-year part stands for the split week.
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20250110,20250103,20241227");
    // "Min": the old-year part does.
    request.representative = "Min";
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20250106,20241230,20241223");
}

TEST_F(DateUnitConversion, SinceADateByWeeksAndQuartersStartsInTheStartDatesPeriod) {
    DateUnitRequest request = Monthly();
    request.kind = "5";
    request.unit = "週";
    request.start_date = "20240110";
    // Weeks are keyed by year and week number; the week of the start date is the first.
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240112,20240119,20240126");
    request.unit = "季";
    request.start_date = "20240215";
    request.count = 2;
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240329,20240415");
}

TEST_F(DateUnitConversion, KeepFlagUsesTheTableOwnPeriods) {
    DateUnitRequest request = Monthly();
    request.keep = true;
    request.unit = "日";
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240415,20240412,20240411");

    // Kind "2" with the keep flag finds the offset period in a sub-select.
    request.kind = "2";
    request.offset = 2;
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240411,20240410,20240409");

    // Kind "4" with the keep flag: the periods after the M-th from the start date, oldest first.
    request.kind = "4";
    request.start_date = "20240401";
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240403,20240404,20240405");
}

TEST_F(DateUnitConversion, ListedDatesAndRanges) {
    DateUnitRequest request = Monthly();
    request.kind = "3";
    request.keep = true;
    request.unit = "日";
    request.count = -1;
    request.date_spec = "20240102,20240103,20240106";
    EXPECT_EQ(
        DateUnitPeriodQuery(request),
        "select top  100 percent  日期 from 日價 WHERE 日期<>''  and 日期 in ('20240102','20240103','20240106')  and "
        "股票代號='2330'  group by 日期 order by 日期 DESC");
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240103,20240102");

    // A range with an open lower bound writes only the upper bound.
    request.date_spec = "以前-20231205";
    request.start_date = "以前";
    request.end_date = "20231205";
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20231205,20231204,20231201");
}

TEST_F(DateUnitConversion, IndicatorCodesAndOtherKinds) {
    DateUnitRequest request = Monthly();
    request.keep = true;
    request.unit = "日";
    request.indicator_codes = "2330,1101";
    EXPECT_NE(DateUnitPeriodQuery(request).find(" and 股票代號 IN('2330','1101') "), std::string::npos);

    // More than 5001 codes go through the sample scratch table.
    std::string codes;
    for (int code = 0; code < 5002; ++code) codes += (code ? "," : "") + std::to_string(100000 + code);
    request.indicator_codes = codes;
    EXPECT_NE(DateUnitPeriodQuery(request).find(
                  " and 股票代號 IN (SELECT ID FROM [PC01_temp2024/06/28 09:30:00樣本暫存表]) "),
              std::string::npos);
    EXPECT_EQ(Value("select count(*) from [PC01_temp2024/06/28 09:30:00樣本暫存表]"), "5002");

    // Without codes the market table is read for its index row.
    request.code_column.clear();
    request.view = "sysdbase";
    EXPECT_NE(DateUnitPeriodQuery(request).find(" AND 股票代號='TWA00' "), std::string::npos);

    // Any other kind asks for the marker period alone.
    request = Monthly();
    request.kind = "9";
    request.marker = "20240102";
    EXPECT_EQ(DateUnitPeriodQuery(request), "select top 1 日期 from 日價 where 日期='20240102'");
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "20240102");
}

TEST_F(DateUnitConversion, QuotesInDatesAndCodesCannotEndTheirLiterals) {
    DateUnitRequest request = Monthly();
    request.start_date = "20240415' or '1'='1";
    request.indicator_codes = "2330'--";
    const std::string sql = DateUnitPeriodQuery(request);
    EXPECT_NE(sql.find("<='20240415'' or ''1''=''1' "), std::string::npos);
    EXPECT_NE(sql.find("股票代號='2330''--' "), std::string::npos);
    EXPECT_EQ(GFunStr_ConvertDateUnit(request), "");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
}

}  // namespace
}  // namespace qv::conditions::testing
