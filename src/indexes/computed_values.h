// The values the index aggregates compute before they store them: a number travels as its shortest
// text and a missing value as "null", a text is read back by its leading number (so "null" reads 0),
// and a stored value becomes a database NULL or a number of the column's type. Pure; any thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::indexes {

// The text of a missing value.
inline constexpr std::string_view kMissing = "null";

bool IsMissing(std::string_view value);

// The number a value text stands for: its leading number, 0 for "null".
double NumberOf(std::string_view value);

// A field of a sum statement as returned: "null" for NULL, otherwise the field's text.
std::string FieldValue(const vb::Variant& field);

// A field summed in thousands as whole millions (a half to the even million); "null" for NULL.
std::string MillionsValue(const vb::Variant& field);

// Round(number, digits), a half going to the even neighbour, as a value text.
std::string RoundedValue(double number, int digits);

// Round(part / whole × factor, 2) and Round((now − before) / before × 100, 2) as value texts.
std::string RatioValue(double part, double whole, double factor);
std::string GrowthValue(double now, double before);

// A value text as the column stores it: NULL for "null", else a Long, a Single or a Double.
vb::Variant StoredLong(std::string_view value);
vb::Variant StoredSingle(std::string_view value);
vb::Variant StoredDouble(std::string_view value);

// The named working values of one computation, each "null" until a rule sets it.
class WorkingValues {
public:
    std::string& operator[](std::string_view name);
    double Number(std::string_view name) { return NumberOf((*this)[name]); }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace qv::indexes
