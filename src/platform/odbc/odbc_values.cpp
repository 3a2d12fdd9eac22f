// ODBC column types to ADO types, and row values to Variants.
#include "platform/odbc/odbc_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/odbc/odbc_functions.h"
#include "platform/vb/ascii.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/decimal.h"
#include "platform/vb/number_parse.h"

namespace qv::odbc {
namespace {

constexpr long kMaxNarrowText = 2147483647;
constexpr long kMaxWideText = 1073741823;
constexpr SQLSMALLINT kSqlServerTime = -154;  // SQL Server's time(n), as FreeTDS and Microsoft report it

long TextSize(SQLULEN column_size, long longest) {
    if (column_size == 0 || column_size > static_cast<SQLULEN>(longest)) return longest;
    return static_cast<long>(column_size);
}

template <typename T>
std::optional<T> ReadFixed(const OdbcHandle& statement, SQLUSMALLINT column, SQLSMALLINT c_type) {
    T value{};
    SQLLEN indicator = 0;
    Check(Odbc().SQLGetData(statement.get(), column, c_type, &value, sizeof value, &indicator), statement,
          "SQLGetData");
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return value;
}

// The whole value of a text or binary column, read in pieces; nothing for NULL.
std::optional<std::string> ReadBytes(const OdbcHandle& statement, SQLUSMALLINT column, SQLSMALLINT c_type) {
    const std::size_t terminator = c_type == SQL_C_CHAR ? 1 : 0;
    std::string value;
    char buffer[8192];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = Odbc().SQLGetData(statement.get(), column, c_type, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) break;
        Check(rc, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        const std::size_t room = sizeof buffer - terminator;
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
        if (!more) {
            value.append(buffer, std::min(room, static_cast<std::size_t>(indicator)));
            break;
        }
        value.append(buffer, room);  // a full buffer, a character cut at its end continued in the next
    }
    return value;
}

vb::Variant ReadDecimal(const OdbcHandle& statement, SQLUSMALLINT column, bool currency) {
    const auto text = ReadBytes(statement, column, SQL_C_CHAR);
    if (!text) return vb::Variant::Null();
    const auto number = vb::ParseNumberText(*text);
    if (!number) throw ado::ProviderError("[ODBC] The driver gave '" + *text + "' for a number.");
    if (currency) return vb::Variant(vb::ToCurrency(*number));
    try {
        return vb::Variant(vb::DecimalFromText(*text));
    } catch (const vb::Error&) {
        return vb::Variant(vb::ToDouble(*number));  // beyond a Decimal's 29 digits
    }
}

vb::Variant ReadTimestamp(const OdbcHandle& statement, SQLUSMALLINT column) {
    const auto stamp = ReadFixed<SQL_TIMESTAMP_STRUCT>(statement, column, SQL_C_TYPE_TIMESTAMP);
    if (!stamp) return vb::Variant::Null();
    const vb::DateParts parts{stamp->year, stamp->month, stamp->day, stamp->hour, stamp->minute, stamp->second};
    double serial = vb::SerialFromParts(parts);  // raises 6 for a day a VB Date cannot hold
    if (stamp->fraction != 0) {
        const double seconds = parts.hour * 3600.0 + parts.minute * 60.0 + parts.second + stamp->fraction / 1e9;
        serial = vb::JoinSerial(vb::DayNumber(parts.year, parts.month, parts.day), seconds / 86400.0);
    }
    return vb::Variant::Date(serial);
}

vb::Variant ReadTime(const OdbcHandle& statement, SQLUSMALLINT column) {
    const auto time = ReadFixed<SQL_TIME_STRUCT>(statement, column, SQL_C_TYPE_TIME);
    if (!time) return vb::Variant::Null();
    return vb::Variant::Date(vb::JoinSerial(0, (time->hour * 3600.0 + time->minute * 60.0 + time->second) / 86400.0));
}

vb::Variant ReadGuid(const OdbcHandle& statement, SQLUSMALLINT column) {
    const auto text = ReadBytes(statement, column, SQL_C_CHAR);
    if (!text) return vb::Variant::Null();
    std::string guid = "{";
    for (char c : *text) guid += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return vb::Variant(guid + "}");
}

template <typename T>
vb::Variant Fixed(const std::optional<T>& value) {
    return value ? vb::Variant(*value) : vb::Variant::Null();
}

}  // namespace

AdoColumnType AdoTypeOf(const DriverColumn& column) {
    using vb::ascii::EqualsNoCase;
    if (EqualsNoCase(column.type_name, "money") || EqualsNoCase(column.type_name, "smallmoney"))
        return {ado::adCurrency, 8, 19, 4};
    switch (column.sql_type) {
        case SQL_BIT: return {ado::adBoolean, 2};
        case SQL_TINYINT: return {ado::adUnsignedTinyInt, 1, 3};
        case SQL_SMALLINT: return {ado::adSmallInt, 2, 5};
        case SQL_INTEGER: return {ado::adInteger, 4, 10};
        case SQL_BIGINT: return {ado::adBigInt, 8, 19};
        case SQL_REAL: return {ado::adSingle, 4, 7};
        case SQL_FLOAT:
        case SQL_DOUBLE: return {ado::adDouble, 8, 15};
        case SQL_DECIMAL:
        case SQL_NUMERIC: return {ado::adNumeric, 19, static_cast<int>(column.column_size), column.decimal_digits};
        case SQL_CHAR: return {ado::adChar, TextSize(column.column_size, kMaxNarrowText)};
        case SQL_VARCHAR: return {ado::adVarChar, TextSize(column.column_size, kMaxNarrowText)};
        case SQL_LONGVARCHAR: return {ado::adLongVarChar, kMaxNarrowText};
        case SQL_WCHAR: return {ado::adWChar, TextSize(column.column_size, kMaxWideText)};
        case SQL_WVARCHAR: return {ado::adVarWChar, TextSize(column.column_size, kMaxWideText)};
        case SQL_WLONGVARCHAR: return {ado::adLongVarWChar, kMaxWideText};
        case SQL_BINARY: return {ado::adBinary, TextSize(column.column_size, kMaxNarrowText)};
        case SQL_VARBINARY: return {ado::adVarBinary, TextSize(column.column_size, kMaxNarrowText)};
        case SQL_LONGVARBINARY: return {ado::adLongVarBinary, kMaxNarrowText};
        case SQL_DATETIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TIME:
        case SQL_TYPE_TIME:
        case kSqlServerTime: return {ado::adDBTimeStamp, 16};
        case SQL_GUID: return {kAdGuid, 16};
        default: break;
    }
    // Anything else (sql_variant, xml, datetimeoffset …) is read as its text.
    return {ado::adVarWChar, TextSize(column.column_size, kMaxWideText)};
}

vb::Variant ReadValue(const OdbcHandle& statement, SQLUSMALLINT column, const DriverColumn& described, int ado_type) {
    switch (ado_type) {
        case ado::adBoolean: {
            const auto bit = ReadFixed<unsigned char>(statement, column, SQL_C_BIT);
            return bit ? vb::Variant(*bit != 0) : vb::Variant::Null();
        }
        case ado::adUnsignedTinyInt:
        case ado::adSmallInt: return Fixed(ReadFixed<std::int16_t>(statement, column, SQL_C_SSHORT));
        case ado::adInteger: return Fixed(ReadFixed<std::int32_t>(statement, column, SQL_C_SLONG));
        case ado::adBigInt: {
            const auto value = ReadFixed<std::int64_t>(statement, column, SQL_C_SBIGINT);
            if (!value) return vb::Variant::Null();
            using Long = std::numeric_limits<std::int32_t>;
            if (*value >= Long::min() && *value <= Long::max()) return vb::Variant(static_cast<std::int32_t>(*value));
            return vb::Variant(vb::Decimal{*value, 0});
        }
        case ado::adSingle: return Fixed(ReadFixed<float>(statement, column, SQL_C_FLOAT));
        case ado::adDouble: return Fixed(ReadFixed<double>(statement, column, SQL_C_DOUBLE));
        case ado::adCurrency: return ReadDecimal(statement, column, true);
        case ado::adNumeric: return ReadDecimal(statement, column, false);
        case ado::adDBTimeStamp: {
            const bool time_only = described.sql_type == SQL_TIME || described.sql_type == SQL_TYPE_TIME ||
                                   described.sql_type == kSqlServerTime;
            return time_only ? ReadTime(statement, column) : ReadTimestamp(statement, column);
        }
        case kAdGuid: return ReadGuid(statement, column);
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary: {
            auto bytes = ReadBytes(statement, column, SQL_C_BINARY);
            return bytes ? vb::Variant(std::move(*bytes)) : vb::Variant::Null();
        }
        default: {
            auto text = ReadBytes(statement, column, SQL_C_CHAR);
            return text ? vb::Variant(std::move(*text)) : vb::Variant::Null();
        }
    }
}

}  // namespace qv::odbc
