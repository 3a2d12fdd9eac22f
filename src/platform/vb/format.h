// VB's Format function for the date and number patterns the system uses ("yyyy/mm/dd", "yyyymmdd",
// "hh:nn:ss", "00", "0.00", "#,##0", "0.00%" …) and the named formats ("General Date", "Fixed" …).
// Dates are written in the Traditional Chinese locale with the locale's date separator ("/" unless
// changed); numbers round half away from zero, as Format does. Pure; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::vb {

// Null and Empty give ""; a text that reads as a number or a date is formatted as one, any other
// text comes back unchanged; an empty pattern writes the value as CStr does.
std::string Format(const Variant& value, std::string_view pattern = "");

// The two halves, for callers that hold a number or a serial already.
std::string FormatNumber(double value, std::string_view pattern);
std::string FormatDate(double serial, std::string_view pattern);

// Digits with a comma between each group of three from the right ("1234567" is "1,234,567").
std::string Grouped(const std::string& digits);

}  // namespace qv::vb
