// The saved-filter commands of kinds "3" and "9" as the request road hands them on. The screening
// builders that answer them are not part of the component yet: both branches answer as for a saved
// filter that cannot be found. Client's thread.
#pragma once

#include <string>

namespace qv::service {

// The text a saved filter that is not found gives.
inline constexpr std::string_view kSavedFilterNotFound = "Error_找不到指定的進階篩選！:4";

// Kind "3": a command naming a saved filter by its category, name and date.
std::string FunStr_Kind3Branch(const std::string& command, bool with_names);

// Kind "9" of QvExecute2: a command carrying the filter's items, a date and a stock list; logs
// "命令待解析(9)".
std::string FunStr_Kind9Branch(const std::string& command, const std::string& date, bool with_names,
                               const std::string& stocks);

}  // namespace qv::service
