// The answers to saved commands: a custom report (kind "2") is no table until the advanced-query
// builders exist; a saved filter (kind "3") and the items of an inline filter (kind "9") are screened.
// The composition point installs them as the catalogue's saved-command sources. Client's thread.
#pragma once

#include <string>

namespace qv::service {

// Kind "2": the custom report a command names; no report is found as a table.
std::string FunStr_CustomReportSql(const std::string& command);

// Kind "3": a command naming a saved filter by its category, name and date.
std::string FunStr_Kind3Branch(const std::string& command, bool with_names);

// Kind "9" of QvExecute2: the enciphered items of a filter, a date and an enciphered stock list; logs
// "命令待解析(9)".
std::string FunStr_Kind9Branch(const std::string& command, const std::string& date, bool with_names,
                               const std::string& stocks);

}  // namespace qv::service
