// Values in fields: conversion of an assigned value to the field's type, and the kinds of field type. Pure
// functions; safe on any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "qvlink/recordset.h"

namespace qv::ado {

// `value` as the field described by `column` holds it (the Variant types listed in provider.h); Empty
// becomes Null. A value the field cannot take (wrong type, text longer than the field) raises ado::Error
// "Multiple-step operation generated errors. Check each status value.".
vb::Variant CoerceToField(const vb::Variant& value, const ColumnInfo& column);

bool IsTextType(int type);
bool IsBinaryType(int type);
// Text and binary types too long to compare in a WHERE clause (ntext, text, image).
bool IsLongType(int type);

}  // namespace qv::ado
