// The date, time and datetime2 types: their stored text and conversions. Pure; safe on any thread.
#include "platform/sqlite/sql_date_types.h"

#include <fmt/format.h>

#include "platform/tsql/types.h"

namespace qv::sqlite {
namespace {

using tsql::SqlType;
using tsql::TypeKind;

constexpr std::int64_t kStepsPerMs = 10'000;
constexpr std::int64_t kStepsPerDay = 86'400'000 * kStepsPerMs;

bool IsDateTimeKind(TypeKind kind) {
    return kind == TypeKind::DateTime || kind == TypeKind::SmallDateTime;
}

[[noreturn]] void FailExplicit(std::string_view from, TypeKind to) {
    throw ConversionError(
        fmt::format("Explicit conversion from data type {} to {} is not allowed.", from, BaseTypeName(to)));
}

// The name of a number's type in the server's messages.
std::string_view NumberName(const SqlValue& v, const SqlType* source) {
    if (source && source->kind != TypeKind::Unknown) return BaseTypeName(source->kind);
    if (v.kind == SqlValue::Kind::Real) return "float";
    if (v.kind == SqlValue::Kind::Exact) return "numeric";
    return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? "int" : "bigint";
}

}  // namespace

std::optional<SqlDateTime> FittedTo(const SqlDateTime& moment, const SqlType& type) {
    if (type.kind == TypeKind::Date) return SqlDateTime{moment.day, 0, 0};
    std::int64_t unit = 1;
    for (int i = type.scale; i < 7; ++i) unit *= 10;
    std::int64_t steps = moment.ms * kStepsPerMs + moment.sub;
    steps = (steps + unit / 2) / unit * unit;
    std::int64_t day = moment.day;
    if (steps >= kStepsPerDay) {
        steps -= kStepsPerDay;
        ++day;
    }
    if (type.kind == TypeKind::Time) day = 0;
    if (day > FromCivil({9999, 12, 31}).day) return std::nullopt;
    return SqlDateTime{day, steps / kStepsPerMs, steps % kStepsPerMs};
}

std::string ExactDateText(const SqlDateTime& moment, const SqlType& type) {
    const CivilDate c = ToCivil(moment);
    std::string text;
    if (type.kind != TypeKind::Time) text = fmt::format("{:04}-{:02}-{:02}", c.year, c.month, c.day);
    if (type.kind == TypeKind::Date) return text;
    if (!text.empty()) text += ' ';
    text += fmt::format("{:02}:{:02}:{:02}", c.hour, c.minute, c.second);
    if (type.scale > 0) {
        const std::string fraction = fmt::format("{:07}", c.millisecond * kStepsPerMs + moment.sub);
        text += '.';
        text += fraction.substr(0, static_cast<std::size_t>(type.scale));
    }
    return text;
}

std::optional<SqlDateTime> ReadExactDate(std::string_view text) {
    const DateTextReading reading = ReadDateTimeText(text, DateOrder::MonthDayYear, true);
    if (reading.outcome != DateTextReading::Outcome::Read) return std::nullopt;
    return reading.moment;
}

SqlValue ToExactDate(const SqlValue& v, const SqlType& type, std::optional<int> style, const SqlType* source) {
    const TypeKind from = source ? source->kind : TypeKind::Unknown;
    if (v.IsNumber() ||
        (from != TypeKind::Unknown && !IsTextType(from) && !IsDateTimeKind(from) && !tsql::IsNewDateKind(from)))
        FailExplicit(NumberName(v, source), type.kind);
    // A date holds no time of day and a time no day: neither converts to the other.
    if ((from == TypeKind::Date && type.kind == TypeKind::Time) ||
        (from == TypeKind::Time && type.kind == TypeKind::Date))
        FailExplicit(BaseTypeName(from), type.kind);
    SqlDateTime moment;  // blank text is 1900-01-01 00:00:00
    if (v.text.find_first_not_of(" \t") != std::string::npos) {
        const DateTextReading reading =
            ReadDateTimeText(v.text, style ? DateOrderOfStyle(*style) : DateOrder::MonthDayYear, true);
        if (reading.outcome != DateTextReading::Outcome::Read)
            throw ConversionError("Conversion failed when converting date and/or time from character string.");
        moment = reading.moment;
    }
    const auto fitted = FittedTo(moment, type);
    if (!fitted)
        throw ConversionError(
            fmt::format("The conversion of a {} data type to a {} data type resulted in an out-of-range value.",
                        from == TypeKind::Unknown ? "nvarchar" : BaseTypeName(from), BaseTypeName(type.kind)));
    return SqlValue::Str(ExactDateText(*fitted, type));
}

std::optional<std::string> StyledExactDate(std::string_view stored, const SqlType& source, int style) {
    const auto moment = ReadExactDate(stored);
    if (!moment) return std::string(stored);
    const bool full = style == 21 || style == 25 || style == 121 || style == 126 || style == 127;
    // The ODBC canonical styles write a date as it is written without a style (style 121 is a date's
    // default): the day alone.
    const bool canonical = style == 20 || style == 120 || style == 21 || style == 25 || style == 121;
    if (source.kind == TypeKind::Date && canonical) return std::string(stored);
    if (source.kind == TypeKind::DateTime2 && full) {
        std::string text(stored);
        if (style == 126 || style == 127) text[10] = 'T';
        return text;
    }
    if (source.kind == TypeKind::Time) {
        // A time takes the styles that write a time of day; any other writes it as it is stored.
        const bool clock = style == 8 || style == 24 || style == 108 || style == 14 || style == 114;
        if (!clock) return std::string(stored);
    }
    return StyledText(*moment, style);
}

}  // namespace qv::sqlite
