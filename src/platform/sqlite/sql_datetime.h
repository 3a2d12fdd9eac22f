// The server's datetime values as the embedded engine stores them: text "yyyy-mm-dd hh:mm:ss.fff".
// Reading the date texts the server accepts, writing the CONVERT styles, date-part arithmetic
// (DATEADD, DATEDIFF, DATEPART, DATENAME). Pure functions; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::sqlite {

// A moment: days since 1900-01-01 (the server's day 0) and milliseconds into that day, always on the
// datetime's 1/300-second ticks (.000, .003, .007 …) once made by FromCivil, FromDayNumber or DateAdd
// of a datetime. The datetime2 and time types keep 100-nanosecond steps past the millisecond in `sub`.
struct SqlDateTime {
    std::int64_t day = 0;
    std::int64_t ms = 0;
    std::int64_t sub = 0;  // 0-9999
    friend bool operator==(const SqlDateTime&, const SqlDateTime&) = default;
};

struct CivilDate {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int sub = 0;  // 100-nanosecond steps past the millisecond (datetime2, time); FromCivil ignores it
};

SqlDateTime FromCivil(const CivilDate& civil);  // month and day may roll over
CivilDate ToCivil(const SqlDateTime& moment);

// The order of day, month and year in a numeric date whose year is not written first.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// What reading a date text gave: a moment, a text of no date shape, or a date shape that names no
// day of the datetime range (February 30, month 13, a year before 1753).
struct DateTextReading {
    enum class Outcome { Read, Malformed, OutOfRange } outcome = Outcome::Malformed;
    SqlDateTime moment;
};

// Reads the texts the server takes for a datetime: "20240105", "240105", "2024-01-05", "2024/1/5",
// "2024.01.05", "01/05/2024" or "01/05/24" (in `order`), "Jan 5 2024", "05 Jan 2024", each optionally
// followed by a time "hh:mm[:ss[.fff|:mmm]]" with AM/PM (or "T" before it), and a time alone (on
// 1900-01-01). Two-digit years fall in 1950-2049. Blanks around are allowed. The milliseconds round
// to the datetime's 1/300 second; read as a datetime2 (`datetime2`) the years start at 0001 and the
// moment keeps seven fractional digits (more are cut) without rounding.
DateTextReading ReadDateTimeText(std::string_view text, DateOrder order, bool datetime2 = false);
// ReadDateTimeText in month-day-year order; nothing unless it read a moment.
std::optional<SqlDateTime> ParseDateTime(std::string_view text);
// The date order a CONVERT style reads (103: day first, 111: year first …); month first otherwise.
DateOrder DateOrderOfStyle(int style);
// Whether `text` is exactly the stored form "yyyy-mm-dd hh:mm:ss.fff".
bool IsStoredDateTime(std::string_view text);

// The stored form.
std::string StoredText(const SqlDateTime& moment);
// The text CONVERT(…, date, style) writes for styles 0-14, 20-25, 100-114, 120, 121 and 126; nothing
// for any other style.
std::optional<std::string> StyledText(const SqlDateTime& moment, int style);

// A VB Date serial (days since 1899-12-30) and back.
double ToVbSerial(const SqlDateTime& moment);
SqlDateTime FromVbSerial(double serial);
// A number read as a datetime: days since 1900-01-01 with the fraction as time of day. Only for
// numbers InDatetimeRange.
SqlDateTime FromDayNumber(double days);
// Whether days since 1900-01-01 fall in the datetime range (1753-01-01 to 9999-12-31).
bool InDatetimeRange(double days);

// The date parts by any of their T-SQL names and abbreviations.
enum class DatePart {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Microsecond,  // of a datetime: its milliseconds × 1,000
    Nanosecond,   // of a datetime: its milliseconds × 1,000,000
    IsoWeek,      // ISO 8601 week: DATEPART and DATENAME only
};
std::optional<DatePart> ParseDatePart(std::string_view name);

// Not for IsoWeek; Microsecond and Nanosecond only when `exact`. A datetime (not `exact`) lands on its
// 1/300-second ticks; an `exact` moment (date, time, datetime2) keeps its 100-nanosecond steps, and
// nanoseconds round to them.
SqlDateTime DateAdd(DatePart part, std::int64_t amount, const SqlDateTime& moment, bool exact = false);
// The number of `part` boundaries crossed from `start` to `end` (not for IsoWeek).
std::int64_t DateDiff(DatePart part, const SqlDateTime& start, const SqlDateTime& end);
// DATEPART: weeks start on Sunday with January 1 in week 1, Sunday is weekday 1.
std::int64_t DatePartValue(DatePart part, const SqlDateTime& moment);
// DATENAME: month and weekday names in English, every other part as its number.
std::string DateNameText(DatePart part, const SqlDateTime& moment);

}  // namespace qv::sqlite
