// The entry into the portfolio index compilation: brings the report tables of a list of indices up to
// date before a query reads them (the monthly chips M151, the quarterly statements M145, the monthly
// revenue M144, then the daily series B021 or B022), logging what fails and going on with the rest.
// Caller's thread; the computations yield to the message loop.
#pragma once

#include <string>

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// Computes, for every code of `code_list` (quotes removed, split at commas), the report `report_code`
// ("B021", "B022", "M144", "M145", "M151", or "ALL" for all four) when both `auto_recalc` and
// `allow_compute` are true; `face` ("H" or "O") is the kind of index loaded. `out_text` receives a short
// description of the first problem while it is empty. A list without a code writes a block saying so to
// the index log.
void GSub_ComputeIndexTables(const std::string& code_list, ui::ProgressBar& bar, ui::Control& label, bool allow_compute,
                             const std::string& caller_id, std::string& out_text, bool auto_recalc,
                             const std::string& report_code, const std::string& face);

}  // namespace qv::indexes
