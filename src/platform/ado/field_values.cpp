// Conversion of assigned values to field types with VB's conversion rules.
#include "platform/ado/field_values.h"

#include <limits>

#include "platform/ado/ado_errors.h"
#include "platform/vb/conversions.h"
#include "platform/vb/decimal.h"
#include "platform/vb/utf8.h"

namespace qv::ado {

bool IsTextType(int type) {
    switch (type) {
        case adChar:
        case adWChar:
        case adVarChar:
        case adLongVarChar:
        case adVarWChar:
        case adLongVarWChar: return true;
        default: return false;
    }
}

bool IsBinaryType(int type) {
    return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

bool IsLongType(int type) {
    return type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary;
}

namespace {

vb::Variant Convert(const vb::Variant& value, const ColumnInfo& column) {
    switch (column.type) {
        case adSmallInt:
        case adUnsignedTinyInt: return vb::Variant(vb::CInt(value));
        case adInteger: return vb::Variant(vb::CLng(value));
        case adBigInt: {
            const vb::Decimal whole = vb::RoundedDecimal(vb::CDec(value), 0);
            if (whole.units >= std::numeric_limits<std::int32_t>::min() &&
                whole.units <= std::numeric_limits<std::int32_t>::max())
                return vb::Variant(static_cast<std::int32_t>(whole.units));
            if (whole.units < std::numeric_limits<std::int64_t>::min() ||
                whole.units > std::numeric_limits<std::int64_t>::max())
                vb::Raise(6);
            return vb::Variant(whole);
        }
        case adSingle: return vb::Variant(vb::CSng(value));
        case adDouble: return vb::Variant(vb::CDbl(value));
        case adNumeric: return vb::Variant(vb::CDec(value));
        case adCurrency: return vb::Variant(vb::CCur(value));
        case adBoolean: return vb::Variant(vb::CBool(value));
        case adDate:
        case adDBTimeStamp: return vb::CDate(value);
        default: break;
    }
    if (IsBinaryType(column.type)) {
        if (!value.IsString()) Raise(kErrMultipleStep);
        if (column.type != adLongVarBinary && column.defined_size > 0 &&
            value.Str().size() > static_cast<std::size_t>(column.defined_size))
            Raise(kErrMultipleStep);
        return value;
    }
    std::string text = vb::CStr(value);
    if (!IsLongType(column.type) && column.defined_size > 0 &&
        vb::utf8::CharCount(text) > static_cast<std::size_t>(column.defined_size))
        Raise(kErrMultipleStep);
    return vb::Variant(std::move(text));
}

}  // namespace

vb::Variant CoerceToField(const vb::Variant& value, const ColumnInfo& column) {
    if (value.IsNull() || value.IsEmpty()) return vb::Variant::Null();
    if (value.IsObject()) Raise(kErrMultipleStep);
    try {
        return Convert(value, column);
    } catch (const vb::Error&) {
        Raise(kErrMultipleStep);
    }
}

}  // namespace qv::ado
