// The saved-filter commands: the stocks that a saved screening condition (kind "3": named by its category
// and name, or by its id) or the items of an inline condition (kind "9") select on a date, answered as
// the SELECT of those stocks from the stock list. A screening that fails answers its "Error_" text.
// Caller's thread; queries go through the query runner's shared connection.
#pragma once

#include <string>

namespace qv::screening {

// The text a saved filter that is not found gives, and that of a lookup that failed.
inline constexpr const char* kSavedFilterNotFound = "Error_找不到指定的進階篩選！:4";
inline constexpr const char* kSavedFilterLookupFailed = "Error_找不到指定的進階篩選！:5";

// The text a combined event gives: it cannot be screened on its own.
inline constexpr const char* kCombinedEventAlone = "Error_組合事件不能單獨篩選！:9";

// The SELECT of the stocks (with their names when `with_names`) whose code is in `codes`.
std::string FunStr_SavedFilterResultSql(const std::string& codes, bool with_names);

// The SELECT of the stocks meeting the saved condition of `aspect` named `name` (with an empty aspect:
// whose id is `name`) on `date` (eight digits), starting from the listed stocks or the condition's
// event-hint codes; a combination ("0") screens its members row by row, a single event ("8") screens its
// rows over those stocks. Only a condition this user sees on this computer is found (a name shared by
// several: the system's, then the administrator's, then the user's own). An "Error_" text when the
// condition is not found, is a combined event ("J") or its screening fails.
std::string FunStr_SavedFilterSQL(const std::string& aspect, const std::string& name, const std::string& date,
                                  bool with_names);

// The codes ("''" for none) that the saved condition `id` (of any scope) selects on `date`, starting from
// the listed stocks or its event-hint codes. Raises ScreeningFailure when the condition is not found, is a
// combined event or its screening fails.
std::string FunStr_SavedConditionCodes(const std::string& id, const std::string& date);

// Kind "3": `command` is "category/name or id/date"; parts beyond the third are ignored.
std::string FunStr_SavedFilterCommand(const std::string& command, bool with_names);

// Kind "9": the SELECT of the stocks meeting the inline items of `command` (deciphered, parts separated
// by "^;^", the first part the items' aspect) on `date`, starting from `stocks` (deciphered) or the
// listed stocks. Text that does not give items of a known aspect selects nothing ("''").
std::string FunStr_SavedFilterSQLForDate(const std::string& command, const std::string& date, bool with_names,
                                         const std::string& stocks);

}  // namespace qv::screening
