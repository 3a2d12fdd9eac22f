// A screening that cannot give its answer: a query of a condition failed, or its settings cannot make a
// statement. It is raised, never turned into an empty list, so a negation or a join cannot take it for
// "no code meets"; the saved-filter commands answer it with its "Error_" text. Caller's thread.
#pragma once

#include <string>

#include "qvlink/errors.h"

namespace qv::screening {

// The answer to the screening of a condition that was found but whose query failed (the database's text
// goes to the logs).
inline constexpr const char* kScreeningQueryFailed = "Error_進階篩選執行失敗！:8";

// Raised by the screening; `description` is the "Error_" text the caller answers with.
struct ScreeningFailure : vb::Error {
    explicit ScreeningFailure(std::string error_text) : vb::Error(kNumber, std::move(error_text)) {}
    static constexpr int kNumber = 1005;
};

// Logs "篩選失敗：" with `what` and the runner's last error, then raises the failure with `error_text`.
[[noreturn]] void RaiseScreeningFailure(const std::string& what, const std::string& error_text = kScreeningQueryFailed);

// The code list of the first column of `sql`'s rows (empty when no row comes back). A statement that
// fails raises the failure, its log line naming `what` and the statement.
std::string FunStr_RunCodeListSql(const std::string& sql, const std::string& what, const std::string& caller);

// The code list of a builder's statement: an "Error_" text raises the failure too; an empty statement
// (no period or window to read) gives the empty list.
std::string FunStr_RunBuilderSql(const std::string& sql, const std::string& what, const std::string& caller);

}  // namespace qv::screening
