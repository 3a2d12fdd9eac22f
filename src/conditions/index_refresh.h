// The refresh of portfolio-index report tables that the advanced-query builders ask for before their SQL
// reads such a table. The index compilation ranks above the builders, so the composition point installs
// it at start-up; until then a refresh does nothing. The hidden progress window's bar and label are
// handed over, and a cancel requested there (the shared cancel flag at "2") is reported back so that the
// builder stops. Caller's thread.
#pragma once

#include <functional>
#include <string>

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::conditions {

// The index compilation's entry: code list, progress bar and label, allow flag, caller program, out text,
// option flag, report code and face.
using IndexTablesRefresh =
    std::function<void(const std::string& code_list, ui::ProgressBar& bar, ui::Control& label, bool allow_compute,
                       const std::string& caller_program, std::string& out_text, bool auto_recalc,
                       const std::string& report_code, const std::string& face)>;

// Installs (or, with an empty function, removes) the refresh for the whole process.
void SetIndexTablesRefresh(IndexTablesRefresh refresh);

// For a field of table `table_id` that is a portfolio-index report (B021, B022, M144, M145, M151): hands
// the refresh `code_list`, the allow flag, the caller program and this thread's option of that report,
// with the bar and label of the hidden progress window. Any other table: nothing. False when a cancel
// was requested in the progress window, true otherwise.
bool RefreshIndexTablesFor(const std::string& table_id, const std::string& code_list, bool allow_compute,
                           const std::string& caller_program);

}  // namespace qv::conditions
