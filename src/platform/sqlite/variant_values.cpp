// Conversions between SQLite values and Variants by ADO field type. Statement's thread only.
#include "platform/sqlite/variant_values.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/sqlite/sql_datetime.h"
#include "platform/sqlite/sql_value.h"
#include "platform/tsql/types.h"
#include "platform/vb/decimal.h"

namespace qv::sqlite {
namespace {

using tsql::TypeKind;

// A whole number as a Long when it fits, else exactly as a Decimal.
vb::Variant WholeVariant(std::int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) return vb::Variant(static_cast<std::int32_t>(v));
    return vb::Variant(vb::Decimal{v, 0});
}

// An exact value of the engine as the Variant's Decimal; a Double when its whole part is beyond a Decimal's
// 29 digits (decimal(38) holds more).
vb::Variant ExactVariant(const tsql::Decimal& value) {
    if (auto decimal = vb::DecimalFromUnits(value.units, value.type.scale)) return vb::Variant(*decimal);
    return vb::Variant(tsql::ToDouble(value));
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// The column's exact value (decimal, money), if it holds one.
std::optional<tsql::Decimal> ColumnExact(sqlite3_stmt* statement, int column, int storage) {
    if (storage != SQLITE_BLOB) return std::nullopt;
    return tsql::LoadDecimal(sqlite3_column_blob(statement, column),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The column as a double; text that is no number gives nothing.
std::optional<double> ColumnNumber(sqlite3_stmt* statement, int column, int storage) {
    if (storage == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(statement, column));
    if (storage == SQLITE_FLOAT) return sqlite3_column_double(statement, column);
    if (auto exact = ColumnExact(statement, column, storage)) return tsql::ToDouble(*exact);
    const std::string text(ColumnText(statement, column));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return v;
}

// Whether a whole number `d` converts to a 64-bit integer (false for NaN and beyond the range).
bool FitsInt64(double d) {
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

vb::Variant ByStorage(sqlite3_stmt* statement, int column, int storage) {
    switch (storage) {
        case SQLITE_INTEGER: return WholeVariant(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT: return vb::Variant(sqlite3_column_double(statement, column));
        default:
            if (auto exact = ColumnExact(statement, column, storage)) return ExactVariant(*exact);
            return vb::Variant(std::string(ColumnText(statement, column)));
    }
}

}  // namespace

void BindVariant(sqlite3_stmt* statement, int index, const vb::Variant& value) {
    using vb::VarType;
    switch (value.Type()) {
        case VarType::Empty:
        case VarType::Null:
        case VarType::Object: sqlite3_bind_null(statement, index); break;
        case VarType::Boolean: sqlite3_bind_int(statement, index, value.Bool() ? 1 : 0); break;
        case VarType::Integer: sqlite3_bind_int(statement, index, value.Integer()); break;
        case VarType::Long: sqlite3_bind_int(statement, index, value.Long()); break;
        case VarType::Single: sqlite3_bind_double(statement, index, static_cast<double>(value.Single())); break;
        case VarType::Double: sqlite3_bind_double(statement, index, value.Double()); break;
        case VarType::Currency: {
            const tsql::StoredDecimal bytes =
                tsql::StoreDecimal(tsql::Decimal{value.Cur().scaled, tsql::ExactTypeOf({TypeKind::Money})});
            sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case VarType::Decimal: {
            const tsql::StoredDecimal bytes = tsql::StoreDecimal(*tsql::ParseDecimal(vb::DecimalText(value.Dec())));
            sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case VarType::Date: {
            const std::string text = StoredText(FromVbSerial(value.Double()));
            sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case VarType::String:
            sqlite3_bind_text(statement, index, value.Str().data(), static_cast<int>(value.Str().size()),
                              SQLITE_TRANSIENT);
            break;
    }
}

vb::Variant ColumnVariant(sqlite3_stmt* statement, int column, int ado_type) {
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL) return vb::Variant::Null();
    switch (ado_type) {
        case ado::adVarWChar:
        case ado::adWChar:
        case ado::adVarChar:
        case ado::adChar:
        case ado::adLongVarChar:
        case ado::adLongVarWChar:
            if (storage == SQLITE_INTEGER) return vb::Variant(std::to_string(sqlite3_column_int64(statement, column)));
            if (storage == SQLITE_FLOAT) return vb::Variant(FloatText(sqlite3_column_double(statement, column)));
            if (auto exact = ColumnExact(statement, column, storage))
                return vb::Variant(Convert(SqlValue::Exact(*exact), {TypeKind::NVarChar, -1}, std::nullopt).text);
            return vb::Variant(std::string(ColumnText(statement, column)));
        case ado::adInteger:
        case ado::adSmallInt:
        case ado::adUnsignedTinyInt: {
            std::int64_t whole = 0;
            if (storage == SQLITE_INTEGER) {
                whole = sqlite3_column_int64(statement, column);
            } else {
                auto number = ColumnNumber(statement, column, storage);
                if (!number || !FitsInt64(std::trunc(*number))) return ByStorage(statement, column, storage);
                whole = static_cast<std::int64_t>(std::trunc(*number));
            }
            if (ado_type != ado::adInteger && whole >= INT16_MIN && whole <= INT16_MAX)
                return vb::Variant(static_cast<std::int16_t>(whole));
            return WholeVariant(whole);
        }
        case ado::adBigInt: {
            if (storage == SQLITE_INTEGER) return WholeVariant(sqlite3_column_int64(statement, column));
            auto number = ColumnNumber(statement, column, storage);
            if (!number) return ByStorage(statement, column, storage);
            const double whole = std::trunc(*number);
            return FitsInt64(whole) ? WholeVariant(static_cast<std::int64_t>(whole)) : vb::Variant(whole);
        }
        case ado::adNumeric: {
            if (storage == SQLITE_INTEGER) return vb::Variant(vb::Decimal{sqlite3_column_int64(statement, column), 0});
            if (auto exact = ColumnExact(statement, column, storage)) return ExactVariant(*exact);
            auto number = ColumnNumber(statement, column, storage);
            if (!number) return ByStorage(statement, column, storage);
            try {
                return vb::Variant(vb::CDec(vb::Variant(*number)));  // a number stored before values were exact
            } catch (const vb::Error&) {
                return vb::Variant(*number);  // beyond a Decimal's range
            }
        }
        case ado::adDouble:
        case ado::adSingle:
        case ado::adCurrency:
        case ado::adBoolean: {
            if (ado_type == ado::adCurrency) {
                if (auto exact = ColumnExact(statement, column, storage)) {
                    const tsql::Decimal money = tsql::ConvertExact(*exact, tsql::ExactTypeOf({TypeKind::Money}));
                    return vb::Variant(vb::Currency{static_cast<std::int64_t>(money.units)});
                }
            }
            auto number = ColumnNumber(statement, column, storage);
            if (!number) return ByStorage(statement, column, storage);
            if (ado_type == ado::adSingle) return vb::Variant(static_cast<float>(*number));
            if (ado_type == ado::adCurrency) {
                const double scaled = std::round(*number * 10000.0);
                if (!FitsInt64(scaled)) return vb::Variant(*number);
                return vb::Variant(vb::Currency{static_cast<std::int64_t>(scaled)});
            }
            if (ado_type == ado::adBoolean) return vb::Variant(*number != 0.0);
            return vb::Variant(*number);
        }
        case ado::adDate:
        case ado::adDBTimeStamp: {
            if (storage == SQLITE_TEXT) {
                auto moment = ParseDateTime(ColumnText(statement, column));
                if (!moment) return ByStorage(statement, column, storage);
                return vb::Variant::Date(ToVbSerial(*moment));
            }
            const double days = sqlite3_column_double(statement, column);
            if (!InDatetimeRange(days)) return ByStorage(statement, column, storage);
            return vb::Variant::Date(ToVbSerial(FromDayNumber(days)));
        }
        default: return ByStorage(statement, column, storage);
    }
}

AdoType AdoTypeOf(const tsql::SqlType& type) {
    auto text_size = [&](long fallback) { return type.length > 0 ? static_cast<long>(type.length) : fallback; };
    switch (type.kind) {
        case TypeKind::Bit: return {ado::adBoolean, 2};
        case TypeKind::TinyInt: return {ado::adUnsignedTinyInt, 1};
        case TypeKind::SmallInt: return {ado::adSmallInt, 2};
        case TypeKind::Int: return {ado::adInteger, 4};
        case TypeKind::BigInt: return {ado::adBigInt, 8};
        case TypeKind::Real: return {ado::adSingle, 4};
        case TypeKind::Float: return {ado::adDouble, 8};
        case TypeKind::SmallMoney:
        case TypeKind::Money: return {ado::adCurrency, 8};
        case TypeKind::Decimal: return {ado::adNumeric, 19};
        case TypeKind::Char: return {ado::adChar, text_size(1)};
        case TypeKind::VarChar: return {ado::adVarChar, text_size(type.length < 0 ? 2147483647 : 1)};
        case TypeKind::Text: return {ado::adLongVarChar, 2147483647};
        case TypeKind::NChar: return {ado::adWChar, text_size(1)};
        case TypeKind::NVarChar: return {ado::adVarWChar, text_size(type.length < 0 ? 1073741823 : 1)};
        case TypeKind::NText: return {ado::adLongVarWChar, 1073741823};
        case TypeKind::SmallDateTime:
        case TypeKind::DateTime: return {ado::adDBTimeStamp, 16};
        case TypeKind::Date:
        case TypeKind::Time:
        case TypeKind::DateTime2: return {ado::adVarWChar, tsql::NewDateLength(type)};
        case TypeKind::Binary: return {ado::adBinary, text_size(1)};
        case TypeKind::VarBinary:
            return type.length < 0 ? AdoType{ado::adLongVarBinary, 2147483647}
                                   : AdoType{ado::adVarBinary, text_size(1)};
        case TypeKind::Image: return {ado::adLongVarBinary, 2147483647};
        case TypeKind::Unknown: break;
    }
    return {ado::adEmpty, 0};
}

}  // namespace qv::sqlite
