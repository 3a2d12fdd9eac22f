// Conversions between the date and period texts the system passes around: compact digit strings
// ("yyyymmdd", "yyyymm", "yyyy"), separated forms, and years of the Republic of China calendar
// (Gregorian year minus 1911). Pure text functions apart from the locale's date separator; any thread.
#pragma once

#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::foundation {

// The locale's short-date separator; "/" when it is not set.
std::string GFunStr_DateSeparator();

// "20240105" as "2024/01/05" (Gregorian) or "1130105" as "113/01/05" (ROC, year zero-filled to three
// digits); a text that already holds the separator comes back unchanged.
std::string GFunStr_FormatDateText(std::string_view text, bool gregorian);

// "yyyy", "yyyy<sep>mm" or "yyyy<sep>mm<sep>dd" after the number of parts of `sample`; the empty text
// for an empty sample or more than three parts.
std::string GFunStr_DatePattern(std::string_view sample, std::string_view separator);

// A compact date in the other calendar. Raises 5 when the text is too short for its year.
std::string GFunStr_ConvertRocYear(std::string_view text, bool to_roc);

// "2024/1/5" as "113/01/05"; always "/".
std::string GFunStr_AdToRocSlashDate(std::string_view text);

// "113/1/5" as "2024/01/05", split and joined with the locale's separator.
std::string GFunStr_RocToAdDate(std::string_view text);

// A date or date text as its compact form ("2024/1/5" gives "20240105", "2024/01" gives "202401"); a
// four-character text comes back as it is. Raises 1606 for a value that is no date.
std::string GFunStr_NormalizeDate(const vb::Variant& value);

}  // namespace qv::foundation
