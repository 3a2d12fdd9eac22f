// Reading and writing the server's datetime values, and their VB Date serials.
#include <gtest/gtest.h>

#include "platform/sqlite/sql_datetime.h"

namespace qv::sqlite {
namespace {

TEST(SqlDateTime, ReadsTheTextsTheServerTakesAndRefusesTheRest) {
    const struct {
        const char* text;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"20240229", "2024-02-29 00:00:00.000"},
        {" 2024-1-5 ", "2024-01-05 00:00:00.000"},
        {"2024.01.05 23:59:59.997", "2024-01-05 23:59:59.997"},
        {"12/31/1999 11:00 PM", "1999-12-31 23:00:00.000"},
        {"December 31, 1999", "1999-12-31 00:00:00.000"},
        {"13:04", "1900-01-01 13:04:00.000"},
        {"1753-01-01", "1753-01-01 00:00:00.000"},
        {"1752-12-31", nullptr},
        {"20230229", nullptr},
        {"2024-13-01", nullptr},
        {"2024-01-05 24:00", nullptr},
        {"12 PM", "1900-01-01 12:00:00.000"},
        {"0 PM", nullptr},
        {"13:00 AM", nullptr},
        {"2024-01-05 4", nullptr},
        {"abc", nullptr},
        {"", nullptr},
        {"2024-01-05x", nullptr},
        {"05 Jan 2024 13:39:17:090", "2024-01-05 13:39:17.090"},
        {"240105", "2024-01-05 00:00:00.000"},
        {"1/5/50", "1950-01-05 00:00:00.000"},
        {"9999-12-31 23:59:59.998", "9999-12-31 23:59:59.997"},
        {"9999-12-31 23:59:59.999", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseDateTime(c.text);
        if (c.stored) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(StoredText(*parsed), c.stored) << c.text;
            EXPECT_TRUE(IsStoredDateTime(StoredText(*parsed)));
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
}

TEST(SqlDateTime, TellsAnImpossibleDayFromATextOfNoDateShape) {
    using Outcome = DateTextReading::Outcome;
    EXPECT_EQ(ReadDateTimeText("2024-02-30", DateOrder::MonthDayYear).outcome, Outcome::OutOfRange);
    EXPECT_EQ(ReadDateTimeText("13/01/2024", DateOrder::MonthDayYear).outcome, Outcome::OutOfRange);
    EXPECT_EQ(ReadDateTimeText("13/01/2024", DateOrder::DayMonthYear).outcome, Outcome::Read);
    EXPECT_EQ(ReadDateTimeText("2024-01-05 25:00", DateOrder::MonthDayYear).outcome, Outcome::Malformed);
    EXPECT_EQ(ReadDateTimeText("soon", DateOrder::MonthDayYear).outcome, Outcome::Malformed);
}

// A text of the shape a datetime is stored in reads as the server reads it: milliseconds round to the
// datetime's ticks (a datetime2 keeps them), .999 rounds into the next day, and a time or a day out of its
// range is refused.
TEST(SqlDateTime, ReadsTheStoredShapeAsTheServerReadsIt) {
    using Outcome = DateTextReading::Outcome;
    const struct {
        const char* text;
        Outcome outcome;
        const char* as_datetime;   // the datetime read, written back
        const char* as_datetime2;  // the datetime2 read, written back to the millisecond
    } cases[] = {
        {"2024-06-28 13:45:07.123", Outcome::Read, "2024-06-28 13:45:07.123", "2024-06-28 13:45:07.123"},
        {"1999-12-31 23:59:59.998", Outcome::Read, "1999-12-31 23:59:59.997", "1999-12-31 23:59:59.998"},
        {"2024-06-28 23:59:59.999", Outcome::Read, "2024-06-29 00:00:00.000", "2024-06-28 23:59:59.999"},
        {"2024-02-29 00:00:00.000", Outcome::Read, "2024-02-29 00:00:00.000", "2024-02-29 00:00:00.000"},
        {"2023-02-29 00:00:00.000", Outcome::OutOfRange, nullptr, nullptr},
        {"2024-13-01 00:00:00.000", Outcome::OutOfRange, nullptr, nullptr},
        {"2024-06-28 24:00:00.000", Outcome::Malformed, nullptr, nullptr},
        {"2024-06-28 12:60:00.000", Outcome::Malformed, nullptr, nullptr},
        {"2024-06-28 12:00:60.000", Outcome::Malformed, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const DateTextReading datetime = ReadDateTimeText(c.text, DateOrder::MonthDayYear);
        const DateTextReading datetime2 = ReadDateTimeText(c.text, DateOrder::MonthDayYear, true);
        EXPECT_EQ(datetime.outcome, c.outcome) << c.text;
        EXPECT_EQ(datetime2.outcome, c.outcome) << c.text;
        if (c.outcome != Outcome::Read) continue;
        EXPECT_EQ(StoredText(datetime.moment), c.as_datetime) << c.text;
        EXPECT_EQ(StoredText(datetime2.moment), c.as_datetime2) << c.text;
    }
    // Before 1753 only a datetime2 reads it.
    EXPECT_EQ(ReadDateTimeText("1752-12-31 00:00:00.000", DateOrder::MonthDayYear).outcome, Outcome::OutOfRange);
    EXPECT_EQ(ReadDateTimeText("1752-12-31 00:00:00.000", DateOrder::MonthDayYear, true).outcome, Outcome::Read);
}

TEST(SqlDateTime, VbSerialsRoundTripAcrossTheEpochs) {
    const struct {
        const char* stored;
        double serial;
    } cases[] = {
        {"1899-12-30 00:00:00.000", 0.0},
        {"1900-01-01 00:00:00.000", 2.0},
        {"2024-01-05 12:00:00.000", 45296.5},
        {"1899-12-29 06:00:00.000", -1.25},
    };
    for (const auto& c : cases) {
        const SqlDateTime moment = *ParseDateTime(c.stored);
        EXPECT_DOUBLE_EQ(ToVbSerial(moment), c.serial) << c.stored;
        EXPECT_EQ(StoredText(FromVbSerial(c.serial)), c.stored) << c.serial;
    }
}

}  // namespace
}  // namespace qv::sqlite
