// qv::vb::Variant: the VB Variant every value of the system travels in (recordset fields, settings,
// arguments). Conversions with VB's rules live in platform/vb/conversions.h. A value type; no sharing
// between threads beyond what its Object holds.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "qvlink/errors.h"

namespace qv::vb {

static_assert(!std::is_same_v<long, std::int32_t>, "Variant(long) assumes a 64-bit long");

// VB's VarType numbers.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Decimal = 14,
};

// VB Currency: a 64-bit integer holding the value times 10,000.
struct Currency {
    std::int64_t scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// VB Decimal: an exact number units / 10^scale, |units| below 2^96 (up to 29 digits) and 0 to 28 decimals.
// It keeps the scale it was given (1.50 has scale 2); equality is by value. Text, conversions and the
// reading of texts live in platform/vb/decimal.h.
struct Decimal {
    __int128 units = 0;
    int scale = 0;
    friend bool operator==(const Decimal& a, const Decimal& b);
};

// Base of every object a Variant can hold (recordsets, dictionaries, controls …).
struct Object {
    virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

class Variant {
public:
    Variant() = default;  // Empty
    Variant(bool v) : type_(VarType::Boolean), value_(v) {}
    Variant(std::int16_t v) : type_(VarType::Integer), value_(v) {}
    Variant(std::int32_t v) : type_(VarType::Long), value_(v) {}
    // The platform's long (what Len, InStr … return) as a Long; beyond a Long's range raises 6.
    Variant(long v) : type_(VarType::Long), value_(NarrowToLong(v)) {}
    Variant(float v) : type_(VarType::Single), value_(v) {}
    Variant(double v) : type_(VarType::Double), value_(v) {}
    Variant(Currency v) : type_(VarType::Currency), value_(v) {}
    Variant(Decimal v) : type_(VarType::Decimal), value_(v) {}
    Variant(std::string v) : type_(VarType::String), value_(std::move(v)) {}
    Variant(const char* v) : type_(VarType::String), value_(std::string(v)) {}
    Variant(ObjectPtr v) : type_(VarType::Object), value_(std::move(v)) {}

    static Variant Null() {
        Variant v;
        v.type_ = VarType::Null;
        return v;
    }
    // A VB Date: days since 1899-12-30, the fraction being the time of day.
    static Variant Date(double serial) {
        Variant v(serial);
        v.type_ = VarType::Date;
        return v;
    }

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsString() const { return type_ == VarType::String; }
    bool IsObject() const { return type_ == VarType::Object; }
    // Integer, Long, Single, Double, Currency or Decimal (not Boolean, not Date).
    bool IsNumber() const {
        return type_ == VarType::Integer || type_ == VarType::Long || type_ == VarType::Single ||
               type_ == VarType::Double || type_ == VarType::Currency || type_ == VarType::Decimal;
    }

    // Raw access: the caller has checked Type(). No conversion happens here.
    bool Bool() const { return std::get<bool>(value_); }
    std::int16_t Integer() const { return std::get<std::int16_t>(value_); }
    std::int32_t Long() const { return std::get<std::int32_t>(value_); }
    float Single() const { return std::get<float>(value_); }
    double Double() const { return std::get<double>(value_); }  // Double or Date
    Currency Cur() const { return std::get<Currency>(value_); }
    const Decimal& Dec() const { return std::get<Decimal>(value_); }
    const std::string& Str() const { return std::get<std::string>(value_); }
    const ObjectPtr& Obj() const { return std::get<ObjectPtr>(value_); }

    // Same type and same value (Objects by identity). VB's own comparison is vb::Compare.
    friend bool operator==(const Variant& a, const Variant& b) { return a.type_ == b.type_ && a.value_ == b.value_; }

private:
    static std::int32_t NarrowToLong(long v) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) Raise(6);
        return static_cast<std::int32_t>(v);
    }

    VarType type_ = VarType::Empty;
    std::variant<std::monostate, bool, std::int16_t, std::int32_t, float, double, Currency, Decimal, std::string,
                 ObjectPtr>
        value_;
};

}  // namespace qv::vb
