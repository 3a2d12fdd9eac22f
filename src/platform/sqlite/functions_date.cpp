// The T-SQL date functions as SQLite functions over the stored datetime text; GETDATE reads the
// thread's clock. NULL propagates. Connection's thread only.
#include <fmt/format.h>

#include "platform/sqlite/function_support.h"
#include "platform/sqlite/sql_datetime.h"
#include "platform/system/clock.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

SqlDateTime DateArg(const FunctionCall& call, int i) {
    const SqlValue value = call.Arg(i);
    if (value.kind == SqlValue::Kind::Text) {
        // Text where DATEDIFF, DATEPART and DATENAME take a date reads as a datetime2: up to seven fractional
        // digits, cut at the millisecond, with no rounding into the next second or day.
        const DateTextReading reading = ReadDateTimeText(value.text, DateOrder::MonthDayYear, true);
        if (reading.outcome == DateTextReading::Outcome::Read) return reading.moment;
        if (reading.outcome == DateTextReading::Outcome::Malformed)
            throw ConversionError("Conversion failed when converting date and/or time from character string.");
    }
    return *ParseDateTime(Convert(value, {tsql::TypeKind::DateTime}, std::nullopt).text);
}

DatePart PartArg(const FunctionCall& call, std::string_view function) {
    const std::string name = TextOf(call.Arg(0));
    auto part = ParseDatePart(name);
    if (!part) throw ConversionError(fmt::format("'{}' is not a recognized {} option.", name, function));
    return *part;
}

// More of `part` than ten thousand years hold always leaves the datetime range.
std::int64_t MaxAmount(DatePart part) {
    switch (part) {
        case DatePart::Year: return 10'000;
        case DatePart::Quarter: return 40'000;
        case DatePart::Month: return 120'000;
        case DatePart::Week: return 530'000;
        case DatePart::Hour: return 88'000'000;
        case DatePart::Minute: return 5'300'000'000;
        case DatePart::Second: return 320'000'000'000;
        case DatePart::Millisecond: return 320'000'000'000'000;
        default: return 3'700'000;  // days
    }
}

SqlValue GetDate(const FunctionCall&) {
    const platform::LocalTime now = platform::CurrentClock().Now();
    return SqlValue::Str(
        StoredText(FromCivil({now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond})));
}

SqlValue DateAddOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const DatePart part = PartArg(call, "dateadd");
    if (part == DatePart::IsoWeek)
        throw ConversionError(fmt::format("'{}' is not a recognized dateadd option.", TextOf(call.Arg(0))));
    if (part == DatePart::Microsecond || part == DatePart::Nanosecond)
        throw ConversionError(fmt::format(
            "The datepart {} is not supported by date function dateadd for data type datetime.", TextOf(call.Arg(0))));
    const std::int64_t amount = Convert(call.Arg(1), {tsql::TypeKind::BigInt}, std::nullopt).integer;
    // The number argument is an int.
    if (amount > INT32_MAX || amount < INT32_MIN)
        throw ConversionError("Arithmetic overflow error converting expression to data type int.");
    const SqlDateTime start = DateArg(call, 2);
    // Beyond the datetime range (1753 to 9999) the server refuses; so do we, before the calendar
    // arithmetic leaves the years it can count.
    if (amount > MaxAmount(part) || amount < -MaxAmount(part))
        throw ConversionError("Adding a value to a 'datetime' column caused an overflow.");
    const SqlDateTime moved = DateAdd(part, amount, start);
    if (moved.day < FromCivil({1753, 1, 1}).day || moved.day > FromCivil({9999, 12, 31}).day)
        throw ConversionError("Adding a value to a 'datetime' column caused an overflow.");
    return SqlValue::Str(StoredText(moved));
}

// DATEDIFF, and DATEDIFF_BIG when `Big`: the count of boundaries as an int (bigint).
template <bool Big>
SqlValue DateDiffOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const DatePart part = PartArg(call, Big ? "datediff_big" : "datediff");
    if (part == DatePart::IsoWeek)
        throw ConversionError(
            fmt::format("'{}' is not a recognized {} option.", TextOf(call.Arg(0)), Big ? "datediff_big" : "datediff"));
    const std::int64_t count = DateDiff(part, DateArg(call, 1), DateArg(call, 2));
    if (!Big && (count > INT32_MAX || count < INT32_MIN))
        throw ConversionError(
            "The datediff function resulted in an overflow. The number of dateparts separating two date/time "
            "instances is too large. Try to use datediff with a less precise datepart.");
    return SqlValue::Int(count);
}

SqlValue DatePartOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const DatePart part = PartArg(call, "datepart");
    return SqlValue::Int(DatePartValue(part, DateArg(call, 1)));
}

SqlValue DateNameOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const DatePart part = PartArg(call, "datename");
    return SqlValue::Str(DateNameText(part, DateArg(call, 1)));
}

template <DatePart Part>
SqlValue PartOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    return SqlValue::Int(DatePartValue(Part, DateArg(call, 0)));
}

constexpr ScalarSpec kSpecs[] = {
    {names::kGetDate, 0, Invoke<GetDate>, false},      {names::kDateAdd, 3, Invoke<DateAddOf>},
    {names::kDateDiff, 3, Invoke<DateDiffOf<false>>},  {names::kDateDiffBig, 3, Invoke<DateDiffOf<true>>},
    {names::kDatePart, 2, Invoke<DatePartOf>},         {names::kDateName, 2, Invoke<DateNameOf>},
    {names::kYear, 1, Invoke<PartOf<DatePart::Year>>}, {names::kMonth, 1, Invoke<PartOf<DatePart::Month>>},
    {names::kDay, 1, Invoke<PartOf<DatePart::Day>>},
};

}  // namespace

void RegisterDateFunctions(sqlite3* db, ConnectionContext* context) {
    RegisterScalars(db, context, kSpecs);
}

}  // namespace qv::sqlite
