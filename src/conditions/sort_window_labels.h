// Three text helpers of the advanced-query builders: one sort key added to an ORDER BY list by a field's
// sort mode, a field's window text read into count, offset and range ends, and the column label that
// names a period by its place relative to the selected date. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv::conditions {

// The ORDER BY list with `key` added: a primary mode ("1", "主要遞增", "2", "主要遞減") puts it in front,
// a secondary mode ("3", "次要遞增", "4", "次要遞減") at the end; the descending modes add " Desc ".
// Any other mode gives the list unchanged.
std::string GFunStr_AddOrderBy(const std::string& sort_mode, const std::string& key, const std::string& list);

// The window of a field as {count, offset, from, to}. Kind "3" is a range or list ("a-b" or "a,…,b"):
// count "-3", offset "0" and the ends in ascending text order. Kinds "2" and "4" read "TOP n^offset";
// any other kind reads "TOP n". "TOP" is removed case-sensitively and the count keeps its blanks.
std::array<std::string, 4> GFunAry_ParseTopSpec(const std::string& window_kind, const std::string& window_text,
                                                const std::string& latest_period);

// The label of a period column: the default label unless the mode word is "前後關係" and the window is
// not a range; otherwise a word ("前", "後", "最近", "往後" or "<offset><unit>前/後"), a number and the
// unit, with "初" after it for the processing code "23". A count and offset whose sum leaves the 16-bit
// range raise error 6.
std::string GFunStr_PeriodRelationText(const std::string& mode_word, const std::string& window_kind, std::int16_t count,
                                       std::int16_t offset, const std::string& unit, const std::string& default_label,
                                       const std::string& processing_code);

}  // namespace qv::conditions
