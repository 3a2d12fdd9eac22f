// Kind "2": a command that queries one custom report by its name. The report is loaded among the reports
// this user may see, the code and the date range are taken from the command's WHERE part, the report's own
// filter blocks narrow its codes through the screening service, and the report's SQL is put in place of
// its name as a derived table (or replaces the command when the report fixes its own range). Client's
// thread; queries go through the query runner's shared connection.
#pragma once

#include <string>
#include <vector>

#include "catalogue/translated_command.h"
#include "conditions/condition_def.h"

namespace qv::service {

inline constexpr const char* kErrorReportNotFound = "Error_找不到指定的自訂報表！";

// The first quoted value after the first 代號 that follows the first WHERE (case ignored); empty when
// there is none.
std::string FunStr_CodeFromWhere(const std::string& command);

// [first, last] from the period comparisons of the WHERE part (">", ">=": first; "<", "<=": last; "=":
// both and the end of the scan), or the pieces of a range "a-b" when the text has no WHERE; without a
// date the latest trading day of TWA00 for both, with one bound the other open ("0" or "99999999").
std::vector<std::string> FunAry_DateRangeFromWhere(const std::string& text);

// The report's codes narrowed by each of its filter blocks in turn, from the current group sample's
// selection, on `date`; "''" when a block leaves none; the report's own StockId when it has no blocks.
// An "Error_" text when a screening fails.
std::string FunStr_CustomReportFilter(const conditions::ConditionDef& report, const std::string& date);

// The saved-command source of kind "2": puts the SQL of the report `report_name` into `command` and adds
// the report's tables to `usage`; the empty text, or the "Error_" text the command answers.
std::string FunStr_CustomReportSql(catalogue::TranslatedCommand& command, const std::string& report_name,
                                   std::string& usage);

}  // namespace qv::service
