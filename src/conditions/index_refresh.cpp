// The installed portfolio-index refresh and the report table it serves (see index_refresh.h).
#include "conditions/index_refresh.h"

#include <mutex>

#include "conditions/advanced_query_options.h"
#include "foundation/ui_helpers.h"
#include "windows/progress_window.h"

namespace qv::conditions {
namespace {

struct InstalledRefresh {
    std::mutex mutex;
    IndexTablesRefresh refresh;
};

// The static inside the function is built on first use, and thread-safely, so an install during
// start-up does not depend on initialisation order.
InstalledRefresh& Installed() {
    static InstalledRefresh installed;
    return installed;
}

struct ReportOption {
    std::int16_t flag = 0;
    const char* face = "";
};

// The option flag and face of a portfolio-index report; face empty for any other table.
ReportOption OptionOf(const std::string& table_id) {
    const AdvancedQueryOptionsState& options = AdvancedQueryOptions();
    if (table_id == "B021") return {options.IndexAutoRecalcDailyIndex, "H"};
    if (table_id == "B022") return {options.IndexAutoRecalcDailyIndex, "O"};
    if (table_id == "M144") return {options.IndexAutoRecalcMonthlyRevenue, "H"};
    if (table_id == "M145") return {options.IndexAutoRecalcQuarterlyReport, "H"};
    if (table_id == "M151") return {options.IndexAutoRecalcDailyChips, "H"};
    return {};
}

}  // namespace

void SetIndexTablesRefresh(IndexTablesRefresh refresh) {
    InstalledRefresh& installed = Installed();
    std::lock_guard lock(installed.mutex);
    installed.refresh = std::move(refresh);
}

bool RefreshIndexTablesFor(const std::string& table_id, const std::string& code_list, bool allow_compute,
                           const std::string& caller_program) {
    const ReportOption option = OptionOf(table_id);
    // A table that is no index report leaves here, before the lock and the progress window are
    // touched.
    if (*option.face == '\0') return true;
    // The function is copied under the lock and called after its release, so a long refresh does
    // not block SetIndexTablesRefresh, and a refresh that calls it does not deadlock.
    IndexTablesRefresh refresh;
    {
        InstalledRefresh& installed = Installed();
        std::lock_guard lock(installed.mutex);
        refresh = installed.refresh;
    }
    if (!refresh) return true;
    windows::Frm進度畫面& progress = windows::Frm進度畫面::Default();
    // The refresh requires this output argument; its text is dropped here.
    std::string out_text;
    refresh(code_list, progress.PB1(), progress.Label1(), allow_compute, caller_program, out_text, option.flag != 0,
            table_id, option.face);
    // Read only after the refresh has returned, so this line reports a cancel but does not
    // interrupt the work.
    return foundation::UiHelpers().CancelRequestFlag != "2";
}

}  // namespace qv::conditions
