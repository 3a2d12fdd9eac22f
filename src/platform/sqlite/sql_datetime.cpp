// Datetime reading, writing and arithmetic for the embedded engine. Pure; safe on any thread.
#include "platform/sqlite/sql_datetime.h"

#include <array>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "platform/vb/ascii.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/padded_digits.h"

namespace qv::sqlite {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// vb::DayNumber counts from 1899-12-30, two days before the server's day 0.
constexpr long kVbDayOfSqlZero = 2;

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// A datetime counts time in ticks of 1/300 second: milliseconds round to the nearest tick (half up)
// and the tick is written back as its nearest millisecond, so .998 reads .997 and .999 the next second.
std::int64_t RoundedToTick(std::int64_t ms) {
    const std::int64_t ticks = ms >= 0 ? (ms * 3 + 5) / 10 : -((-ms * 3 + 4) / 10);
    return ticks >= 0 ? (ticks * 10 + 1) / 3 : -((-ticks * 10 + 1) / 3);
}

SqlDateTime Normalized(std::int64_t day, std::int64_t ms) {
    ms = RoundedToTick(ms);
    std::int64_t carry = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    return {day + carry, ms - carry * kMsPerDay};
}

// A small cursor over the text being read.
struct Reader {
    std::string_view text;
    std::size_t pos = 0;

