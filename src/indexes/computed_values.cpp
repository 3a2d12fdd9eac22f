#include "indexes/computed_values.h"

#include <charconv>
#include <cmath>

#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::indexes {

bool IsMissing(std::string_view value) {
    return value == kMissing;
}

double NumberOf(std::string_view value) {
    // A plain decimal text (a sign, digits, a point, an exponent, as a number's shortest text is written)
    // is read to its nearest double as Val reads it, without Val's copy and digit string; a zero is +0
    // there. Any other text (spaces, "&H", a comma, a trailing letter, "null", a value out of range) is
    // read by Val itself.
    double number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error == std::errc() && stop == end && std::isfinite(number)) return number == 0 ? 0.0 : number;
    return vb::Val(value);
}

std::string FieldValue(const vb::Variant& field) {
    return field.IsNull() ? std::string(kMissing) : vb::CStr(field);
}

std::string MillionsValue(const vb::Variant& field) {
    if (field.IsNull()) return std::string(kMissing);
    return RoundedValue(NumberOf(vb::CStr(field)) / 1000, 0);
}

std::string RoundedValue(double number, int digits) {
    return vb::NumberText(vb::Round(number, digits));
}

std::string RatioValue(double part, double whole, double factor) {
    return RoundedValue(part / whole * factor, 2);
}

std::string GrowthValue(double now, double before) {
    return RoundedValue((now - before) / before * 100, 2);
}

vb::Variant StoredLong(std::string_view value) {
    if (IsMissing(value)) return vb::Variant::Null();
    return vb::Variant(vb::CLng(vb::Variant(NumberOf(value))));
}

vb::Variant StoredSingle(std::string_view value) {
    if (IsMissing(value)) return vb::Variant::Null();
    return vb::Variant(vb::CSng(vb::Variant(NumberOf(value))));
}

vb::Variant StoredDouble(std::string_view value) {
    if (IsMissing(value)) return vb::Variant::Null();
    return vb::Variant(NumberOf(value));
}

std::string& WorkingValues::operator[](std::string_view name) {
    auto found = values_.find(name);
    if (found == values_.end()) found = values_.emplace(std::string(name), std::string(kMissing)).first;
    return found->second;
}

}  // namespace qv::indexes
