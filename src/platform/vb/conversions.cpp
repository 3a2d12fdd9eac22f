// VB's conversions of a Variant to each type. Pure; safe on any thread.
#include "platform/vb/conversions.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/vb/ascii.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/decimal.h"
#include "platform/vb/number_parse.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

DecimalNumber NumberOfText(const std::string& text) {
    auto number = ParseNumberText(text);
    if (!number) Raise(13);
    return *number;
}

// Currency rounded half to even to a whole number.
std::int64_t WholeOfCurrency(Currency value) {
    std::int64_t whole = value.scaled / 10000;
    const std::int64_t rest = value.scaled % 10000;  // same sign as scaled
    if (rest > 5000 || (rest == 5000 && whole % 2 != 0)) ++whole;
    if (rest < -5000 || (rest == -5000 && whole % 2 != 0)) --whole;
    return whole;
}

// A whole number in [low, high] from a Variant, rounding half to even; raises 6 outside.
std::int64_t WholeNumber(const Variant& v, std::int64_t low, std::int64_t high) {
    std::int64_t whole = 0;
    if (v.Type() == VarType::Currency || v.Type() == VarType::Decimal) {
        whole = WholeOfCurrency(CCur(v));
    } else {
        const double rounded = std::nearbyint(CDbl(v));
        if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) Raise(6);
        whole = static_cast<std::int64_t>(rounded);
    }
    if (whole < low || whole > high) Raise(6);
    return whole;
}

Variant DateOf(double serial) {
    if (!InDateRange(serial)) Raise(6);
    return Variant::Date(serial);
}

}  // namespace

std::string CStr(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: return "";
        case VarType::Null: Raise(94);
        case VarType::Boolean: return v.Bool() ? "True" : "False";
        case VarType::Integer: return fmt::format("{}", v.Integer());
        case VarType::Long: return fmt::format("{}", v.Long());
        case VarType::Single: return SingleText(v.Single());
        case VarType::Double: return NumberText(v.Double());
        case VarType::Currency: return CurrencyText(v.Cur());
        case VarType::Decimal: return DecimalText(v.Dec());
        case VarType::Date: return GeneralDateText(v.Double());
        case VarType::String: return v.Str();
        case VarType::Object: break;
    }
    Raise(13);
}

std::string TextOf(const Variant& v) {
    return v.IsNull() ? std::string() : CStr(v);
}

double CDbl(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: return 0.0;
        case VarType::Null: Raise(94);
        case VarType::Boolean: return v.Bool() ? -1.0 : 0.0;
        case VarType::Integer: return v.Integer();
        case VarType::Long: return v.Long();
        case VarType::Single: return v.Single();
        case VarType::Double:
        case VarType::Date: return v.Double();
        case VarType::Currency: return static_cast<double>(v.Cur().scaled) / 10000.0;
        case VarType::Decimal: return DecimalToDouble(v.Dec());
        case VarType::String: return ToDouble(NumberOfText(v.Str()));
        case VarType::Object: break;
    }
    Raise(13);
}

float CSng(const Variant& v) {
    if (v.Type() == VarType::Single) return v.Single();
    const double value = CDbl(v);
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) Raise(6);
    return static_cast<float>(value);
}

std::int16_t CInt(const Variant& v) {
    return static_cast<std::int16_t>(
        WholeNumber(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::int32_t CLng(const Variant& v) {
    return static_cast<std::int32_t>(
        WholeNumber(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool CBool(const Variant& v) {
    switch (v.Type()) {
        case VarType::Boolean: return v.Bool();
        case VarType::Currency: return v.Cur().scaled != 0;
        case VarType::Decimal: return v.Dec().units != 0;
        case VarType::String: {
            const std::string_view text = ascii::TrimBlanks(v.Str());
            if (ascii::EqualsNoCase(text, "True")) return true;
            if (ascii::EqualsNoCase(text, "False")) return false;
            return ToDouble(NumberOfText(v.Str())) != 0.0;
        }
        default: return CDbl(v) != 0.0;
    }
}

Variant CDate(const Variant& v) {
    switch (v.Type()) {
        case VarType::Date: return v;
        case VarType::String: {
            const auto serial = ParseDateText(v.Str());
            if (!serial) Raise(13);
            return DateOf(*serial);
        }
        default: return DateOf(CDbl(v));
    }
}

Currency CCur(const Variant& v) {
    switch (v.Type()) {
        case VarType::Currency: return v.Cur();
        case VarType::Decimal: return DecimalToCurrency(v.Dec());
        case VarType::String: return ToCurrency(NumberOfText(v.Str()));
        default: {
            const double scaled = std::nearbyint(CDbl(v) * 10000.0);
            if (!(std::fabs(scaled) < 9223372036854775807.0)) Raise(6);
            return {static_cast<std::int64_t>(scaled)};
        }
    }
}

bool IsNumeric(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Boolean:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Decimal: return true;
        case VarType::String:
            // A text is numeric when CDbl reads it without error (an overflow counts as not numeric).
            try {
                const auto number = ParseNumberText(v.Str());
                return number && std::isfinite(ToDouble(*number));
            } catch (const Error&) {
                return false;
            }
        default: return false;
    }
}

bool IsDate(const Variant& v) {
    if (v.Type() == VarType::Date) return true;
    if (v.Type() != VarType::String) return false;
    const auto serial = ParseDateText(v.Str());
    return serial && InDateRange(*serial);
}

}  // namespace qv::vb
