// The T-SQL date functions as SQLite functions over the stored datetime text; GETDATE and GETUTCDATE read the
// thread's clock. NULL propagates. Connection's thread only.
#include <ctime>

#include <fmt/format.h>

#include "platform/sqlite/function_support.h"
#include "platform/sqlite/sql_date_types.h"
#include "platform/sqlite/sql_datetime.h"
#include "platform/system/clock.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"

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

// The moment `local`, a local time of this machine's time zone, in Coordinated Universal Time by the zone's
// rule for that day (the milliseconds kept).
platform::LocalTime UniversalTime(const platform::LocalTime& local) {
    std::tm parts{};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    std::tm universal{};
    gmtime_r(&seconds, &universal);
    return {universal.tm_year + 1900, universal.tm_mon + 1, universal.tm_mday, universal.tm_hour,
            universal.tm_min,         universal.tm_sec,     local.millisecond};
}

SqlValue DateTimeOf(const platform::LocalTime& time) {
    return SqlValue::Str(StoredText(
        FromCivil({time.year, time.month, time.day, time.hour, time.minute, time.second, time.millisecond})));
}

SqlValue GetDate(const FunctionCall&) {
    return DateTimeOf(platform::CurrentClock().Now());
}

SqlValue GetUtcDate(const FunctionCall&) {
    return DateTimeOf(UniversalTime(platform::CurrentClock().Now()));
}

// DATEADD(part, n, date [, 'type']): a datetime, or the date, time or datetime2 the fourth argument names.
SqlValue DateAddOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const DatePart part = PartArg(call, "dateadd");
    const auto type = call.Count() > 3 ? ParseTypeText(TextOf(call.Arg(3))) : std::nullopt;
    const bool exact = type && tsql::IsNewDateKind(type->kind);
    const std::string type_name(exact ? BaseTypeName(type->kind) : "datetime");
    if (part == DatePart::IsoWeek)
        throw ConversionError(fmt::format("'{}' is not a recognized dateadd option.", TextOf(call.Arg(0))));
    if (!exact && (part == DatePart::Microsecond || part == DatePart::Nanosecond))
        throw ConversionError(fmt::format(
            "The datepart {} is not supported by date function dateadd for data type datetime.", TextOf(call.Arg(0))));
    const std::int64_t amount = Convert(call.Arg(1), {tsql::TypeKind::BigInt}, std::nullopt).integer;
    // The number argument is an int.
    if (amount > INT32_MAX || amount < INT32_MIN)
        throw ConversionError("Arithmetic overflow error converting expression to data type int.");
    const SqlDateTime start = DateArg(call, 2);
    const auto overflow = [&] {
        return ConversionError(fmt::format("Adding a value to a '{}' column caused an overflow.", type_name));
    };
    // Beyond the type's range (1753 or 0001 to 9999) the server refuses; so do we, before the calendar
    // arithmetic leaves the years it can count. A time only goes round the clock.
    const bool time = exact && type->kind == tsql::TypeKind::Time;
    if (!time && (amount > MaxAmount(part) || amount < -MaxAmount(part))) throw overflow();
    SqlDateTime moved = DateAdd(part, amount, start, exact);
    if (time) moved.day = 0;
    const std::int64_t first_day = FromCivil({exact ? 1 : 1753, 1, 1}).day;
    if (moved.day < first_day || moved.day > FromCivil({9999, 12, 31}).day) throw overflow();
    if (!exact) return SqlValue::Str(StoredText(moved));
    const auto fitted = FittedTo(moved, *type);
    if (!fitted) throw overflow();
    return SqlValue::Str(ExactDateText(*fitted, *type));
}

// The moment of a constant's parts for DATEFROMPARTS and its kin: tsql_from_parts('type', year, month, day,
// hour, minute, second, fraction), the fraction in steps of the type's precision (milliseconds for a
// datetime). NULL when a part is NULL; parts outside their ranges raise.
SqlValue FromPartsOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const tsql::SqlType type = ParseTypeText(TextOf(call.Arg(0))).value_or(tsql::SqlType{tsql::TypeKind::DateTime});
    std::int64_t part[7];
    for (int i = 0; i < 7; ++i) part[i] = Convert(call.Arg(i + 1), {tsql::TypeKind::BigInt}, std::nullopt).integer;
    const bool exact = tsql::IsNewDateKind(type.kind);
    std::int64_t fraction_steps = 1;  // 100-nanosecond steps of one unit of the fraction
    for (int i = type.scale; i < 7; ++i) fraction_steps *= 10;
    const std::int64_t fraction_units = exact ? 10'000'000 / fraction_steps : 1000;
    const int first_year = exact ? 1 : type.kind == tsql::TypeKind::SmallDateTime ? 1900 : 1753;
    const auto within = [](std::int64_t v, std::int64_t low, std::int64_t high) { return v >= low && v <= high; };
    bool valid = within(part[0], first_year, 9999) && within(part[1], 1, 12) && within(part[2], 1, 31) &&
                 within(part[3], 0, 23) && within(part[4], 0, 59) && within(part[5], 0, 59) &&
                 within(part[6], 0, fraction_units - 1);
    SqlDateTime moment;
    if (valid) {
        const CivilDate civil{int(part[0]), int(part[1]), int(part[2])};
        moment = FromCivil(civil);
        valid = ToCivil(moment).day == civil.day;  // no February 30
        const std::int64_t steps =
            (((part[3] * 60 + part[4]) * 60 + part[5]) * 1000) * 10'000 + part[6] * (exact ? fraction_steps : 10'000);
        moment.ms = steps / 10'000;
        moment.sub = steps % 10'000;
    }
    if (valid && type.kind == tsql::TypeKind::SmallDateTime) valid = moment.day <= FromCivil({2079, 6, 6}).day;
    if (!valid)
        throw ConversionError(
            fmt::format("Cannot construct data type {}, some of the arguments have values which are not valid.",
                        BaseTypeName(type.kind)));
    if (exact) return SqlValue::Str(ExactDateText(moment, type));
    return Convert(SqlValue::Str(StoredText(moment)), type, std::nullopt);
}

// EOMONTH(date, months): the last day of the month `months` after the date's.
SqlValue EndOfMonthOf(const FunctionCall& call) {
    if (call.AnyNull()) return {};
    const std::int64_t months = Convert(call.Arg(1), {tsql::TypeKind::BigInt}, std::nullopt).integer;
    if (months > 120'000 || months < -120'000)
        throw ConversionError("Adding a value to a 'date' column caused an overflow.");
    CivilDate c = ToCivil(DateArg(call, 0));
    const std::int64_t total = std::int64_t{c.year} * 12 + (c.month - 1) + months + 1;  // the month after
    const SqlDateTime first_of_next = FromCivil({int(total / 12), int(total % 12) + 1, 1});
    const SqlDateTime last{first_of_next.day - 1, 0, 0};
    if (last.day < FromCivil({1, 1, 1}).day || last.day > FromCivil({9999, 12, 31}).day)
        throw ConversionError("Adding a value to a 'date' column caused an overflow.");
    return SqlValue::Str(ExactDateText(last, {tsql::TypeKind::Date}));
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
    {names::kGetDate, 0, Invoke<GetDate>, false},      {names::kGetUtcDate, 0, Invoke<GetUtcDate>, false},
    {names::kDateAdd, 3, Invoke<DateAddOf>},           {names::kDateAdd, 4, Invoke<DateAddOf>},
    {names::kFromParts, 8, Invoke<FromPartsOf>},       {names::kEndOfMonth, 2, Invoke<EndOfMonthOf>},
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
