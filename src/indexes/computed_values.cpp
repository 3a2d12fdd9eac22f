#include "indexes/computed_values.h"

#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::indexes {

bool IsMissing(std::string_view value) {
    return value == kMissing;
}

double NumberOf(std::string_view value) {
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