    bool Done() const { return pos >= text.size(); }
    char Peek() const { return Done() ? '\0' : text[pos]; }
    void SkipBlanks() {
        while (!Done() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    }
    // Up to `max` digits; nothing when there is none.
    std::optional<int> Digits(int max, int* count = nullptr) {
        int value = 0, n = 0;
        while (!Done() && n < max && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        if (count) *count = n;
        if (n == 0) return std::nullopt;
        return value;
    }
    bool Accept(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }
};

// A calendar day within the server's datetime range (1753-01-01 to 9999-12-31), or from 0001-01-01 for
// the datetime2 and date types (`first_year`).
bool ValidDate(int year, int month, int day, int first_year = 1753) {
    if (year < first_year || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

// "AM" or "PM" in any case at the cursor, read past; nothing when neither stands there.
std::optional<bool> ReadAfternoon(Reader& r) {
    if (r.text.size() - r.pos < 2) return std::nullopt;
    const std::string_view word = r.text.substr(r.pos, 2);
    const bool after_noon = vb::ascii::EqualsNoCase(word, "pm");
    if (!after_noon && !vb::ascii::EqualsNoCase(word, "am")) return std::nullopt;
    r.pos += 2;
    return after_noon;
}

// Whether the cursor stands at a time of one or two hour digits followed by ':' or by AM or PM.
bool AtTime(Reader r) {
    int n = 0;
    r.Digits(3, &n);
    if (n == 0 || n > 2) return false;
    if (r.Accept(':')) return true;
    r.SkipBlanks();
    return ReadAfternoon(r).has_value();
}

// The hour of a 24-hour day written on either clock: hour 0 is after midnight (PM may not follow it),
// 12 AM is midnight, 12 and 12 PM are noon, and hours 13 to 23 are after noon (AM may not follow them).
std::optional<int> DayHour(int hour, std::optional<bool> after_noon) {
    if (hour > 23) return std::nullopt;
    if (!after_noon) return hour;
    if (*after_noon) {
        if (hour == 0) return std::nullopt;
        return hour < 12 ? hour + 12 : hour;
    }
    if (hour > 12) return std::nullopt;
    return hour == 12 ? 0 : hour;
}

// "hh:mm[:ss[.fff|:mmm]] [AM|PM]" or "hh AM|PM" into civil; false when malformed. After a point the
// digits are a fraction of a second (rounded to the millisecond, or kept to seven digits when `exact`);
// after a colon they count milliseconds.
bool ReadTime(Reader& r, CivilDate& civil, bool exact) {
    auto hour = r.Digits(2);
    if (!hour) return false;
    const bool minutes_written = r.Accept(':');
    int minute = 0, second = 0, millisecond = 0, sub = 0;
    if (minutes_written) {
        auto m = r.Digits(2);
        if (!m) return false;
        minute = *m;
    }
    if (minutes_written && r.Accept(':')) {
        auto s = r.Digits(2);
        if (!s) return false;
        second = *s;
        if (r.Accept('.')) {
            int n = 0;
            auto fraction = r.Digits(9, &n);
            if (!fraction) return false;
            if (exact) {
                std::int64_t steps = *fraction;  // as 100-nanosecond steps: seven digits
                for (int i = n; i < 7; ++i) steps *= 10;
                for (int i = 7; i < n; ++i) steps /= 10;
                millisecond = static_cast<int>(steps / 10'000);
                sub = static_cast<int>(steps % 10'000);
            } else {
                millisecond = static_cast<int>(std::lround(*fraction / std::pow(10.0, n) * 1000.0));
            }
        } else if (r.Accept(':')) {
            auto ms = r.Digits(3);
            if (!ms) return false;
            millisecond = *ms;
        }
    }
    r.SkipBlanks();
    const std::optional<bool> after_noon = ReadAfternoon(r);
    if (!minutes_written && !after_noon) return false;  // "4" alone is no time; "4 PM" is
    const std::optional<int> h = DayHour(*hour, after_noon);
    if (!h || minute > 59 || second > 59 || millisecond > 1000) return false;
    civil.hour = *h;
    civil.minute = minute;
    civil.second = second;
    civil.millisecond = millisecond;
    civil.sub = sub;
    return true;
}

std::optional<int> MonthOfName(std::string_view word) {
    if (word.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
        std::string_view full = kMonthNames[i];
        if (word.size() <= full.size() && vb::ascii::EqualsNoCase(word, full.substr(0, word.size())))
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

// A year written with two digits falls in 1950-2049, as the server's two-digit year cutoff gives it.
int FullYear(int value, int digits) {
    if (digits > 2) return value;
    return value < 50 ? 2000 + value : 1900 + value;
}

std::optional<int> ReadMonthName(Reader& r) {
    const std::size_t start = r.pos;
    while (std::isalpha(static_cast<unsigned char>(r.Peek()))) ++r.pos;
    return MonthOfName(r.text.substr(start, r.pos - start));
}

// A date with its month named, the day and the year around the name in any of the server's orders:
//   Mon [dd][,] yyyy   Mon dd[,] [yy]yy   Mon yyyy [dd]
//   [dd] Mon[,] yyyy   dd Mon[,] [yy]yy   dd [yy]yy Mon   [dd] yyyy Mon
//   yyyy Mon [dd]      yyyy [dd] Mon
// The first number is the year when it has four digits and the day otherwise; a missing day is the
// first of the month. Stops before a time; false when the words make no such date.
bool ReadNamedMonthDate(Reader& r, CivilDate& civil) {
    std::optional<int> month;
    int numbers[2] = {0, 0}, digits[2] = {0, 0}, count = 0;
    for (int word = 0; word < 3; ++word) {
        const std::size_t before = r.pos;
        if (word > 0) {
            r.Accept(',');
            r.SkipBlanks();
        }
        if (std::isalpha(static_cast<unsigned char>(r.Peek()))) {
            if (month) return false;
            month = ReadMonthName(r);
            if (!month) return false;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(r.Peek())) || count == 2 || AtTime(r)) {
            r.pos = before;
            break;
        }
        auto number = r.Digits(5, &digits[count]);
        if (digits[count] == 3 || digits[count] > 4) return false;
        numbers[count++] = *number;
    }
    if (!month || count == 0) return false;
    const bool year_first = digits[0] == 4;
    if (count == 1) {  // the year alone, of four digits
        if (!year_first) return false;
        civil.year = numbers[0], civil.month = *month, civil.day = 1;
        return true;
    }
    const int day = year_first ? 1 : 0, year = 1 - day;
    if (digits[day] > 2) return false;
    civil.year = FullYear(numbers[year], digits[year]), civil.month = *month, civil.day = numbers[day];
    return true;
}

// Whether the date part names its month: a name, or one or two numbers before one.
bool NamesMonth(Reader r) {
    for (int word = 0; word < 3; ++word) {
        r.SkipBlanks();
        if (std::isalpha(static_cast<unsigned char>(r.Peek()))) return true;
        int n = 0;
        r.Digits(5, &n);
        if (n == 0 || n == 3 || n > 4) return false;
        r.Accept(',');
        if (r.Peek() != ' ' && r.Peek() != '\t' && r.Peek() != ',') return false;
    }
    return false;
}

// The date part's shape; the numbers land in civil unchecked.
bool ReadDate(Reader& r, CivilDate& civil, DateOrder order) {
    if (NamesMonth(r)) return ReadNamedMonthDate(r, civil);
    int n = 0;
    auto first = r.Digits(8, &n);
    if (!first) return false;
    if (n == 8) {  // yyyymmdd
        civil.year = *first / 10000, civil.month = *first / 100 % 100, civil.day = *first % 100;
        return true;
    }
    if (n == 6) {  // yymmdd
        civil.year = FullYear(*first / 10000, 2), civil.month = *first / 100 % 100, civil.day = *first % 100;
        return true;
    }
    if (n == 4) {  // four digits alone: a year, from January 1
        Reader rest = r;
        rest.SkipBlanks();
        if (rest.Done()) {
            civil.year = *first, civil.month = 1, civil.day = 1;
            return true;
        }
    }
    char separator = r.Peek();
    if (separator != '-' && separator != '/' && separator != '.') return false;
    ++r.pos;
    auto second = r.Digits(2);
    if (!second || !r.Accept(separator)) return false;
    int n3 = 0;
    auto third = r.Digits(4, &n3);
    if (!third || n3 == 3 || (n == 4 && n3 > 2) || n == 3 || n > 4) return false;
    if (n == 4) {  // year first
        civil.year = *first, civil.month = *second, civil.day = *third;
        return true;
    }
    switch (order) {
        case DateOrder::MonthDayYear:
            civil.month = *first, civil.day = *second, civil.year = FullYear(*third, n3);
            break;
        case DateOrder::DayMonthYear:
            civil.day = *first, civil.month = *second, civil.year = FullYear(*third, n3);
            break;
        case DateOrder::YearMonthDay:
            if (n3 > 2) return false;
            civil.year = FullYear(*first, n), civil.month = *second, civil.day = *third;
            break;
    }
    return true;
}

// A date and time in any of the shapes the server reads into civil, the numbers unchecked but the time's;
// false when malformed.
bool ReadAnyShape(std::string_view text, DateOrder order, bool datetime2, CivilDate& civil) {
    Reader r{text};
    r.SkipBlanks();
    if (!AtTime(r)) {  // a time alone is on 1900-01-01
        if (!ReadDate(r, civil, order)) return false;
        if (!r.Accept('T')) r.SkipBlanks();
    }
    if (!r.Done()) {
        if (!ReadTime(r, civil, datetime2)) return false;
        r.SkipBlanks();
    }
    return r.Done();
}

// A text of the shape a datetime is stored in, "yyyy-mm-dd hh:mm:ss.fff", into civil by its digits' places:
// what ReadAnyShape gives for that shape, without looking for the other shapes first. Most texts read are
// stored ones. False when the hour, minute or second is out of its range.
bool ReadStoredShape(std::string_view text, CivilDate& civil) {
    civil.year = vb::DigitsValue(text.substr(0, 4));
    civil.month = vb::DigitsValue(text.substr(5, 2));
    civil.day = vb::DigitsValue(text.substr(8, 2));
    civil.hour = vb::DigitsValue(text.substr(11, 2));
    civil.minute = vb::DigitsValue(text.substr(14, 2));
    civil.second = vb::DigitsValue(text.substr(17, 2));
    civil.millisecond = vb::DigitsValue(text.substr(20, 3));
    return civil.hour <= 23 && civil.minute <= 59 && civil.second <= 59;
}

}  // namespace

SqlDateTime FromCivil(const CivilDate& c) {
    const long day = vb::DayNumber(c.year, c.month, c.day) - kVbDayOfSqlZero;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(c.hour) * 60 + c.minute) * 60 + c.second) * 1000 + c.millisecond;
    return Normalized(day, ms);
}

CivilDate ToCivil(const SqlDateTime& moment) {
    const vb::DateParts parts = vb::PartsFromDayNumber(static_cast<long>(moment.day + kVbDayOfSqlZero));
    CivilDate c;
    c.year = parts.year, c.month = parts.month, c.day = parts.day;
    std::int64_t ms = moment.ms;
    c.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    c.second = static_cast<int>(ms % 60);
    ms /= 60;
    c.minute = static_cast<int>(ms % 60);
    c.hour = static_cast<int>(ms / 60);
    return c;
}

DateTextReading ReadDateTimeText(std::string_view text, DateOrder order, bool datetime2) {
    using Outcome = DateTextReading::Outcome;
    CivilDate civil;
    const bool read =
        IsStoredDateTime(text) ? ReadStoredShape(text, civil) : ReadAnyShape(text, order, datetime2, civil);
    if (!read) return {Outcome::Malformed, {}};
    if (!ValidDate(civil.year, civil.month, civil.day, datetime2 ? 1 : 1753)) return {Outcome::OutOfRange, {}};
    SqlDateTime moment = FromCivil(civil);
    if (datetime2) {  // no rounding to the datetime's ticks
        CivilDate midnight = civil;
        midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
        moment = FromCivil(midnight);
        moment.ms = ((std::int64_t{civil.hour} * 60 + civil.minute) * 60 + civil.second) * 1000 + civil.millisecond;
        moment.sub = civil.sub;
    }
    if (moment.day > FromCivil({9999, 12, 31}).day) return {Outcome::OutOfRange, {}};  // 23:59:59.999 rounds over
    return {Outcome::Read, moment};
}

std::optional<SqlDateTime> ParseDateTime(std::string_view text) {
    const DateTextReading reading = ReadDateTimeText(text, DateOrder::MonthDayYear);
    if (reading.outcome != DateTextReading::Outcome::Read) return std::nullopt;
    return reading.moment;
}

DateOrder DateOrderOfStyle(int style) {
    switch (style % 100) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 13: return DateOrder::DayMonthYear;
        case 2:
        case 11:
        case 12: return DateOrder::YearMonthDay;
        default: return DateOrder::MonthDayYear;
    }
}

bool IsStoredDateTime(std::string_view t) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.ddd";
    if (t.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (kShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != kShape[i]) return false;
    }
    return true;
}

std::string StoredText(const SqlDateTime& moment) {
    const CivilDate c = ToCivil(moment);
    char text[vb::kDateTimeTextRoom];
    char* at = vb::PutDayAndTimeText(text, c.year, c.month, c.day, c.hour, c.minute, c.second);
    *at++ = '.';
    return std::string(text, vb::PutZeroPadded(at, c.millisecond, 3));
}

std::optional<std::string> StyledText(const SqlDateTime& moment, int style) {
    const CivilDate c = ToCivil(moment);
    const int y2 = c.year % 100;
    const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    const char* ampm = c.hour < 12 ? "AM" : "PM";
    const std::string_view mon = kMonthNames[static_cast<std::size_t>(c.month - 1)].substr(0, 3);
    switch (style) {
        case 0:
        case 100: return fmt::format("{} {:>2} {:04} {:>2}:{:02}{}", mon, c.day, c.year, hour12, c.minute, ampm);
        case 1: return fmt::format("{:02}/{:02}/{:02}", c.month, c.day, y2);
        case 101: return fmt::format("{:02}/{:02}/{:04}", c.month, c.day, c.year);
        case 2: return fmt::format("{:02}.{:02}.{:02}", y2, c.month, c.day);
        case 102: return fmt::format("{:04}.{:02}.{:02}", c.year, c.month, c.day);
        case 3: return fmt::format("{:02}/{:02}/{:02}", c.day, c.month, y2);
        case 103: return fmt::format("{:02}/{:02}/{:04}", c.day, c.month, c.year);
        case 4: return fmt::format("{:02}.{:02}.{:02}", c.day, c.month, y2);
        case 104: return fmt::format("{:02}.{:02}.{:04}", c.day, c.month, c.year);
        case 5: return fmt::format("{:02}-{:02}-{:02}", c.day, c.month, y2);
        case 105: return fmt::format("{:02}-{:02}-{:04}", c.day, c.month, c.year);
        case 6: return fmt::format("{:02} {} {:02}", c.day, mon, y2);
        case 106: return fmt::format("{:02} {} {:04}", c.day, mon, c.year);
        case 7: return fmt::format("{} {:02}, {:02}", mon, c.day, y2);
        case 107: return fmt::format("{} {:02}, {:04}", mon, c.day, c.year);
        case 8:
        case 24:
        case 108: return fmt::format("{:02}:{:02}:{:02}", c.hour, c.minute, c.second);
        case 9:
        case 109:
            return fmt::format("{} {:>2} {:04} {:>2}:{:02}:{:02}:{:03}{}", mon, c.day, c.year, hour12, c.minute,
                               c.second, c.millisecond, ampm);
        case 10: return fmt::format("{:02}-{:02}-{:02}", c.month, c.day, y2);
        case 110: return fmt::format("{:02}-{:02}-{:04}", c.month, c.day, c.year);
        case 11: return fmt::format("{:02}/{:02}/{:02}", y2, c.month, c.day);
        case 111: return fmt::format("{:04}/{:02}/{:02}", c.year, c.month, c.day);
        case 12: return fmt::format("{:02}{:02}{:02}", y2, c.month, c.day);
        case 112: return fmt::format("{:04}{:02}{:02}", c.year, c.month, c.day);
        case 13:
        case 113:
            return fmt::format("{:02} {} {:04} {:02}:{:02}:{:02}:{:03}", c.day, mon, c.year, c.hour, c.minute, c.second,
                               c.millisecond);
        case 14:
        case 114: return fmt::format("{:02}:{:02}:{:02}:{:03}", c.hour, c.minute, c.second, c.millisecond);
        case 20:
        case 120: {
            char text[vb::kDateTimeTextRoom];
            return std::string(text, vb::PutDayAndTimeText(text, c.year, c.month, c.day, c.hour, c.minute, c.second));
        }
        case 21:
        case 25:
        case 121: return StoredText(moment);
        case 22:
            return fmt::format("{:02}/{:02}/{:02} {:>2}:{:02}:{:02} {}", c.month, c.day, y2, hour12, c.minute, c.second,
                               ampm);
        case 23: return fmt::format("{:04}-{:02}-{:02}", c.year, c.month, c.day);
        case 126: {  // no fraction when the milliseconds are 0
            std::string text =
                fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour, c.minute, c.second);
            if (c.millisecond != 0) text += fmt::format(".{:03}", c.millisecond);
            return text;
        }
        default: return std::nullopt;
    }
}

double ToVbSerial(const SqlDateTime& moment) {
    return vb::JoinSerial(static_cast<long>(moment.day + kVbDayOfSqlZero), static_cast<double>(moment.ms) / kMsPerDay);
}

SqlDateTime FromVbSerial(double serial) {
    const double linear = vb::LinearDays(serial) - kVbDayOfSqlZero;
    return FromDayNumber(linear);
}

bool InDatetimeRange(double days) {
    return days >= -53690.0 && days < 2958464.0;
}

SqlDateTime FromDayNumber(double days) {
    const double whole = std::floor(days);
    const auto ms = static_cast<std::int64_t>(std::llround((days - whole) * kMsPerDay));
    return Normalized(static_cast<std::int64_t>(whole), ms);
}

std::optional<DatePart> ParseDatePart(std::string_view name) {
    const std::string n = vb::ascii::Lower(name);
    if (n == "year" || n == "yy" || n == "yyyy") return DatePart::Year;
    if (n == "quarter" || n == "qq" || n == "q") return DatePart::Quarter;
    if (n == "month" || n == "mm" || n == "m") return DatePart::Month;
    if (n == "dayofyear" || n == "dy" || n == "y") return DatePart::DayOfYear;
    if (n == "day" || n == "dd" || n == "d") return DatePart::Day;
    if (n == "week" || n == "wk" || n == "ww") return DatePart::Week;
    if (n == "weekday" || n == "dw" || n == "w") return DatePart::Weekday;
    if (n == "hour" || n == "hh") return DatePart::Hour;
    if (n == "minute" || n == "mi" || n == "n") return DatePart::Minute;
    if (n == "second" || n == "ss" || n == "s") return DatePart::Second;
    if (n == "millisecond" || n == "ms") return DatePart::Millisecond;
    if (n == "microsecond" || n == "mcs") return DatePart::Microsecond;
    if (n == "nanosecond" || n == "ns") return DatePart::Nanosecond;
    if (n == "iso_week" || n == "isowk" || n == "isoww") return DatePart::IsoWeek;
    return std::nullopt;
}

namespace {

SqlDateTime AddMonths(const SqlDateTime& moment, std::int64_t months) {
    CivilDate c = ToCivil(moment);
    std::int64_t total = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
    c.year = static_cast<int>(total / 12);
    c.month = static_cast<int>(total % 12) + 1;
    while (!ValidDate(c.year, c.month, c.day, 1) && c.day > 28) --c.day;  // Jan 31 + 1 month = Feb 28/29
    SqlDateTime moved = moment;
    moved.day = FromCivil({c.year, c.month, c.day}).day;
    return moved;
}

// Day 0 (1900-01-01) was a Monday; weekday 1 is Sunday.
int WeekdayOf(std::int64_t day) {
    return static_cast<int>(((day + 1) % 7 + 7) % 7) + 1;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::int64_t TotalMs(const SqlDateTime& m) {
    return m.day * kMsPerDay + m.ms;
}

// 100-nanosecond steps since day 0, for the exact types.
std::int64_t TotalSteps(const SqlDateTime& m) {
    return TotalMs(m) * 10'000 + m.sub;
}

SqlDateTime FromSteps(std::int64_t steps) {
    const std::int64_t day = FloorDiv(steps, kMsPerDay * 10'000);
    const std::int64_t rest = steps - day * kMsPerDay * 10'000;
    return {day, rest / 10'000, rest % 10'000};
}

// Moves an exact moment by `amount` steps of `unit` 100-nanosecond steps, with no rounding.
SqlDateTime MovedExactly(const SqlDateTime& moment, std::int64_t amount, std::int64_t unit) {
    return FromSteps(TotalSteps(moment) + amount * unit);
}

}  // namespace

SqlDateTime DateAdd(DatePart part, std::int64_t amount, const SqlDateTime& moment, bool exact) {
    if (exact) {
        switch (part) {
            case DatePart::Week: return MovedExactly(moment, amount * 7, kMsPerDay * 10'000);
            case DatePart::DayOfYear:
            case DatePart::Day:
            case DatePart::Weekday: return MovedExactly(moment, amount, kMsPerDay * 10'000);
            case DatePart::Hour: return MovedExactly(moment, amount, 36'000'000'000);
            case DatePart::Minute: return MovedExactly(moment, amount, 600'000'000);
            case DatePart::Second: return MovedExactly(moment, amount, 10'000'000);
            case DatePart::Millisecond: return MovedExactly(moment, amount, 10'000);
            case DatePart::Microsecond: return MovedExactly(moment, amount, 10);
            // Nanoseconds round to the nearest 100 (half away from zero).
            case DatePart::Nanosecond: return MovedExactly(moment, (amount + (amount < 0 ? -50 : 50)) / 100, 1);
            default: break;  // years, quarters and months below
        }
    }
    switch (part) {
        case DatePart::Year: return AddMonths(moment, amount * 12);
        case DatePart::Quarter: return AddMonths(moment, amount * 3);
        case DatePart::Month: return AddMonths(moment, amount);
        case DatePart::DayOfYear:
        case DatePart::Day:
        case DatePart::Weekday: return Normalized(moment.day + amount, moment.ms);
        case DatePart::Week: return Normalized(moment.day + amount * 7, moment.ms);
        case DatePart::Hour: return Normalized(moment.day, moment.ms + amount * 3'600'000);
        case DatePart::Minute: return Normalized(moment.day, moment.ms + amount * 60'000);
        case DatePart::Second: return Normalized(moment.day, moment.ms + amount * 1000);
        case DatePart::Millisecond: return Normalized(moment.day, moment.ms + amount);
        case DatePart::Microsecond:
        case DatePart::Nanosecond:
        case DatePart::IsoWeek: break;  // refused by the caller
    }
    return moment;
}

std::int64_t DateDiff(DatePart part, const SqlDateTime& start, const SqlDateTime& end) {
    const CivilDate a = ToCivil(start), b = ToCivil(end);
    switch (part) {
        case DatePart::Year: return b.year - a.year;
        case DatePart::Quarter: return (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
        case DatePart::Month: return (b.year * 12 + b.month) - (a.year * 12 + a.month);
        case DatePart::DayOfYear:
        case DatePart::Day:
        case DatePart::Weekday: return end.day - start.day;
        case DatePart::Week:  // Sunday boundaries; day -1 (1899-12-31) was a Sunday
            return FloorDiv(end.day + 1, 7) - FloorDiv(start.day + 1, 7);
        case DatePart::Hour: return FloorDiv(TotalMs(end), 3'600'000) - FloorDiv(TotalMs(start), 3'600'000);
        case DatePart::Minute: return FloorDiv(TotalMs(end), 60'000) - FloorDiv(TotalMs(start), 60'000);
        case DatePart::Second: return FloorDiv(TotalMs(end), 1000) - FloorDiv(TotalMs(start), 1000);
        case DatePart::Millisecond: return TotalMs(end) - TotalMs(start);
        case DatePart::Microsecond: return FloorDiv(TotalSteps(end), 10) - FloorDiv(TotalSteps(start), 10);
        case DatePart::Nanosecond: return (TotalSteps(end) - TotalSteps(start)) * 100;
        case DatePart::IsoWeek: break;  // refused by the caller
    }
    return 0;
}

std::int64_t DatePartValue(DatePart part, const SqlDateTime& moment) {
    const CivilDate c = ToCivil(moment);
    const std::int64_t jan1 = FromCivil({c.year, 1, 1}).day;
    switch (part) {
        case DatePart::Year: return c.year;
        case DatePart::Quarter: return (c.month - 1) / 3 + 1;
        case DatePart::Month: return c.month;
        case DatePart::DayOfYear: return moment.day - jan1 + 1;
        case DatePart::Day: return c.day;
        case DatePart::Week: return (moment.day - jan1 + WeekdayOf(jan1) - 1) / 7 + 1;
        case DatePart::Weekday: return WeekdayOf(moment.day);
        case DatePart::Hour: return c.hour;
        case DatePart::Minute: return c.minute;
        case DatePart::Second: return c.second;
        case DatePart::Millisecond: return c.millisecond;
        case DatePart::Microsecond: return std::int64_t{c.millisecond} * 1'000 + moment.sub / 10;
        case DatePart::Nanosecond: return std::int64_t{c.millisecond} * 1'000'000 + moment.sub * 100;
        case DatePart::IsoWeek: {
            // Weeks start on Monday; week 1 holds the year's first Thursday (day 0 was a Monday).
            const std::int64_t days_since_monday = moment.day - FloorDiv(moment.day, 7) * 7;
            const std::int64_t thursday = moment.day - days_since_monday + 3;
            const std::int64_t its_jan1 = FromCivil({ToCivil({thursday, 0}).year, 1, 1}).day;
            return (thursday - its_jan1) / 7 + 1;
        }
    }
    return 0;
}

std::string DateNameText(DatePart part, const SqlDateTime& moment) {
    if (part == DatePart::Month) return std::string(kMonthNames[static_cast<std::size_t>(ToCivil(moment).month - 1)]);
    if (part == DatePart::Weekday) return std::string(kDayNames[static_cast<std::size_t>(WeekdayOf(moment.day) - 1)]);
    return std::to_string(DatePartValue(part, moment));
}

}  // namespace qv::sqlite
