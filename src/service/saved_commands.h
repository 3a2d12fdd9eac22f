// The answers to saved filters: a saved filter (kind "3") and the items of an inline filter (kind "9") are
// screened. The composition point installs them as the catalogue's saved-command sources (custom reports,
// kind "2", are answered in custom_report_command.h). Client's thread.
#pragma once

#include <string>

namespace qv::service {

// Kind "3": a command naming a saved filter by its category, name and date.
std::string FunStr_Kind3Branch(const std::string& command, bool with_names);

// Kind "9" of QvExecute2: the enciphered items of a filter, a date and an enciphered stock list; logs
// "命令待解析(9)".
std::string FunStr_Kind9Branch(const std::string& command, const std::string& date, bool with_names,
                               const std::string& stocks);

}  // namespace qv::service
