// Writes what the JSON reader produced as one compact text, so tests compare whole structures:
// {"key":value,…} for dictionaries, […] for collections, "text", decimals as written, true, false, null,
// and <empty> for an Empty value.
#pragma once

#include <string>

#include "platform/vb/collections.h"
#include "platform/vb/decimal.h"
#include "qvlink/variant.h"

namespace qv::testing {

inline std::string Shape(const vb::Variant& value) {
    switch (value.Type()) {
        case vb::VarType::Empty: return "<empty>";
        case vb::VarType::Null: return "null";
        case vb::VarType::Boolean: return value.Bool() ? "true" : "false";
        case vb::VarType::String: return "\"" + value.Str() + "\"";
        case vb::VarType::Decimal: return vb::DecimalText(value.Dec());
        case vb::VarType::Object: break;
        default: return "<unexpected type>";
    }
    if (const auto* dictionary = dynamic_cast<const vb::Dictionary*>(value.Obj().get())) {
        std::string text = "{";
        const auto keys = dictionary->Keys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) text += ",";
            text += Shape(keys[i]) + ":" + Shape(*dictionary->Find(keys[i]));
        }
        return text + "}";
    }
    if (const auto* collection = dynamic_cast<const vb::Collection*>(value.Obj().get())) {
        std::string text = "[";
        for (long i = 1; i <= collection->Count(); ++i) {
            if (i > 1) text += ",";
            text += Shape(collection->Item(i));
        }
        return text + "]";
    }
    return "<unexpected object>";
}

inline std::string Shape(const vb::ObjectPtr& container) {
    return container ? Shape(vb::Variant(container)) : "<nothing>";
}

}  // namespace qv::testing
